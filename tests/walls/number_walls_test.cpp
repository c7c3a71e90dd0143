/*
 * Runs the wall numbering on small workbooks and reads back what it writes: wall numbers in column
 * AQ from row 8, the current wall in AQ7 and the flag PK1 on the flag sheet. A test installs its
 * cells before it calls number(), because the sheets are looked up in the running workbook. The
 * failing inputs also pin the order of the work: old numbers go and AQ7 becomes 1 before the row
 * count is read, and PK1 is set last.
 */
#include <gtest/gtest.h>

#include "platform/runtime/failure.h"
#include "tests/walls/wall_fixture.h"
#include "walls/wall_pier_table.h"

// Numbering the walls by pier label, straight on the worksheets.
namespace {

using platform::CellValue;

class NumberWallsTest : public WallsTest {
 protected:
  static std::vector<CellValue> wallNumbers(int rows) {
    std::vector<CellValue> numbers;
    for (int row = 8; row < 8 + rows; ++row)
      numbers.push_back(wallCell("aq" + std::to_string(row)));
    return numbers;
  }
  static void number() { walls::numberWalls(wallSheet(), flagSheet()); }
};

CellValue n(double value) {
  return CellValue::number(value);
}

// Labels use the notation pierLabels() takes; walls holds the expected number of each row, so both
// lists need the same length.
struct LabelCase {
  const char* what;
  std::vector<std::string> labels;
  std::vector<double> walls;
};

TEST_F(NumberWallsTest, WallsAreNumberedInTheOrderOfTheFirstRowOfEachLabel) {
  const LabelCase cases[] = {
      {"labels repeat out of order",
       {"\"P1\"", "\"P2\"", "\"P1\"", "\"P3\"", "\"P2\""},
       {1, 2, 1, 3, 2}},
      {"letter case counts", {"\"W1\"", "\"w1\"", "\"W1\""}, {1, 2, 1}},
      {"a trailing blank counts", {"\"P1\"", "\"P1 \"", "\"P1\""}, {1, 2, 1}},
      {"a number never equals a text", {"1", "\"1\"", "1"}, {1, 2, 1}},
      {"numbers by value", {"5", "5.0", "\"5\""}, {1, 1, 2}},
      {"empty labels form one wall", {"\"A\"", "", "\"B\"", "", "\"A\""}, {1, 2, 3, 2, 1}},
      {"an empty label first", {"", "\"A\"", ""}, {1, 2, 1}},
      {"one row", {"\"P9\""}, {1}},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.what);
    useWorkbook(pierLabels(c.labels));
    number();
    std::vector<CellValue> expected;
    for (double wall : c.walls) expected.push_back(n(wall));
    EXPECT_EQ(wallNumbers(int(c.labels.size())), expected);
    EXPECT_EQ(wallCell("aq7"), n(1));
    EXPECT_EQ(flagCell("pk1"), n(1));
  }
}

// AQ1 lies above the labelled rows, AQ10 and AQ500 below them: the old values go from the column
// as a whole, while AR8 beside it stays.
TEST_F(NumberWallsTest, ColumnAqHoldsNothingElseAfterwards) {
  useWorkbook(pierLabels({"\"P1\"", "\"P2\""}) +
              "22!AQ1 = 9\n22!AQ7 = 4\n22!AQ8 = 7\n22!AQ9 = \"x\"\n22!AQ10 = 5\n22!AQ500 = 3\n"
              "22!AR8 = 2\n");
  number();
  EXPECT_TRUE(wallCell("aq1").isEmpty());
  EXPECT_EQ(wallCell("aq7"), n(1));
  EXPECT_EQ(wallNumbers(3), (std::vector<CellValue>{n(1), n(2), CellValue()}));
  EXPECT_TRUE(wallCell("aq500").isEmpty());
  EXPECT_EQ(wallCell("ar8"), n(2));
}

// Old numbers are cleared and AQ7 is set even with nothing to number; PK1 keeps its 7.
TEST_F(NumberWallsTest, NoRowToNumberLeavesTheFlagAsItWas) {
  for (const char* count : {"22!BB4 = 0", "22!BB4 = -2", "# BB4 empty"}) {
    SCOPED_TRACE(count);
    useWorkbook(std::string(count) + "\n22!BC8 = \"P1\"\n22!AQ8 = 3\n20!PK1 = 7\n");
    number();
    EXPECT_TRUE(wallCell("aq8").isEmpty());
    EXPECT_EQ(wallCell("aq7"), n(1));
    EXPECT_EQ(flagCell("pk1"), n(7));
  }
}

TEST_F(NumberWallsTest, RowCountIsTakenAsANumber) {
  useWorkbook("22!BB4 = \"2\"\n22!BC8 = \"A\"\n22!BC9 = \"B\"\n22!BC10 = \"C\"\n");
  number();
  EXPECT_EQ(wallNumbers(3), (std::vector<CellValue>{n(1), n(2), CellValue()}));

  useWorkbook("22!BB4 = \"two\"\n22!AQ8 = 3\n");
  // FAIL() returns from the test, so the checks after the handler run only once a Failure was
  // caught.
  try {
    number();
    FAIL() << "a row count that is no number was taken";
  } catch (const platform::Failure& failure) {
    EXPECT_STREQ(failure.what(), "Worksheet 22, cell BB4: the text \"two\" is not a number");
  }
  EXPECT_TRUE(wallCell("aq8").isEmpty());
  EXPECT_EQ(wallCell("aq7"), n(1));
  EXPECT_TRUE(flagCell("pk1").isEmpty());
}

TEST_F(NumberWallsTest, AnErrorValueAmongTheLabelsStopsTheNumberingAtThatRow) {
  useWorkbook(pierLabels({"\"P1\"", "\"P2\"", "#N/A"}));
  try {
    number();
    FAIL() << "an error value was compared";
  } catch (const platform::Failure& failure) {
    EXPECT_STREQ(failure.what(), "Worksheet 22, cell BC10: a cell holds the error value #N/A");
  }
  // The third label sits in row 8 + 2 = 10, so row 8 already has its number when the error is met,
  // yet PK1 stays empty.
  EXPECT_EQ(wallCell("aq8"), n(1));
  EXPECT_EQ(flagCell("pk1"), CellValue());
}

}  // namespace
