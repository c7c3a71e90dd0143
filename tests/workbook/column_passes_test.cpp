/*
 * Checks two passes on small worksheets built for each case: the grouping of columns with the same
 * entries, and the pick of the last filled entry in a list. Grouping tests fill labels, positions
 * and entries, run the pass and read the group label and position back from R and S. A last test
 * sets the pass against a brute-force grouping on random tables. The list tests run the other pass
 * on the plan worksheet and read X1.
 */
#include <string>
#include <vector>

#include "platform/runtime/failure.h"
#include "tests/workbook/column_groups_oracle.h"
#include "tests/workbook/pass_fixture.h"
#include "workbook/plancolumn.h"

namespace passtest {
namespace {

constexpr int kColumnDrawingSheet = 13;
constexpr int kColumnPlanSheet = 2;

// One row of `ColumnTable`: label in A, detail position in AJ, per-storey entries from B.
struct TableRow {
  CellValue label;
  CellValue position;
  std::vector<double> entries;
};

const std::vector<double> kEntries = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
// Differs from kEntries in the sixth entry alone, column G, so the rows differ whether six or ten
// columns are compared.
const std::vector<double> kOtherEntries = {1, 2, 3, 4, 5, 9, 7, 8, 9, 10};

class GroupColumns : public PassTest {
 protected:
  // A program's workbook with the marker, S1, Q1 and rows from row 2.
  Worksheet& table(const CellValue& rowCount, const CellValue& storeys,
                   const std::vector<TableRow>& rows) {
    Worksheet& sheet = installSheet(kColumnDrawingSheet, "AP15 = \"v9\"");
    put(sheet, "S1", rowCount);
    put(sheet, "Q1", storeys);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const long row = 2 + static_cast<long>(r);
      put(sheet, "A" + std::to_string(row), rows[r].label);
      put(sheet, "AJ" + std::to_string(row), rows[r].position);
      for (std::size_t c = 0; c < rows[r].entries.size(); ++c) {
        // Entries start in column 2, so index 6 falls in H. A row given fewer entries leaves the
        // remaining cells empty.
        sheet.cells(row, 2 + static_cast<long>(c)).setValue(num(rows[r].entries[c]));
      }
    }
    return sheet;
  }

  void expectGroup(Worksheet& sheet, long row, const CellValue& label, const CellValue& position) {
    EXPECT_EQ(at(sheet, "R" + std::to_string(row)), label) << "row " << row;
    EXPECT_EQ(at(sheet, "S" + std::to_string(row)), position) << "row " << row;
  }
};

// Rows 2 and 3 take C3 from row 4. Row 4 has no later match and keeps its own label, which is C3
// again.
TEST_F(GroupColumns, RowsAlikeTakeTheLastOfThemAndADifferentRowKeepsItsOwn) {
  Worksheet& sheet = table(num(4), num(10),
                           {{text("C1"), num(11), kEntries},
                            {text("C2"), num(12), kEntries},
                            {text("C3"), num(13), kEntries},
                            {text("C4"), num(14), kOtherEntries}});
  workbook::groupColumns();
  for (long row = 2; row <= 4; ++row) expectGroup(sheet, row, text("C3"), num(13));
  expectGroup(sheet, 5, text("C4"), num(14));
  expectGroup(sheet, 6, CellValue(), CellValue());
}

TEST_F(GroupColumns, TheRowJustPastTheTableIsComparedButNotMarked) {
  // A count of 2 makes rows 2 and 3 the table, yet row 3 is compared with row 4 and takes its
  // label. Row 4 gets no group since it meets no later row.
  Worksheet& sheet = table(num(2), num(10),
                           {{text("C1"), num(11), kEntries},
                            {text("C2"), num(12), kOtherEntries},
                            {text("past"), num(99), kOtherEntries}});
  workbook::groupColumns();
  expectGroup(sheet, 2, text("C1"), num(11));
  expectGroup(sheet, 3, text("past"), num(99));
  expectGroup(sheet, 4, CellValue(), CellValue());
}

TEST_F(GroupColumns, StoreyCountChoosesTheComparedColumns) {
  // The two rows differ only in column H, the seventh storey.
  const std::vector<double> differInH = {1, 2, 3, 4, 5, 6, 0, 8, 9, 10};
  // Group C2 means the rows were found alike, so H was not compared. An empty count acts as one of
  // 6 or less, while 6.5 is already above 6 and brings H in.
  const struct {
    CellValue storeys;
    CellValue group;
  } cases[] = {{num(6), text("C2")},
               {CellValue(), text("C2")},
               {num(7), text("C1")},
               {num(6.5), text("C1")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.storeys));
    Worksheet& sheet = table(num(2), c.storeys,
                             {{text("C1"), num(11), kEntries}, {text("C2"), num(12), differInH}});
    workbook::groupColumns();
    EXPECT_EQ(at(sheet, "R2"), c.group);
  }
}

TEST_F(GroupColumns, UpToSixStoreysTheEntriesBeyondGAreNeitherComparedNorTested) {
  Worksheet& sheet =
      table(num(2), num(6), {{text("C1"), num(11), kEntries}, {text("C2"), num(12), kEntries}});
  // Both error values lie beyond G, one in each row, and must go unnoticed while Q1 is 6.
  put(sheet, "H3", error("#N/A"));
  put(sheet, "K2", error("#REF!"));
  workbook::groupColumns();
  expectGroup(sheet, 2, text("C2"), num(12));
  // The same worksheet is run again with 7 storeys; now H to K are compared and the error value in
  // H3 ends the pass.
  put(sheet, "Q1", num(7));
  EXPECT_THROW(workbook::groupColumns(), platform::Failure);
}

TEST_F(GroupColumns, AMatchWithAnEmptyLabelLeavesTheRowItsOwnUnlessAStillLaterRowMatches) {
  // The third case shows that the last match decides: row 2 first takes C2 from row 3, then the
  // empty text from row 4, and so returns to C1 although an earlier match had a label.
  const struct {
    const char* name;
    CellValue label3, label4;
    std::vector<double> entries4;
    CellValue group, position;
  } cases[] = {
      {"empty label, no later match", CellValue(), text("C3"), kOtherEntries, text("C1"), num(11)},
      {"empty label, later match", CellValue(), text("C3"), kEntries, text("C3"), num(13)},
      {"the last match has the empty label", text("C2"), text(""), kEntries, text("C1"), num(11)},
      {"a label of 0 counts as empty", num(0), text("C3"), kOtherEntries, text("C1"), num(11)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Worksheet& sheet = table(num(3), num(10),
                             {{text("C1"), num(11), kEntries},
                              {c.label3, num(12), kEntries},
                              {c.label4, num(13), c.entries4}});
    workbook::groupColumns();
    expectGroup(sheet, 2, c.group, c.position);
  }
}

// Row i meets the rows up to S1 + 2, that bound converted with halves to even for each i
// apart: with 1.5, row 2 reaches row 4 (1.5 goes to 2) and row 3 none (0.5 goes to 0).
TEST_F(GroupColumns, RowCountBoundsEachRowsReachWithHalvesToEven) {
  const CellValue e;
  // With 3.5, row 2 reaches row 6 (3.5 goes to 4), row 3 reaches row 5 (2.5 goes to 2), row 4
  // reaches row 6 (1.5 goes to 2) and row 5 reaches none, so R5 stays empty. With 1, row 2 meets
  // just row 3 and misses its match in row 4.
  const struct {
    CellValue rowCount;
    std::vector<CellValue> groups;  // R2 to R5
  } cases[] = {
      {e, {e, e, e, e}},
      {num(0), {e, e, e, e}},
      {num(0.5), {e, e, e, e}},
      {num(1), {text("C1"), e, e, e}},
      {num(1.5), {text("C3"), e, e, e}},
      {text("2"), {text("C3"), text("C2"), e, e}},
      {num(3.5), {text("C3"), text("C2"), text("C3"), e}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.rowCount));
    Worksheet& sheet = table(c.rowCount, num(10),
                             {{text("C1"), num(11), kEntries},
                              {text("C2"), num(12), kOtherEntries},
                              {text("C3"), num(13), kEntries},
                              {text("C4"), num(14), {6}}});
    // Old results are planted at the edges of the clearing: all of R is emptied, but S just down
    // to row 50.
    put(sheet, "R100", text("stale"));
    put(sheet, "S50", text("stale"));
    put(sheet, "S51", text("kept"));
    workbook::groupColumns();
    for (long row = 2; row <= 5; ++row) {
      EXPECT_EQ(at(sheet, "R" + std::to_string(row)), c.groups[row - 2]) << "row " << row;
    }
    EXPECT_EQ(at(sheet, "R100"), CellValue());
    EXPECT_EQ(at(sheet, "S50"), CellValue());
    EXPECT_EQ(at(sheet, "S51"), text("kept"));
  }
}

TEST_F(GroupColumns, AnEmptyMarkerShowsTheWarningAndTouchesNothing) {
  // A marker cell never written and one holding the empty text must both count as empty.
  for (const char* marker : {"", "AP15 = \"\""}) {
    Worksheet& sheet = installSheet(kColumnDrawingSheet, std::string(marker) + R"(
      S1 = 2
      R2 = "old"
      S2 = 7
    )");
    // Both rounds share one fixture, so the window recorded in the first would otherwise be
    // counted in the second.
    shownWindows.clear();
    workbook::groupColumns();
    EXPECT_EQ(shownWindows, std::vector<std::string>{"frmwarning"});
    EXPECT_EQ(at(sheet, "R2"), text("old"));
    EXPECT_EQ(at(sheet, "S2"), num(7));
  }
}

TEST_F(GroupColumns, FailuresEndThePass) {
  // 32766 fits 16 bits itself, but the bound S1 + 2 is 32768 and does not. In the last case B
  // already differs, and the error value in K3 must still be met.
  expectFailures(kColumnDrawingSheet,
                 {{"row count not a number", "AP15 = \"v9\"\nS1 = \"two\""},
                  {"row count beyond 16 bits", "AP15 = \"v9\"\nS1 = 32766"},
                  {"storey count not a number", "AP15 = \"v9\"\nS1 = 1\nQ1 = \"ten\""},
                  {"an error value after a difference",
                   "AP15 = \"v9\"\nS1 = 1\nQ1 = 10\nB2 = 1\nB3 = 2\nK3 = #N/A"}},
                 workbook::groupColumns);
}

// Random tables, with and without error values among the entries and labels: the pass
// leaves what comparing every row with every row after it leaves, failure included.
TEST_F(GroupColumns, LeavesWhatComparingEveryPairLeavesOnRandomTables) {
  const long kRows = 120;
  int failures = 0;
  for (unsigned seed = 1; seed <= 150; ++seed) {
    // Seeds divisible by 3 give tables without error values; of the others, those divisible by 7
    // draw one in 40 and the rest one in 3000. Seed 21 is thus without errors and seed 14 has
    // many.
    const int errorEvery = seed % 3 == 0 ? 0 : static_cast<int>(seed % 7 == 0 ? 40 : 3000);
    SCOPED_TRACE("seed " + std::to_string(seed));
    grouptest::installRandomTable(seed, kRows, errorEvery);
    const grouptest::Outcome expected = grouptest::outcomeOf(grouptest::groupAllPairs, kRows);
    // The reference run has written its groups into the workbook, so the same seed builds the
    // table afresh for the real pass.
    grouptest::installRandomTable(seed, kRows, errorEvery);
    EXPECT_EQ(grouptest::outcomeOf(workbook::groupColumns, kRows), expected);
    failures += expected.failure.has_value();
  }
  // Both kinds of table were met: some ended with a failure, most did not.
  EXPECT_GT(failures, 5);
  EXPECT_LT(failures, 100);
}

class LastColumnEntry : public PassTest {};

// X2, X4 and X6 filled, X3 as the case says, X5 the empty text.
TEST_F(LastColumnEntry, TakesTheLastFilledEntryUpToTheRoundedCount) {
  // The count is the last row looked at, not a number of entries. With 5 the search ends at X5,
  // passes over its empty text and takes X4; with 5.5 it reaches X6. Below 2 there is no row to
  // look at, so X1 keeps its old value.
  const struct {
    const char* name;
    CellValue count;
    CellValue x3;
    CellValue x1;
  } cases[] = {
      {"5", num(5), CellValue(), text("e4")},
      {"4.5 goes to 4", num(4.5), CellValue(), text("e4")},
      {"5.5 goes to 6", num(5.5), CellValue(), text("e6")},
      {"a count in a text", text("3"), CellValue(), text("e2")},
      {"below 2", num(1), CellValue(), text("kept")},
      {"no count", CellValue(), CellValue(), text("kept")},
      {"0 counts as filled", num(3), num(0), num(0)},
      {"an error value is copied", num(3), error("#N/A"), error("#N/A")},
      {"the empty text is not filled", num(3), text(""), text("e2")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Worksheet& sheet = installSheet(kColumnPlanSheet, R"(
      X1 = "kept"
      X2 = "e2"
      X4 = "e4"
      X5 = ""
      X6 = "e6"
    )");
    put(sheet, "R1", c.count);
    put(sheet, "X3", c.x3);
    workbook::lastColumnEntry();
    EXPECT_EQ(at(sheet, "X1"), c.x1);
  }
}

TEST_F(LastColumnEntry, ACountThatIsNoSixteenBitNumberEndsThePass) {
  expectFailures(kColumnPlanSheet,
                 {{"not a number", "R1 = \"many\""}, {"beyond 16 bits", "R1 = 32767.5"}},
                 workbook::lastColumnEntry);
}

}  // namespace
}  // namespace passtest
