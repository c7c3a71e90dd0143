#include <array>

#include "links/links.h"
#include "platform/runtime/numbers.h"
#include "workbook/design_workbook.h"
#include "workbook/plancolumn.h"
#include "workbook/plancolumn_cells.h"

namespace plancolumn {
namespace {

// --- beamFilter

// Read afresh at each test; an empty mode cell counts as 0.
bool resultsModeIsZero(Worksheet& sheet) {
  return platform::equalsNumber(sheet.range("AG1").value(), 0);
}

// The triples that rows marked 50 in BI exchange: AY..BA with BC..BE.
constexpr std::array<std::array<std::string_view, 2>, 3> kExchangedColumns = {
    {{"ay", "bc"}, {"az", "bd"}, {"ba", "be"}}};

void exchangeTriples(Worksheet& sheet, long row) {
  std::array<std::array<CellValue, 2>, 3> old;
  for (std::size_t c = 0; c < old.size(); ++c) {
    for (std::size_t side = 0; side < 2; ++side) {
      old[c][side] = valueAt(sheet, kExchangedColumns[c][side], row);
    }
  }
  for (std::size_t c = 0; c < old.size(); ++c) {
    for (std::size_t side = 0; side < 2; ++side) {
      setValueAt(sheet, kExchangedColumns[c][side], row, old[c][1 - side]);
    }
  }
}

void exchangeMarkedRows(Worksheet& sheet) {
  const long last = countBound(sheet.range("AV1").value(), 1);
  for (long i = 2; i <= last; ++i) {
    if (platform::equalsNumber(valueAt(sheet, "bi", i), 50)) exchangeTriples(sheet, i);
  }
}

// --- beamMatch

// One lookup of a beam row: while `guard` is not blank, the key pair is looked up in
// BC/BD and the result cell takes BE. The first two need only the row's own V.
struct LookupBlock {
  std::string_view guard;
  std::string_view firstKey;
  std::string_view secondKey;
  std::string_view result;
};

constexpr std::string_view kBeamGate = "v";
constexpr std::array<LookupBlock, 9> kLookupBlocks = {{
    {"", "x", "y", "ae"},
    {"", "aa", "ab", "aw"},
    {"cg", "cl", "cm", "dh"},
    {"er", "ew", "ex", "fs"},
    {"hc", "hh", "hi", "id"},
    {"jn", "js", "jt", "ko"},
    {"ly", "md", "me", "mz"},
    {"oj", "oo", "op", "pk"},
    {"qu", "qz", "ra", "rv"},
}};

constexpr std::array<std::string_view, 9> kMatchResults = {
    "AE56:AE1100", "AW56:AW1100", "DH56:DH1100", "FS56:FS1100", "ID56:ID1100",
    "KO56:KO1100", "mz56:mz1100", "pk56:pk1100", "rv56:rv1100"};

constexpr long kFirstLookupRow = 46;
constexpr long kFirstBeamRow = 56;

// Both keys are compared, so an error value fails even when the first pair differs.
void lookUp(Worksheet& sheet, const LookupBlock& block, long row, long k) {
  const bool firstSame =
      platform::sameValue(valueAt(sheet, block.firstKey, row), valueAt(sheet, "bc", k));
  const bool secondSame =
      platform::sameValue(valueAt(sheet, block.secondKey, row), valueAt(sheet, "bd", k));
  if (firstSame && secondSame) setValueAt(sheet, block.result, row, valueAt(sheet, "be", k));
}

void matchBeam(Worksheet& sheet, long row, long kEnd) {
  for (long k = kFirstLookupRow; k <= kEnd; ++k) {
    for (const LookupBlock& block : kLookupBlocks) {
      if (!block.guard.empty() && isBlank(valueAt(sheet, block.guard, row))) break;
      lookUp(sheet, block, row, k);
    }
  }
}

}  // namespace

void beamFilter() {
  Worksheet& sheet =
      links::attachWorkbook(links::kZendhavoWorkbook).worksheet(workbook::BeamResultsSheet);
  sheet.range(resultsModeIsZero(sheet) ? "aw:be" : "fj:fr").clear();
  // A filter saved with the workbook is switched off here, and a fresh one set.
  sheet.range("AH:AH").autoFilter();
  sheet.range("$AH$1:$AH$3000").autoFilter(1, "<>");
  pasteValues(sheet, "AH1:AP3000", sheet, resultsModeIsZero(sheet) ? "aw1" : "fj1");
  sheet.range("AH1").autoFilter();
  sheet.range("BK:BK").clear();
  if (!resultsModeIsZero(sheet)) return;
  pasteValues(sheet, "BJ:BJ", sheet, "BK1");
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
  pasteValues(drawing, "I28:Adg40", drawing, "H55", true);
}

void beamMatch() {
  Worksheet& sheet =
      links::attachWorkbook(links::kZendavoWorkbook).worksheet(workbook::BeamDrawingSheet);
  for (std::string_view results : kMatchResults) sheet.range(results).clear();
  const long kEnd = countBound(sheet.range("BC44").value(), kFirstLookupRow);
  const long last = platform::toInt16(platform::toNumber(sheet.range("H1").value()) * 2 + 66);
  for (long i = kFirstBeamRow; i <= last; i += 2) {
    if (!isBlank(valueAt(sheet, kBeamGate, i))) matchBeam(sheet, i, kEnd);
  }
}

}  // namespace plancolumn
