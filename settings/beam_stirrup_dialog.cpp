/*
 * Lets the user edit two beam stirrup spacings kept in cells S18 and S19 of the drawing settings
 * sheet. A click on Form2.Option2 shows Form5 and fills its boxes from the cells; its save button
 * checks both boxes, writes them back and hides the window. Opening and saving each attach to the
 * workbook again, so no sheet reference is held between the two clicks. The window and both
 * handlers exist only once registerBeamStirrupDialog has run.
 */
#include "links/links.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/ui.h"
#include "settings/boxes.h"
#include "settings/form2.h"
#include "workbook/box_ranges.h"
#include "workbook/design_workbook.h"

namespace settings {

namespace ui = platform::ui;
using ui::Kind;

namespace {

namespace boxes = workbook::boxes;

// Kept in centimetres, as typed.
constexpr BoxCell kSpacings[] = {{"Form5.Text1", "S18"}, {"Form5.Text2", "S19"}};
// Must name the same boxes as kSpacings: a box listed only there would be written to its cell
// unchecked.
const boxes::Checked kCheckedSpacings[] = {
    {"Form5.Text1", "beam stirrup spacing near the beam ends", boxes::kTieSpacing},
    {"Form5.Text2", "beam stirrup spacing at mid-span", boxes::kTieSpacing},
};

ui::WindowDesign form5Design() {
  return {
      .name = "Form5",
      .caption = "khamoot",
      .width = 4350,
      .height = 1605,
      .placement = ui::Placement::Designed,
      .left = 8925,
      .top = 4620,
      .border = ui::Border::FixedSingle,
      .taskbar = false,
      .font = ui::kTahoma,
      .pictureTexts =
          {
              {.place = {120, 150, 2460, 285}, .text = "spacing near the beam ends"},
              {.place = {120, 510, 2460, 285}, .text = "spacing at mid-span"},
          },
      .controls =
          {
              {.name = "Text1",
               .kind = Kind::TextBox,
               .place = {2640, 120, 930, 285},
               .caption = "10"},
              {.name = "Label1", .place = {3660, 150, 400, 255}, .caption = "cm"},
              {.name = "Text2",
               .kind = Kind::TextBox,
               .place = {2640, 480, 930, 285},
               .caption = "15"},
              {.name = "Label2", .place = {3660, 510, 400, 255}, .caption = "cm"},
              {.name = "Command1",
               .kind = Kind::Button,
               .place = {1567, 960, 1215, 495},
               .face = "save"},
          },
  };
}

platform::sheet::Worksheet& spacingSheet() {
  return settingsSheet(links::kZendhavoWorkbook, workbook::DrawingSettingsSheet);
}

void openBeamStirrupDialog() {
  ui::window("Form5").show();
  fillBoxes(spacingSheet(), workbook::DrawingSettingsSheet, kSpacings);
}

// The sheet is fetched before the check, so a failing attach ends the save early. A box that does
// not pass returns before writeBoxes, which leaves both cells as they were and the window open for
// correction.
void saveBeamStirrupSpacings() {
  platform::sheet::Worksheet& sheet = spacingSheet();
  if (!boxes::allRight(kCheckedSpacings)) return;
  writeBoxes(sheet, kSpacings);
  ui::window("Form5").hide();
}

}  // namespace

void registerBeamStirrupDialog() {
  ui::registerWindow(form5Design());
  ui::on("Form2.Option2", ui::Event::Click, openBeamStirrupDialog);
  ui::on("Form5.Command1", ui::Event::Click, saveBeamStirrupSpacings);
}

}  // namespace settings
