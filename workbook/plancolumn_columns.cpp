#include <array>
#include <unordered_map>

#include "links/links.h"
#include "platform/runtime/skipping.h"
#include "platform/ui/ui.h"
#include "workbook/design_workbook.h"
#include "workbook/plancolumn.h"
#include "workbook/plancolumn_cells.h"

namespace plancolumn {
namespace {

// The per-storey entries of `ColumnTable`: B to G for up to six storeys, B to K beyond.
constexpr std::array<std::string_view, 10> kStoreyColumns = {"b", "c", "d", "e", "f",
                                                             "g", "h", "i", "j", "k"};
constexpr std::size_t kFewStoreys = 6;
constexpr std::string_view kLabelColumn = "a";
constexpr std::string_view kGroupLabelColumn = "r";
constexpr std::string_view kGroupPositionColumn = "s";

Worksheet& columnDrawingSheet() {
  return links::attachWorkbook(links::kZendhavoWorkbook).worksheet(workbook::ColumnDrawingSheet);
}

CellValue sharedValue(Worksheet& sheet, const workbook::SharedCell& cell) {
  return sheet.range(cell.address).value();
}

// The pass writes only R and S, so the storey count and the compared entries of each
// row are read once; they are compared afresh at every turn, every pair with no early
// exit, so that an error value fails even after a difference.
class StoreyEntries {
 public:
  explicit StoreyEntries(Worksheet& sheet)
      : sheet_(sheet), storeys_(sharedValue(sheet, workbook::storeyCount)) {}

  bool alike(long row, long other) {
    const bool fewStoreys = platform::compareWithNumber(storeys_, kFewStoreys) <= 0;
    const std::size_t compared = fewStoreys ? kFewStoreys : kStoreyColumns.size();
    const Entries& first = of(row);
    const Entries& second = of(other);
    bool alike = true;
    for (std::size_t c = 0; c < compared; ++c) {
      const bool same = platform::sameValue(first[c], second[c]);
      alike = alike && same;
    }
    return alike;
  }

 private:
  using Entries = std::array<CellValue, kStoreyColumns.size()>;

  const Entries& of(long row) {
    auto [place, added] = rows_.try_emplace(row);
    if (added) {
      for (std::size_t c = 0; c < kStoreyColumns.size(); ++c) {
        place->second[c] = valueAt(sheet_, kStoreyColumns[c], row);
      }
    }
    return place->second;
  }

  Worksheet& sheet_;
  CellValue storeys_;
  std::unordered_map<long, Entries> rows_;
};

// Row `row` takes the label and detail position of row `from` as its group's.
void takeGroupOf(Worksheet& sheet, long row, long from) {
  setValueAt(sheet, kGroupLabelColumn, row, valueAt(sheet, kLabelColumn, from));
  setValueAt(sheet, kGroupPositionColumn, row,
             valueAt(sheet, workbook::detailPositionColumn, from));
}

void copyWhenFilled(Worksheet& sheet, long row) {
  const CellValue entry = valueAt(sheet, "x", row);
  if (platform::skipTest([&] { return !isBlank(entry); })) {
    platform::skip([&] { sheet.range("X1").setValue(entry); });
  }
}

}  // namespace

void groupColumns() {
  Worksheet& sheet = columnDrawingSheet();
  const bool foreign = workbook::atCell(workbook::workbookVersionMarker, [&] {
    return isBlank(sharedValue(sheet, workbook::workbookVersionMarker));
  });
  if (foreign) {
    platform::ui::window("frmwarning").show();
    return;
  }
  sheet.range("s2:s50").clear();
  sheet.range("R:r").clear();
  const long last = countBound(sheet, workbook::columnRowCount, 2);
  StoreyEntries entries(sheet);
  for (long i = 2; i <= last; ++i) {
    // S1 is read again as each row starts; row i meets the rows after it up to S1 + 2.
    const long later = countBound(sheet, workbook::columnRowCount, 2.0 - i);
    for (long j = 1; j <= later; ++j) {
      if (entries.alike(i, i + j)) takeGroupOf(sheet, i, i + j);
      if (equalsEmptyValue(valueAt(sheet, kGroupLabelColumn, i))) takeGroupOf(sheet, i, i);
    }
  }
}

void lastColumnEntry() {
  Worksheet& sheet =
      links::attachWorkbook(links::kZendhavoWorkbook).worksheet(workbook::ColumnPlanSheet);
  const long n = countBound(sheet, {workbook::ColumnPlanSheet, "R1"}, 0);
  // From here on a failing statement is skipped and the scan goes on.
  for (long i = 2; i <= n; ++i) copyWhenFilled(sheet, i);
}

}  // namespace plancolumn
