/*
 * Builds Form6 and carries its three plan values and one choice between the window and the drawing
 * settings sheet. The button on Form2 reads the cells, selects the matching option and shows the
 * window; ok checks the boxes, writes the four cells and hides it; cancle hides it without
 * writing. Clicking an option also switches the three boxes on or off.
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
using platform::CellValue;
using ui::Kind;

namespace {

// Distances and thickness of the small beam plan, kept as typed.
constexpr BoxCell kPlanBoxes[] = {
    {"Form6.Text1", "N40"}, {"Form6.Text2", "N41"}, {"Form6.Text3", "N42"}};
// Holds 1 to draw the small plan, the choice of Option1, or 0 to leave it out, the choice of
// Option2.
constexpr std::string_view kDrawn = "N43";

namespace boxes = workbook::boxes;
// Names the same three boxes as kPlanBoxes. A box added there must be added here and to the design
// as well, or it would be saved without a check.
const boxes::Checked kCheckedPlanBoxes[] = {
    {"Form6.Text1", "distance in X from the beam's start", boxes::kPlanDistance},
    {"Form6.Text2", "distance in Y from the beam's start", boxes::kPlanDistance},
    {"Form6.Text3", "thickness of the beam in the plan", boxes::kPlanThickness},
};

// The design calls this once for a box and again for its unit text, so the tops 1680, 2200 and
// 2760 each occur twice there and must stay equal.
ui::Rect boxPlace(int top) {
  return {4680, top, 1455, 285};
}

ui::ControlDesign box(std::string_view name, int top) {
  return {.name = std::string(name), .kind = Kind::TextBox, .place = boxPlace(top)};
}

ui::WindowDesign form6Design() {
  return {
      .name = "Form6",
      .caption = "X direction analyse",
      .width = 9675,
      .height = 3510,
      .border = ui::Border::FixedSingle,
      .taskbar = false,
      .font = ui::kTahoma,
      .pictureTexts =
          {
              {.place = {240, 120, 9195, 360},
               .text = "small beam plan beside each beam",
               .font = {.points = 10, .bold = true}},
              {.place = {4680, 680, 4200, 285}, .text = "draw the small plan beside each beam"},
              {.place = {4680, 1230, 4200, 285}, .text = "do not draw it"},
              {.place = {240, 1710, 4320, 285}, .text = "distance in X from the beam's start"},
              {.place = {240, 2230, 4320, 285}, .text = "distance in Y from the beam's start"},
              {.place = {240, 2790, 4320, 285}, .text = "thickness of the beam in the plan"},
              boxes::unitBeside(boxPlace(1680), boxes::kPlanDistance),
              boxes::unitBeside(boxPlace(2200), boxes::kPlanDistance),
              boxes::unitBeside(boxPlace(2760), boxes::kPlanThickness),
          },
      .controls =
          {
              {.name = "Option1", .kind = Kind::Option, .place = {9000, 650, 255, 255}},
              {.name = "Option2", .kind = Kind::Option, .place = {9000, 1200, 255, 255}},
              box("Text1", 1680),
              box("Text2", 2200),
              box("Text3", 2760),
              {.name = "Command2",
               .kind = Kind::Button,
               .place = {240, 3060, 1095, 375},
               .caption = "cancle"},
              {.name = "Command1",
               .kind = Kind::Button,
               .place = {1455, 3060, 1095, 375},
               .caption = "ok"},
          },
  };
}

platform::sheet::Worksheet& planSheet() {
  return settingsSheet(links::kZendavoWorkbook, workbook::DrawingSettingsSheet);
}

void enablePlanBoxes(bool enabled) {
  for (const BoxCell& pair : kPlanBoxes) ui::control(pair.box).setEnabled(enabled);
}

void openXDirectionDialog() {
  platform::sheet::Worksheet& sheet = planSheet();
  fillBoxes(sheet, workbook::DrawingSettingsSheet, kPlanBoxes);
  // A 1 selects Option1 and a 0 selects Option2; no action is given for another value.
  withCell(sheet, workbook::DrawingSettingsSheet, kDrawn, [](const CellValue& drawn) {
    onOneOrZero(
        drawn, [] { ui::control("Form6.Option1").setValue(1); },
        [] { ui::control("Form6.Option2").setValue(1); });
  });
  // Comes last, so the window appears with its boxes and option already set.
  showXDirectionDialog();
}

void saveXDirectionDialog() {
  platform::sheet::Worksheet& sheet = planSheet();
  // The three boxes are put to the check whichever option is selected, and a failure leaves the
  // cells unwritten and the window open.
  if (!boxes::allRight(kCheckedPlanBoxes)) return;
  CellWrites writes;
  writes.texts(sheet, kPlanBoxes);
  // Neither option selected counts as not drawing, since anything but a selected Option1 gives 0.
  writes.number(sheet, kDrawn, ui::control("Form6.Option1").value() == 1 ? 1 : 0);
  writes.write();
  ui::window("Form6").hide();
}

}  // namespace

// Shows the window as it stands, without reading the sheet; openXDirectionDialog() fills it before
// calling this.
void showXDirectionDialog() {
  ui::window("Form6").show();
}

void registerXDirectionDialog() {
  ui::registerWindow(form6Design());
  ui::on("Form2.Command8", ui::Event::Click, openXDirectionDialog);
  ui::on("Form6.Command1", ui::Event::Click, saveXDirectionDialog);
  ui::on("Form6.Command2", ui::Event::Click, [] { ui::window("Form6").hide(); });
  ui::on("Form6.Option1", ui::Event::Click, [] { enablePlanBoxes(true); });
  ui::on("Form6.Option2", ui::Event::Click, [] { enablePlanBoxes(false); });
}

}  // namespace settings
