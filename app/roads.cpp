/*
 * Runs the column, section and analysis commands by calling workbook passes and drawing routines
 * in a fixed order while Form9 shows progress. The column roads first fetch the drawing sheet and
 * stop if its version marker is blank; the section and analysis roads go straight to work. The
 * cell at completionFlag carries state between allInOneCommand and columnCommand.
 */
#include "app/roads.h"

#include "drawings/drawings.h"
#include "links/links.h"
#include "platform/runtime/cell_value.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"
#include "workbook/design_workbook.h"

namespace app::roads {

namespace ui = platform::ui;
using platform::CellValue;
using platform::sheet::Worksheet;

namespace {

// An empty cell or the empty text; an error value cannot be tested and fails, naming the cell.
bool isBlank(Worksheet& sheet, workbook::SharedCell cell) {
  return workbook::fromCell(sheet, cell,
                            [](const CellValue& value) { return platform::isBlank(value); });
}

// The column drawing sheet of the active workbook; nullptr, after frmwarning, when the
// workbook is not the program's.
Worksheet* programSheet() {
  Worksheet& sheet =
      links::attachWorkbook(links::kZendavoWorkbook).worksheet(workbook::ColumnDrawingSheet);
  if (!isBlank(sheet, workbook::workbookVersionMarker)) return &sheet;
  ui::window("frmwarning").show();
  return nullptr;
}

void setBox(int box, int value) {
  ui::control("Form9.Check" + std::to_string(box)).setValue(value);
}

void setStatus(std::string_view text) {
  ui::control("Form9.Label2").setText(text);
}

void setPointer(int pointer) {
  ui::window("Form1").setMousePointer(pointer);
}

void sayComplete() {
  ui::messageBox("Complete", ui::Buttons::Ok, "analyze");
}

}  // namespace

void columnCommand() {
  Worksheet* sheet = programSheet();
  if (!sheet) return;
  // Cleared before Form9 shows, so ticks from an earlier run are not seen.
  for (int box = 1; box <= 4; ++box) setBox(box, 0);
  setPointer(ui::kHourglassPointer);
  ui::window("Form9").show();

  // Each box is ticked before its step starts: 1 for the two passes, 2 for the plan, 3 for the
  // sections, 4 for the details.
  setBox(1, 1);
  workbook::groupColumns();
  workbook::lastColumnEntry();
  setStatus("column analyse is complete");
  setStatus("column drawing ");
  setBox(2, 1);
  drawings::drawColumnPlan();
  setBox(3, 1);
  drawings::drawColumnSections();
  setBox(4, 1);
  drawings::drawColumnDetails();

  ui::window("Form9").hide();
  setPointer(ui::kArrowPointer);
  if (isBlank(*sheet, workbook::completionFlag)) ui::window("Form10").show();
}

void sectionCommand() {
  setPointer(ui::kHourglassPointer);
  const bool drawn = drawings::drawColumnSections();
  setPointer(ui::kArrowPointer);
  if (drawn) ui::window("Form10").show();
}

void allInOneCommand() {
  Worksheet* sheet = programSheet();
  if (!sheet) return;
  // Any non-blank text here makes the last test in columnCommand fail, so Form10 stays hidden and
  // the closing notice is left to sayComplete.
  sheet->range(workbook::completionFlag.address)
      .setValue(CellValue::text("Dont This drawing complete"));
  columnCommand();
  setStatus("column drawing  is complete");
  setStatus("beam drawing ");
  sheet->range(workbook::completionFlag.address).setValue(CellValue::text(""));
  ui::window("Form9").hide();
  sayComplete();
}

void analysisCommand(std::span<const AnalysisPass> passes) {
  ui::window("Form9").show();
  for (const AnalysisPass& pass : passes) {
    pass.run();
    // A pass without status leaves the previous text standing: in allAnalysis, "3th analyse is
    // complete" stays through beamTranspose until beamMatch returns.
    if (!pass.status.empty()) setStatus(pass.status);
  }
  ui::window("Form9").hide();
  sayComplete();
}

}  // namespace app::roads
