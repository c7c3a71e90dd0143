/*
 * Two passes over the beam tables, both clearing a target range before pasting values into it.
 * beamFilter packs the rows of AH:AP with a filled AH into AW or FJ, as the mode in AG1 says, and
 * in mode 0 reworks the packed table further. beamTranspose turns blocks of rows into columns for
 * the drawing sheet.
 */
#include <array>

#include "links/links.h"
#include "workbook/design_workbook.h"
#include "workbook/plancolumn.h"
#include "workbook/plancolumn_cells.h"

namespace workbook {
namespace {

// Read afresh at each test; an empty mode cell counts as 0.
bool resultsModeIsZero(Worksheet& sheet) {
  return platform::equalsNumber(sheet.range("AG1").value(), 0);
}

// The triples that rows marked 50 in BI exchange: AY..BA with BC..BE.
constexpr std::array<std::array<std::string_view, 2>, 3> kExchangedColumns = {
    {{"ay", "bc"}, {"az", "bd"}, {"ba", "be"}}};

void exchangeTriples(Worksheet& sheet, long row) {
  // Both sides are read before either is written, or the first write would destroy the value its
  // partner still needs.
  std::array<std::array<CellValue, 2>, 3> old;
  for (std::size_t c = 0; c < old.size(); ++c) {
    for (std::size_t side = 0; side < 2; ++side) {
      old[c][side] = valueAt(sheet, kExchangedColumns[c][side], row);
    }
  }
  for (std::size_t c = 0; c < old.size(); ++c) {
    for (std::size_t side = 0; side < 2; ++side) {
      // Side 0 takes the old side 1 and the reverse: AY gets what BC held, BC what AY held.
      setValueAt(sheet, kExchangedColumns[c][side], row, old[c][1 - side]);
    }
  }
}

void exchangeMarkedRows(Worksheet& sheet) {
  // Row 1 is not a beam row, hence the offset: an AV1 of 3 gives rows 2 to 4.
  const long last = countBound(sheet, {workbook::BeamResultsSheet, "AV1"}, 1);
  for (long i = 2; i <= last; ++i) {
    if (platform::equalsNumber(valueAt(sheet, "bi", i), 50)) exchangeTriples(sheet, i);
  }
}

}  // namespace

void beamFilter() {
  Worksheet& sheet =
      links::attachWorkbook(links::kZendhavoWorkbook).worksheet(workbook::BeamResultsSheet);
  sheet.range(resultsModeIsZero(sheet) ? "aw:be" : "fj:fr").clear();
  // Without arguments the filter toggles: on, or off when the workbook was saved with one.
  sheet.range("AH:AH").autoFilter();
  // Hides the rows with an empty AH, so that the paste below closes the gaps.
  sheet.range("$AH$1:$AH$3000").autoFilter(1, "<>");
  pasteValues(sheet, "AH1:AP3000", sheet, resultsModeIsZero(sheet) ? "aw1" : "fj1");
  // Toggles the filter off again; left on, it would keep hidden rows out of the BJ copy below.
  sheet.range("AH1").autoFilter();
  sheet.range("BK:BK").clear();
  if (!resultsModeIsZero(sheet)) return;
  pasteValues(sheet, "BJ:BJ", sheet, "BK1");
  // Up to 5 the marked rows swap their triples in place; above 5, AY:BE from row 2 is overwritten
  // from FA:FG.
  if (platform::compareWithNumber(sheet.range("BG1").value(), 5) <= 0) {
    exchangeMarkedRows(sheet);
  } else {
    pasteValues(sheet, "fa2:fg5510", sheet, "ay2");
  }
}

void beamTranspose() {
  auto& application = links::attachWorkbook(links::kZendhavoWorkbook);
  Worksheet& results = application.worksheet(workbook::BeamResultsSheet);
  Worksheet& drawing = application.worksheet(workbook::BeamDrawingSheet);
  drawing.range("I1:PW13").clear();
  pasteValues(results, "ea2:Ej510", drawing, "I1", true);
  drawing.range("H55:T1785").clear();
  // 13 rows by 779 columns become 779 rows by 13 columns, H55:T833.
  pasteValues(drawing, "I28:Adg40", drawing, "H55", true);
}

}  // namespace workbook
