/*
 * Builds Form15 and binds its buttons to two ways of filling column GO of the reference plan
 * sheet. After yes the column is cleared and levels are added one at a time, each to the first
 * free cell; after no the listing is left to workbook::refPlanList(). No row counter is kept
 * between clicks: the filled cells themselves record how far the list has come.
 */
#include <string>
#include <string_view>

#include "links/links.h"
#include "platform/ui/ui.h"
#include "settings/boxes.h"
#include "settings/dialogs.h"
#include "workbook/box_ranges.h"
#include "workbook/design_workbook.h"
#include "workbook/plancolumn.h"

// Form15: the levels of the mid-storey beams of the reference plan, typed by hand or
// listed from the workbook's own levels.
namespace settings::dialogs {

namespace {

namespace ui = platform::ui;
using ui::Kind;

// The levels typed by hand stand in GO2 to GO40.
constexpr long kFirstLevelRow = 2;
constexpr long kLastLevelRow = 40;

// The handlers below reach the controls as Form15 plus these names, so a renamed control must
// change there too. Label1 starts without a caption and is filled by addLevel().
ui::WindowDesign form15Design() {
  return {
      .name = "Form15",
      .caption = "reference plan ",
      .width = 9795,
      .height = 2265,
      .border = ui::Border::FixedSingle,
      .font = ui::kTahoma,
      .pictureTexts =
          {
              {.place = {5880, 120, 3800, 375}, .text = "Does the structure have shear walls?"},
              {.place = {4200, 1200, 5500, 600},
               .text = "With shear walls: enter the levels of the mid-storey beams."},
          },
      .controls =
          {
              {.name = "Command1",
               .kind = Kind::Button,
               .place = {4680, 120, 975, 375},
               .caption = "no",
               .tabIndex = 0},
              {.name = "Command2",
               .kind = Kind::Button,
               .place = {3480, 120, 975, 375},
               .caption = "yes",
               .tabIndex = 1},
              {.name = "Text1",
               .kind = Kind::TextBox,
               .place = {600, 1200, 1095, 375},
               .tabIndex = 2},
              {.name = "Label2", .place = {1800, 1320, 135, 255}, .caption = "m"},
              {.name = "Command3",
               .kind = Kind::Button,
               .place = {2160, 1200, 1095, 375},
               .caption = "add",
               .tabIndex = 3},
              {.name = "Label1", .place = {3480, 1200, 495, 255}},
              {.name = "Command5",
               .kind = Kind::Button,
               .place = {600, 1800, 1095, 375},
               .caption = "ok",
               .tabIndex = 5},
          },
  };
}

Worksheet& referencePlanSheet() {
  return links::attachWorkbook(links::kZendavoWorkbook).worksheet(workbook::ReferencePlanSheet);
}

// Clears the whole column, not just GO2 to GO40, so levels entered before are gone as soon as yes
// is clicked.
void startByHand() {
  for (std::string_view field : {"Form15.Text1", "Form15.Command3", "Form15.Command5"})
    ui::control(field).setEnabled(true);
  referencePlanSheet().range("GO:GO").clear();
}

const workbook::boxes::Checked kLevel[] = {
    {"Form15.Text1", "level of the mid-storey beams", workbook::boxes::kLevel}};

// A level that fails the check leaves the sheet and the label as they were. Otherwise the first
// free cell takes it: with GO2 and GO3 filled, the loop passes rows 2 and 3, writes GO4 and
// returns.
void addLevel() {
  Worksheet& sheet = referencePlanSheet();
  if (!workbook::boxes::allRight(kLevel)) return;
  const ui::Control& box = ui::control("Form15.Text1");
  const std::string level = box.text();
  for (long row = kFirstLevelRow; row <= kLastLevelRow; ++row) {
    const std::string a1 = workbook::address("go", row);
    const bool free = platform::equalsText(cellAt(sheet, a1), "");
    if (free) sheet.range(a1).setValue(workbook::boxes::cellValue(box));
    ui::control("Form15.Label1").setText(level);
    if (free) return;
  }
}

// Form14 stays up while refPlanList() runs; then both windows are hidden.
void listFromWorkbook() {
  ui::window("Form14").show();
  workbook::refPlanList();
  ui::window("Form14").hide();
  ui::window("Form15").hide();
}

}  // namespace

void registerReferencePlan() {
  ui::registerWindow(form15Design());
  ui::on("Form15.Command2", ui::Event::Click, startByHand);
  ui::on("Form15.Command3", ui::Event::Click, addLevel);
  ui::on("Form15.Command1", ui::Event::Click, listFromWorkbook);
  ui::on("Form15.Command5", ui::Event::Click, [] { ui::window("Form15").hide(); });
}

}  // namespace settings::dialogs
