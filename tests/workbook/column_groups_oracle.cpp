/*
 * Builds seeded random column tables and groups their rows by brute force, as a reference for the
 * real pass. A row takes the label and position of a later row with the same entries, the last
 * match winning, and falls back to its own while its group label is empty-like. All functions work
 * on the running application's workbook, so a table must be installed before a pass runs, and
 * again before the next one, because a pass writes into it.
 */
#include "tests/workbook/column_groups_oracle.h"

#include <array>

#include "platform/runtime/failure.h"
#include "platform/runtime/numbers.h"
#include "platform/sheet/address.h"
#include "platform/sheet/sheet.h"

namespace grouptest {
namespace {

using platform::CellValue;
using platform::sheet::Worksheet;

constexpr int kColumnDrawingSheet = 13;
// Column numbers: labels in A, ten entries from B to K, the group in R and S, the position in AJ.
constexpr long kLabel = 1, kFirstEntry = 2, kEntries = 10, kGroup = 18, kPosition = 36;

// Near-equals stand together, such as the number 1, the texts 1 and 01 and a truth value, so that
// a comparison that is too loose or too strict can change the grouping.
const std::array<CellValue, 14> kPool = {CellValue(),
                                         CellValue::number(0),
                                         CellValue::text(""),
                                         CellValue::number(1),
                                         CellValue::number(2.5),
                                         CellValue::number(-1),
                                         CellValue::text("1"),
                                         CellValue::text("2.5"),
                                         CellValue::text("01"),
                                         CellValue::text("a"),
                                         CellValue::text("A"),
                                         CellValue::truth(true),
                                         CellValue::truth(false),
                                         CellValue::text("S40")};

class TableMaker {
 public:
  TableMaker(unsigned seed, int errorEvery) : random_(seed), errorEvery_(errorEvery) {}

  CellValue entry() {
    // A zero errorEvery_ must stop before pick, where count - 1 would wrap around for a count of
    // 0.
    if (errorEvery_ && pick(errorEvery_) == 0) return CellValue::error("#N/A");
    return kPool[pick(kPool.size())];
  }
  // A label now and then empty-like or an error value, so that the own-label rule runs.
  CellValue label(long row) {
    if (errorEvery_ && pick(errorEvery_) == 0) return CellValue::error("#REF!");
    // Three kinds in ten are empty-like. The other labels carry their row number, so a group shows
    // which row it was taken from.
    const std::size_t kind = pick(10);
    if (kind == 0) return CellValue();
    if (kind == 1) return CellValue::number(0);
    if (kind == 2) return CellValue::text("");
    return CellValue::text("C" + std::to_string(row));
  }
  std::size_t pick(std::size_t count) {
    // Both ends of the distribution count, hence count - 1; count must be at least 1.
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_);
  }

 private:
  std::mt19937 random_;
  int errorEvery_;
};

Worksheet& table() {
  return platform::sheet::Application::running()->activeWorkbook().worksheet(kColumnDrawingSheet);
}

void takeGroupOf(Worksheet& sheet, long row, long from) {
  sheet.setCell(row, kGroup, sheet.cell(from, kLabel));
  sheet.setCell(row, kGroup + 1, sheet.cell(from, kPosition));
}

}  // namespace

void installRandomTable(unsigned seed, long rows, int errorEvery) {
  TableMaker make(seed, errorEvery);
  auto book = platform::sheet::Workbook::blank(22);
  Worksheet& sheet = book->worksheet(kColumnDrawingSheet);
  sheet.range("AP15").setValue(CellValue::text("v9"));
  // A row count with a half now and then, so that each row's reach is rounded on its own.
  sheet.range("S1").setValue(
      CellValue::number(static_cast<double>(rows) - (make.pick(2) ? 0.5 : 0)));
  sheet.range("Q1").setValue(CellValue::number(make.pick(2) ? 6 : 10));
  // One to six patterns for the whole table, so that many rows come out alike.
  std::vector<std::array<CellValue, kEntries>> patterns(1 + make.pick(6));
  for (auto& pattern : patterns) {
    for (CellValue& value : pattern) value = make.entry();
  }
  // Rows 2 to rows + 1 are the table; row rows + 2 is filled as well because the last table row is
  // compared with it.
  for (long row = 2; row <= rows + 2; ++row) {
    sheet.setCell(row, kLabel, make.label(row));
    sheet.setCell(row, kPosition, CellValue::number(static_cast<double>(row * 10)));
    const auto& pattern = patterns[make.pick(patterns.size())];
    for (long c = 0; c < kEntries; ++c) {
      // Mostly the pattern's entry, sometimes another, so that rows differ in one place.
      const bool changed = make.pick(12) == 0;
      sheet.setCell(row, kFirstEntry + c, changed ? make.entry() : pattern[c]);
    }
  }
  platform::sheet::Application::reset();
  platform::sheet::Application::install(std::move(book));
}

// A failure names the worksheet and cell it comes from, as the pass's messages do.
template <class Use>
auto named(long row, long column, Use use) {
  try {
    return use();
  } catch (const platform::Failure& failure) {
    throw platform::Failure("Worksheet 13, cell " + platform::sheet::cellName(row, column) + ": " +
                            failure.what());
  }
}

void groupAllPairs() {
  Worksheet& sheet = table();
  // S is cleared to row 50 alone while R is cleared whole. S1, the row count read next, lies
  // outside the cleared cells.
  sheet.range("s2:s50").clear();
  sheet.range("R:r").clear();
  const double count = platform::toNumber(sheet.range("S1").value());
  const CellValue storeys = sheet.range("Q1").value();
  const long last = platform::toInt16(count + 2);
  for (long i = 2; i <= last; ++i) {
    // With a count of 119.5, row 2 reaches 120 rows on (119.5 goes to 120) and row 3 reaches 118
    // (118.5 goes to 118). Rounding the count once beforehand would give other reaches.
    const long later = platform::toInt16(count + 2 - i);
    for (long j = 1; j <= later; ++j) {
      // Q1 is tested inside the loops, so a storey count that is no number fails just when there
      // is a pair to compare.
      const long compared =
          named(1, 17, [&] { return platform::compareWithNumber(storeys, 6) <= 0; }) ? 6 : kEntries;
      // The loop does not stop at the first difference: an error value in a later compared column
      // must still end the pass.
      bool alike = true;
      for (long c = 0; c < compared; ++c) {
        const CellValue first = sheet.cell(i, kFirstEntry + c);
        const CellValue second = sheet.cell(i + j, kFirstEntry + c);
        const bool same = named(first.isError() ? i : i + j, kFirstEntry + c,
                                [&] { return platform::sameValue(first, second); });
        alike = alike && same;
      }
      // A later match overwrites an earlier one. If the label taken is empty-like, the next test
      // puts the row's own label and position back.
      if (alike) takeGroupOf(sheet, i, i + j);
      if (named(i, kGroup, [&] { return platform::sameValue(sheet.cell(i, kGroup), CellValue()); }))
        takeGroupOf(sheet, i, i);
    }
  }
}

Outcome outcomeOf(void (*pass)(), long rows) {
  Outcome outcome;
  try {
    pass();
  } catch (const platform::Failure& failure) {
    outcome.failure = failure.what();
  }
  // The cells are read after a failure too, so what was written before it is compared as well.
  Worksheet& sheet = table();
  for (long row = 2; row <= rows + 3; ++row) {
    outcome.groups.push_back(sheet.cell(row, kGroup));
    outcome.groups.push_back(sheet.cell(row, kGroup + 1));
  }
  return outcome;
}

}  // namespace grouptest
