#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "links/links.h"
#include "platform/runtime/skipping.h"
#include "platform/runtime/value_key.h"
#include "platform/ui/ui.h"
#include "workbook/design_workbook.h"
#include "workbook/plancolumn.h"
#include "workbook/plancolumn_cells.h"

namespace workbook {
namespace {

// The per-storey entries of `ColumnTable`: B to G for up to six storeys, B to K beyond.
constexpr std::array<std::string_view, 10> kStoreyColumns = {"b", "c", "d", "e", "f",
                                                             "g", "h", "i", "j", "k"};
constexpr std::size_t kFewStoreys = 6;
constexpr std::string_view kLabelColumn = "a";
constexpr long kLabelColumnNumber = 1;
constexpr long kFirstStoreyColumn = 2;
constexpr std::string_view kGroupLabelColumn = "r";
constexpr std::string_view kGroupPositionColumn = "s";

Worksheet& columnDrawingSheet() {
  return links::attachWorkbook(links::kZendhavoWorkbook).worksheet(workbook::ColumnDrawingSheet);
}

CellValue sharedValue(Worksheet& sheet, const workbook::SharedCell& cell) {
  return sheet.range(cell.address).value();
}

// The pass writes only R and S, so the storey count and the compared entries and the
// label of each row are read once. Rows are compared as they always were, every compared
// entry with no early exit, so that an error value fails even after a difference; but only
// the rows that may be alike are compared: those that share a key that rows alike must share.
class StoreyEntries {
 public:
  StoreyEntries(Worksheet& sheet, long lastRow)
      : storeys_(sharedValue(sheet, workbook::storeyCount)), firstRow_(2) {
    for (long row = firstRow_; row <= lastRow; ++row) read(sheet, row);
    fileByKey();
  }

  bool alike(long row, long other) const {
    const bool fewStoreys = workbook::atCell(workbook::storeyCount, [&] {
      return platform::compareWithNumber(storeys_, kFewStoreys) <= 0;
    });
    const std::size_t compared = fewStoreys ? kFewStoreys : kStoreyColumns.size();
    const Entries& first = of(row).entries;
    const Entries& second = of(other).entries;
    bool alike = true;
    for (std::size_t c = 0; c < compared; ++c) {
      // Only an error value fails the comparison; the failure names the cell holding it.
      const long failing = first[c].isError() ? row : other;
      const bool same = workbook::atCell(workbook::ColumnDrawingSheet, kStoreyColumns[c], failing,
                                         [&] { return platform::sameValue(first[c], second[c]); });
      alike = alike && same;
    }
    return alike;
  }

  // Whether `row` is looked up by key: rows with an error value among their compared entries
  // or in their label are compared with every row after them, as are all rows when the
  // storey count cannot be compared.
  bool keyed(long row) const { return of(row).sameKey != nullptr; }
  bool labelIsError(long row) const { return of(row).labelError; }

  // The first row after `row` up to `last` whose compared entries hold an error value.
  std::optional<long> firstFailingRow(long row, long last) const {
    const auto found = std::upper_bound(failingRows_.begin(), failingRows_.end(), row);
    if (found == failingRows_.end() || *found > last) return std::nullopt;
    return *found;
  }

  // The first row after `row` up to `last` alike with it whose label is an error value.
  std::optional<long> firstAlikeWithErrorLabel(long row, long last) const {
    for (long other : after(of(row).sameKey->errorLabelled, row, last)) {
      if (alike(row, other)) return other;
    }
    return std::nullopt;
  }

  // The last row after `row` up to `last` alike with it.
  std::optional<long> lastAlike(long row, long last) const {
    const std::span<const long> candidates = after(of(row).sameKey->rows, row, last);
    for (auto other = candidates.rbegin(); other != candidates.rend(); ++other) {
      if (alike(row, *other)) return *other;
    }
    return std::nullopt;
  }

 private:
  using Entries = std::array<CellValue, kStoreyColumns.size()>;
  // The rows sharing one key, ascending.
  struct KeyRows {
    std::vector<long> rows, errorLabelled;
  };
  struct Row {
    Entries entries;
    bool labelError = false;
    const KeyRows* sameKey = nullptr;
  };
  struct KeyHash {
    std::size_t operator()(const std::vector<platform::ValueKey>& key) const {
      std::size_t hash = 0;
      for (const auto& part : key) hash = hash * 31 + platform::ValueKeyHash()(part);
      return hash;
    }
  };

  static std::span<const long> after(const std::vector<long>& rows, long row, long last) {
    const auto first = std::upper_bound(rows.begin(), rows.end(), row);
    const auto end = std::upper_bound(first, rows.end(), last);
    return {first, end};
  }

  const Row& of(long row) const { return rows_[static_cast<std::size_t>(row - firstRow_)]; }

  void read(Worksheet& sheet, long row) {
    Row& r = rows_.emplace_back();
    for (std::size_t c = 0; c < kStoreyColumns.size(); ++c) {
      r.entries[c] = sheet.cell(row, kFirstStoreyColumn + static_cast<long>(c));
    }
    r.labelError = sheet.cell(row, kLabelColumnNumber).isError();
  }

  // The number of compared entries, or none when the storey count cannot be compared.
  std::optional<std::size_t> comparedEntries() const {
    try {
      const bool fewStoreys = platform::compareWithNumber(storeys_, kFewStoreys) <= 0;
      return fewStoreys ? kFewStoreys : kStoreyColumns.size();
    } catch (const platform::Failure&) {
      return std::nullopt;
    }
  }

  void fileByKey() {
    const std::optional<std::size_t> compared = comparedEntries();
    if (!compared) return;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      Row& r = rows_[i];
      const long row = firstRow_ + static_cast<long>(i);
      if (std::any_of(r.entries.begin(), r.entries.begin() + static_cast<long>(*compared),
                      [](const CellValue& entry) { return entry.isError(); })) {
        failingRows_.push_back(row);
        continue;
      }
      std::vector<platform::ValueKey> key(*compared);
      for (std::size_t c = 0; c < *compared; ++c) key[c] = platform::sharedKeyOf(r.entries[c]);
      KeyRows& same = byKey_[std::move(key)];
      same.rows.push_back(row);
      if (r.labelError) same.errorLabelled.push_back(row);
      r.sameKey = r.labelError ? nullptr : &same;
    }
  }

  CellValue storeys_;
  long firstRow_;
  std::vector<Row> rows_;
  std::vector<long> failingRows_;
  std::unordered_map<std::vector<platform::ValueKey>, KeyRows, KeyHash> byKey_;
};

// Row `row` takes the label and detail position of row `from` as its group's.
void takeGroupOf(Worksheet& sheet, long row, long from) {
  setValueAt(sheet, kGroupLabelColumn, row, valueAt(sheet, kLabelColumn, from));
  setValueAt(sheet, kGroupPositionColumn, row,
             valueAt(sheet, workbook::detailPositionColumn, from));
}

// A group label equal to an empty value gives the row its own label and position.
void keepOwnWhenUnlabelled(Worksheet& sheet, long row) {
  const bool unlabelled =
      workbook::atCell(workbook::ColumnDrawingSheet, kGroupLabelColumn, row,
                       [&] { return equalsEmptyValue(valueAt(sheet, kGroupLabelColumn, row)); });
  if (unlabelled) takeGroupOf(sheet, row, row);
}

// Row `row` meets the rows from `first` up to `reach` one by one.
void meetEach(Worksheet& sheet, const StoreyEntries& entries, long row, long first, long reach) {
  for (long other = first; other <= reach; ++other) {
    if (entries.alike(row, other)) takeGroupOf(sheet, row, other);
    keepOwnWhenUnlabelled(sheet, row);
  }
}

// What meeting every row after `row` up to `reach` one by one leaves, found from the rows
// that share its key: the last row alike gives the group; a row whose entries hold an error
// value fails the comparison where the loop would reach it, and a row alike whose label is
// an error value fails the test of the label where the loop would take it.
void group(Worksheet& sheet, const StoreyEntries& entries, long row, long reach) {
  if (!entries.keyed(row)) {
    meetEach(sheet, entries, row, row + 1, reach);
    return;
  }
  const std::optional<long> failing = entries.firstFailingRow(row, reach);
  long last = failing ? *failing - 1 : reach;
  if (const auto errorLabelled = entries.firstAlikeWithErrorLabel(row, last)) last = *errorLabelled;
  if (last > row) {
    if (const auto alike = entries.lastAlike(row, last)) takeGroupOf(sheet, row, *alike);
    keepOwnWhenUnlabelled(sheet, row);
  }
  if (failing) meetEach(sheet, entries, row, *failing, reach);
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
  // Each row's reach is rounded on its own, so it may pass `last` by one.
  const StoreyEntries entries(sheet, last + 1);
  for (long i = 2; i <= last; ++i) {
    // S1 is read again as each row starts; row i meets the rows after it up to S1 + 2.
    const long later = countBound(sheet, workbook::columnRowCount, 2.0 - i);
    group(sheet, entries, i, i + later);
  }
}

void lastColumnEntry() {
  Worksheet& sheet =
      links::attachWorkbook(links::kZendhavoWorkbook).worksheet(workbook::ColumnPlanSheet);
  const long n = countBound(sheet, {workbook::ColumnPlanSheet, "R1"}, 0);
  // From here on a failing statement is skipped and the scan goes on.
  for (long i = 2; i <= n; ++i) copyWhenFilled(sheet, i);
}

}  // namespace workbook
