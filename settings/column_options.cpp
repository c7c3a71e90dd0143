/*
 * Shows and saves the column drawing options of Form12, which live in cells of the drawing
 * settings sheet and the column drawing sheet. A click on Form2.Command6 attaches to the workbook,
 * fills the controls and shows the window; "ok" attaches again, checks the boxes of the chosen
 * foundation mode, queues the cell values, writes them together and hides the window. Between
 * those clicks the controls alone hold the state. Filling and saving use the same number codes, so
 * a change to one needs the matching change in the other.
 */
#include <optional>
#include <string_view>
#include <vector>

#include "links/links.h"
#include "platform/runtime/numbers.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"
#include "settings/boxes.h"
#include "settings/dialogs.h"
#include "workbook/box_ranges.h"
#include "workbook/design_workbook.h"

// Form12: the column drawing options that the settings window has no room for.
namespace settings::dialogs {

namespace {

namespace ui = platform::ui;
namespace boxes = workbook::boxes;
using ui::Kind;

constexpr std::string_view kShortFoundationLength = "kamtar az 30cm bar khalafe mabhase9 ast";
constexpr std::string_view kFootingTooLow = "zekhamate pey javabgo nist";

// One row of the window: left and top place the control itself, and the caption is laid out from
// them, ending 120 units before the control.
struct Option {
  std::string_view name;
  Kind kind;
  int left, top;
  std::string_view caption;  // shown left of the control
  int captionWidth = 6000;
};

// Rows with two controls need narrow captions. Check2 at 5760 with width 1800 has its caption from
// 3840 to 5640, clear of Check3, which ends at 3785; the default 6000 would start it at -360.
constexpr Option kOptions[] = {
    {"Check1", Kind::CheckBox, 12120, 1020, "mark raised columns in the column layout plan"},
    {"Text1", Kind::TextBox, 8400, 1620, "gap between the column cross-sections"},
    {"Check4", Kind::CheckBox, 12120, 2100, "corner bars of another size named in the bar label"},
    {"Check5", Kind::CheckBox, 12120, 2420, "corner bars of another size with their own call-out"},
    {"Check6", Kind::CheckBox, 11160, 3780, "joint-zone ties: the code minimum"},
    {"Check7", Kind::CheckBox, 11160, 4060,
     "joint-zone ties: go on at the spacing of the special zone"},
    {"Check8", Kind::CheckBox, 11160, 4530, "write the number and spacing of the joint-zone ties"},
    {"Check9", Kind::CheckBox, 11160, 4820, "write the number of the joint-zone ties only"},
    {"Check10", Kind::CheckBox, 11160, 5100, "write no label for the joint-zone ties"},
    {"Option8", Kind::Option, 11160, 6300,
     "foundation ties keep the special-zone spacing of the first storey"},
    {"Text2", Kind::TextBox, 8400, 6600, "length carried into the foundation (cm)"},
    {"Check2", Kind::CheckBox, 5760, 6940, "round the length", 1800},
    {"Check3", Kind::CheckBox, 3530, 6940, "round the spacing", 3300},
    {"Option9", Kind::Option, 11160, 7520, "foundation ties by spacing and number"},
    {"Text3", Kind::TextBox, 3240, 7440, "spacing", 900},
    {"Text4", Kind::TextBox, 1560, 7440, "number", 1300},
};

constexpr int kBoxWidth = 615;

// Kept as separate constants, not one array, because writtenBoxes picks them according to the
// selected foundation mode.
const boxes::Checked kSectionGap{"Form12.Text1", "gap between the column cross-sections",
                                 boxes::kSectionGap};
const boxes::Checked kFoundationLength{"Form12.Text2", "length carried into the foundation",
                                       boxes::kFootingTieLength};
const boxes::Checked kFoundationSpacing{"Form12.Text3", "spacing of the foundation ties",
                                        boxes::kTieSpacing};
const boxes::Checked kFoundationCount{"Form12.Text4", "number of the foundation ties",
                                      boxes::kFootingTieCount};

ui::WindowDesign form12Design() {
  ui::WindowDesign design{
      .name = "Form12",
      .caption = "column",
      .width = 13005,
      .height = 8385,
      .border = ui::Border::FixedSingle,
      .font = ui::kTahoma,
      .pictureTexts = {{.place = {2400, 240, 8000, 360},
                        .text = "column drawing options",
                        .font = {.points = 11, .bold = true}},
                       {.place = {6000, 3420, 6800, 300}, .text = "beam-column joint zone"},
                       {.place = {6000, 5940, 6800, 300}, .text = "foundation"}},
      .controls =
          {
              {.name = "Command1",
               .kind = Kind::Button,
               .place = {240, 240, 975, 375},
               .caption = "ok"},
              {.name = "Command2",
               .kind = Kind::Button,
               .place = {240, 720, 975, 375},
               .caption = "cancel"},
              {.name = "Label1", .place = {9120, 1650, 255, 255}, .caption = "m"},
              {.name = "Label2", .place = {3960, 7470, 375, 255}, .caption = "cm"},
          },
  };
  // The position repeats that of Text2 in kOptions, so moving that row means changing both.
  design.pictureTexts.push_back(
      boxes::unitBeside({8400, 6600, kBoxWidth, 285}, kFoundationLength.range));
  for (const Option& option : kOptions) {
    const bool box = option.kind == Kind::TextBox;
    // Text boxes get 615 by 285 units, while check boxes and options get a 255 square.
    design.controls.push_back(
        {.name = std::string(option.name),
         .kind = option.kind,
         .place = {option.left, option.top, box ? kBoxWidth : 255, box ? 285 : 255}});
    design.pictureTexts.push_back(
        {.place = {option.left - option.captionWidth - 120, option.top, option.captionWidth, 285},
         .text = option.caption,
         .align = ui::Align::Right});
  }
  return design;
}

// Both references come from one attach and are meant for a single open or save, so the struct is
// cheap to pass by value.
struct Sheets {
  Worksheet& settings;
  Worksheet& column;
};

Sheets attach() {
  auto& spreadsheet = links::attachWorkbook(links::kZendhavoWorkbook);
  return {spreadsheet.worksheet(workbook::DrawingSettingsSheet),
          spreadsheet.worksheet(workbook::ColumnDrawingSheet)};
}

// A check box filled from a cell holding 1 (ticked) or 0 (cleared).
void fillTick(std::string_view box, const CellValue& value) {
  // Two separate tests instead of an else: a cell that holds neither 1 nor 0 leaves the box as it
  // stands.
  if (holds(value, 1)) tick(box, true);
  if (holds(value, 0)) tick(box, false);
}

void fill(Sheets sheets) {
  fillTick("Form12.Check1", cellAt(sheets.settings, workbook::raisedColumnMark.address));
  const CellValue corner = cellAt(sheets.settings, workbook::separateCornerCallout.address);
  // One cell drives both corner boxes with opposite meaning: 0 ticks Check4 and clears Check5, 1
  // does the reverse. The save writes the same codes.
  if (holds(corner, 0)) tick("Form12.Check4", true);
  if (holds(corner, 1)) tick("Form12.Check4", false);
  if (holds(corner, 0)) tick("Form12.Check5", false);
  if (holds(corner, 1)) tick("Form12.Check5", true);
  fillBox("Form12.Text1", cellAt(sheets.settings, workbook::sectionGap.address));
  fillTick("Form12.Check6", cellAt(sheets.column, workbook::jointStirrupsCodeMinimum.address));
  fillTick("Form12.Check7", cellAt(sheets.column, workbook::jointStirrupsContinue.address));
  const CellValue number = cellAt(sheets.column, workbook::jointStirrupLabelNumber.address);
  const CellValue spacing = cellAt(sheets.column, workbook::jointStirrupLabelSpacing.address);
  // Two cells together encode three choices: number 1 with spacing 1 is Check8, 0 with 0 is
  // Check10, 1 with 0 is Check9. The pair 0 and 1 matches none of them, so no box is ticked for
  // it. writeLabelMode holds the same table for the way back.
  if (holds(number, 1) && holds(spacing, 1)) tick("Form12.Check8", true);
  if (holds(number, 0) && holds(spacing, 0)) tick("Form12.Check10", true);
  if (holds(number, 1) && holds(spacing, 0)) tick("Form12.Check9", true);
  const CellValue mode = cellAt(sheets.column, workbook::footingStirrupMode.address);
  if (holds(mode, 0)) ui::control("Form12.Option8").setValue(1);
  fillBox("Form12.Text2", cellAt(sheets.column, workbook::footingStirrupLength.address));
  const CellValue rounding = cellAt(sheets.column, workbook::footingRoundMode.address);
  // The rounding boxes share one cell, 0 for the length and 1 for the spacing; any other content
  // ticks neither.
  if (holds(rounding, 0)) tick("Form12.Check2", true);
  if (holds(rounding, 1)) tick("Form12.Check3", true);
  if (holds(mode, 1)) ui::control("Form12.Option9").setValue(1);
  fillBox("Form12.Text3", cellAt(sheets.column, workbook::footingStirrupSpacing.address));
  fillBox("Form12.Text4", cellAt(sheets.column, workbook::footingStirrupCount.address));
}

// Filling comes before showing, so an exception while attaching or reading cells leaves the window
// unopened.
void open() {
  fill(attach());
  ui::window("Form12").show();
}

// A box that may stand in three states: a greyed box leaves its cell as it was.
void writeTick(CellWrites& writes, Worksheet& sheet, std::string_view a1, std::string_view box) {
  // The value is 0 for cleared, 1 for ticked and 2 for greyed; the first two are written as they
  // are.
  const int value = ui::control(box).value();
  if (value != 2) writes.number(sheet, a1, value);
}

// With none of the three boxes ticked nothing is queued, and both label cells keep their old
// values.
void writeLabelMode(CellWrites& writes, Worksheet& column) {
  struct Mode {
    std::string_view box;
    double number, spacing;
  };
  for (const Mode& mode :
       {Mode{"Form12.Check8", 1, 1}, Mode{"Form12.Check10", 0, 0}, Mode{"Form12.Check9", 1, 0}}) {
    if (!ticked(mode.box)) continue;
    writes.number(column, workbook::jointStirrupLabelNumber.address, mode.number);
    writes.number(column, workbook::jointStirrupLabelSpacing.address, mode.spacing);
  }
}

// Queues only the cells of the selected mode, so the values of the other mode stay in the sheet
// and appear again at the next opening. With neither option selected, no foundation cell is
// written.
void writeFoundation(CellWrites& writes, Worksheet& column) {
  if (selected("Form12.Option8")) {
    writes.number(column, workbook::footingStirrupMode.address, 0);
    writes.text(column, workbook::footingStirrupLength.address, "Form12.Text2");
    // If neither rounding box is ticked, the rounding cell is left alone.
    if (ticked("Form12.Check2")) writes.number(column, workbook::footingRoundMode.address, 0);
    if (ticked("Form12.Check3")) writes.number(column, workbook::footingRoundMode.address, 1);
  } else if (selected("Form12.Option9")) {
    writes.number(column, workbook::footingStirrupMode.address, 1);
    writes.text(column, workbook::footingStirrupSpacing.address, "Form12.Text3");
    writes.text(column, workbook::footingStirrupCount.address, "Form12.Text4");
  }
}

// The boxes that the save writes: the gap, and the foundation fields of the chosen mode.
std::vector<boxes::Checked> writtenBoxes() {
  // The choice by option has to agree with writeFoundation, or a box would be written without its
  // check or block the save although it is not used.
  std::vector<boxes::Checked> written{kSectionGap};
  if (selected("Form12.Option8")) written.push_back(kFoundationLength);
  if (selected("Form12.Option9")) {
    written.push_back(kFoundationSpacing);
    written.push_back(kFoundationCount);
  }
  return written;
}

// The order matters: the boxes are checked before anything is queued, and every value is queued
// before the first cell is written. A box that does not pass leaves the sheets untouched and the
// window open.
void save() {
  const Sheets sheets = attach();
  if (!boxes::allRight(writtenBoxes())) return;
  CellWrites writes;
  writeTick(writes, sheets.settings, workbook::raisedColumnMark.address, "Form12.Check1");
  // Only Check4 decides this cell: when it is not ticked, 1 is stored, whatever Check5 shows.
  writes.number(sheets.settings, workbook::separateCornerCallout.address,
                ticked("Form12.Check4") ? 0 : 1);
  writes.text(sheets.settings, workbook::sectionGap.address, "Form12.Text1");
  // Unlike Check1, a greyed box here counts as not ticked and is stored as 0.
  writes.number(sheets.column, workbook::jointStirrupsCodeMinimum.address,
                ticked("Form12.Check6") ? 1 : 0);
  writes.number(sheets.column, workbook::jointStirrupsContinue.address,
                ticked("Form12.Check7") ? 1 : 0);
  writeLabelMode(writes, sheets.column);
  writeFoundation(writes, sheets.column);
  writes.write();
  ui::window("Form12").hide();
}

// Switches the two sets of foundation fields against each other: true opens the length and its
// rounding, false the spacing and number. The contents stay, as only the enabled state changes.
void enableFoundationFields(bool byLength) {
  for (std::string_view field : {"Form12.Check2", "Form12.Check3", "Form12.Text2"})
    ui::control(field).setEnabled(byLength);
  for (std::string_view field : {"Form12.Text3", "Form12.Text4"})
    ui::control(field).setEnabled(!byLength);
}

std::optional<double> typedNumber(std::string_view box) {
  return platform::parseNumber(ui::control(box).text());
}

// The warnings are defined for numbers only: a partial or wrong entry shows nothing.
void warnShortFoundationLength() {
  // This runs at each change of the text, so the lower bound of 10 keeps single digits quiet:
  // typing 25 gives nothing at 2 and the warning at 25. A length of exactly 30 does not warn.
  const auto length = typedNumber("Form12.Text2");
  if (length && *length >= 10 && *length < 30) ui::messageBox(kShortFoundationLength);
}

// Compares spacing times count with the number in a box of another window, Form2.Text9. A spacing
// of 10 and a count of 6 give 60, which warns against 50 but not against 60. It runs when the
// count in Text4 changes and reads the spacing as it stands then.
void warnFootingTooLow() {
  const auto spacing = typedNumber("Form12.Text3");
  const auto count = typedNumber("Form12.Text4");
  const auto height = typedNumber("Form2.Text9");
  if (spacing && count && height && *spacing * *count > *height) ui::messageBox(kFootingTooLow);
}

}  // namespace

// The exclusive groups follow the stored settings: Check2 and Check3 share one cell, as do Check4
// and Check5, while the three label boxes share a pair of cells. Cancel only hides the window, so
// no cell is written, and the next opening fills the controls from the sheets again.
void registerColumnOptions() {
  ui::registerWindow(form12Design());
  ui::on("Form2.Command6", ui::Event::Click, open);
  ui::on("Form12.Command1", ui::Event::Click, save);
  ui::on("Form12.Command2", ui::Event::Click, [] { ui::window("Form12").hide(); });
  linkExclusive({"Form12.Check2", "Form12.Check3"});
  linkExclusive({"Form12.Check4", "Form12.Check5"});
  linkExclusive({"Form12.Check6", "Form12.Check7"});
  linkExclusive({"Form12.Check8", "Form12.Check9", "Form12.Check10"});
  ui::on("Form12.Option8", ui::Event::Click, [] { enableFoundationFields(true); });
  ui::on("Form12.Option9", ui::Event::Click, [] { enableFoundationFields(false); });
  ui::on("Form12.Text2", ui::Event::Change, warnShortFoundationLength);
  ui::on("Form12.Text4", ui::Event::Change, warnFootingTooLow);
}

}  // namespace settings::dialogs
