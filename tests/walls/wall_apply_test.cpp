#include <gtest/gtest.h>

#include "platform/ui/ui.h"
#include "tests/support/put_cell.h"
#include "tests/walls/wall_fixture.h"
#include "walls/wall_editor.h"

// "Apply" writing the editor's boxes and placement back, and the "Apply to all " boxes.
namespace {

namespace ui = platform::ui;
using platform::CellValue;
using walls::BoxColumn;

class WallApplyTest : public WallsTest {
 protected:
  void SetUp() override {
    WallsTest::SetUp();
    ui::window("frmwall").show();
  }
  static void type(BoxColumn column, int k, const std::string& text) {
    ui::control(walls::boxPath(column, k)).type(text);
  }
  static std::string box(BoxColumn column, int k) {
    return ui::control(walls::boxPath(column, k)).text();
  }
  static void loadCurrentWall() { walls::loadWallGrid(wallSheet()); }
  static CellValue t(const char* text) { return CellValue::text(text); }
};

// Wall 2: row 9, then rows 11 to 21 (twelve rows), between the two rows of wall 1. Every
// proposed cell holds "old"; the storey of row 12 (the wall's third row) is empty.
std::string twoWalls() {
  std::string cells =
      "22!BB4 = 14\n22!AQ7 = 2\n22!AQ8 = 1\n22!BB8 = \"S\"\n22!AQ10 = 1\n"
      "22!BB10 = \"S\"\n";
  for (int row = 8; row <= 21; ++row) {
    const std::string r = std::to_string(row);
    for (const char* column : {"CI", "CJ", "CL", "CM", "AR"})
      cells += "22!" + std::string(column) + r + " = \"old\"\n";
    if (row == 9 || row >= 11) {
      cells += "22!AQ" + r + " = 2\n";
      if (row != 12) cells += "22!BB" + r + " = \"S" + r + "\"\n";
    }
  }
  return cells;
}

TEST_F(WallApplyTest, ApplyWritesWhatIsTypedIntoTheRowsOfTheWall) {
  useWorkbook(twoWalls());
  loadCurrentWall();
  type(BoxColumn::CI, 1, "150");
  type(BoxColumn::CJ, 1, " 12 ");
  type(BoxColumn::CL, 1, "");
  type(BoxColumn::CM, 1, "0");
  type(BoxColumn::CI, 2, "x");
  type(BoxColumn::CI, 3, "99");  // a grid row loaded without a storey is never written
  click("frmwall.Option3");
  trace.clear();
  click("frmwall.Command3");

  EXPECT_EQ(trace, (Trace{"show Form14", "hide Form14"}));
  // A number typed is stored as that number; with blanks around it, as the text typed.
  EXPECT_EQ(wallCell("ci9"), CellValue::number(150));
  EXPECT_EQ(wallCell("cj9"), t(" 12 "));
  EXPECT_EQ(wallCell("cl9"), t("old"));
  EXPECT_EQ(wallCell("cm9"), CellValue::number(0));
  EXPECT_EQ(wallCell("ci11"), t("x"));
  EXPECT_EQ(wallCell("ci12"), t("old"));
  // The boxes that were loaded empty stay empty and write nothing.
  EXPECT_EQ(wallCell("cj11"), t("old"));
  // The placement goes into the wall's first row only.
  EXPECT_EQ(wallCell("ar9"), CellValue::number(2));
  EXPECT_EQ(wallCell("ar11"), t("old"));
  // Wall 1's rows are not touched.
  for (const char* cell : {"ci8", "ar8", "ci10", "ar10"})
    EXPECT_EQ(wallCell(cell), t("old")) << cell;
  // The editor keeps what it shows.
  EXPECT_TRUE(ui::window("frmwall").visible());
  EXPECT_EQ(box(BoxColumn::CI, 3), "99");
}

TEST_F(WallApplyTest, ApplyToAllCopiesTheTopBoxDownItsColumnAndApplyWritesTheFirstTenRows) {
  useWorkbook(twoWalls());
  loadCurrentWall();
  type(BoxColumn::CJ, 1, "16");
  click("frmwall.Check2");
  click("frmwall.Check2");  // clearing the box copies as well
  type(BoxColumn::CJ, 1, "18");
  for (int k = 2; k <= 10; ++k) EXPECT_EQ(box(BoxColumn::CJ, k), "16") << k;
  click("frmwall.Check2");
  EXPECT_EQ(ui::control("frmwall.Check2").value(), 1);
  for (int k = 2; k <= 10; ++k) EXPECT_EQ(box(BoxColumn::CJ, k), "18") << k;
  for (int k = 2; k <= 10; ++k) EXPECT_EQ(box(BoxColumn::CI, k), "old") << k;

  click("frmwall.Command3");
  // Grid rows 1 to 10 are rows 9 and 11 to 19; row 12 was loaded without a storey.
  for (int row : {9, 11, 13, 14, 15, 16, 17, 18, 19})
    EXPECT_EQ(wallCell("cj" + std::to_string(row)), CellValue::number(18)) << row;
  for (int row : {12, 20, 21}) EXPECT_EQ(wallCell("cj" + std::to_string(row)), t("old")) << row;
  // No option selected writes 0.
  EXPECT_EQ(wallCell("ar9"), CellValue::number(0));
}

TEST_F(WallApplyTest, AnEmptyTopBoxEmptiesItsColumnAndApplyThenLeavesTheCells) {
  useWorkbook(twoWalls());
  putCell(wallSheet(), "ci9", t(""));
  loadCurrentWall();
  type(BoxColumn::CI, 2, "7");
  click("frmwall.Check1");
  for (int k = 2; k <= 10; ++k) EXPECT_EQ(box(BoxColumn::CI, k), "") << k;
  click("frmwall.Command3");
  EXPECT_EQ(wallCell("ci9"), t(""));
  EXPECT_EQ(wallCell("ci11"), t("old"));
}

TEST_F(WallApplyTest, ApplyWritesIntoTheWallThatCurrentWallNamesWhenItRuns) {
  useWorkbook(twoWalls());
  loadCurrentWall();
  type(BoxColumn::CI, 1, "150");
  type(BoxColumn::CI, 2, "160");
  click("frmwall.Option1");
  putCell(wallSheet(), "aq7", CellValue::number(1));
  click("frmwall.Command3");
  click("frmwall.Command3");  // again: the same values
  EXPECT_EQ(wallCell("ci8"), CellValue::number(150));
  EXPECT_EQ(wallCell("ci10"), CellValue::number(160));
  EXPECT_EQ(wallCell("ar8"), CellValue::number(1));
  EXPECT_EQ(wallCell("ci9"), t("old"));
}

TEST_F(WallApplyTest, ApplyWithoutRowsOfTheWallWritesNothing) {
  // No wall 5; a text never equals a wall number; no row to examine.
  const std::pair<const char*, CellValue> changes[] = {
      {"aq7", CellValue::number(5)}, {"aq7", t("2")}, {"bb4", CellValue::number(0)}};
  for (const auto& [cell, value] : changes) {
    SCOPED_TRACE(cell);
    useWorkbook(twoWalls());
    loadCurrentWall();
    type(BoxColumn::CI, 1, "150");
    putCell(wallSheet(), cell, value);
    trace.clear();
    click("frmwall.Command3");
    EXPECT_EQ(trace, (Trace{"show Form14", "hide Form14"}));
    for (const char* cell : {"ci8", "ar8", "ci9", "ar9"})
      EXPECT_EQ(wallCell(cell), t("old")) << cell;
  }
}

TEST_F(WallApplyTest, ARowCountThatIsNoNumberStopsApplyBeforeItWrites) {
  useWorkbook(twoWalls());
  loadCurrentWall();
  type(BoxColumn::CI, 1, "150");
  putCell(wallSheet(), "bb4", t("all"));
  trace.clear();
  click("frmwall.Command3");
  EXPECT_EQ(trace.back(),
            "message Zendavo: Worksheet 22, cell BB4: the text \"all\" is not a number");
  EXPECT_FALSE(ui::window("Form14").visible());
  EXPECT_EQ(wallCell("ci9"), t("old"));
}

TEST_F(WallApplyTest, CloseHidesTheEditorAndWritesNothing) {
  useWorkbook(twoWalls());
  loadCurrentWall();
  type(BoxColumn::CI, 1, "150");
  click("frmwall.Command4");
  EXPECT_FALSE(ui::window("frmwall").visible());
  EXPECT_EQ(wallCell("ci9"), t("old"));
  EXPECT_EQ(box(BoxColumn::CI, 1), "150");
}

}  // namespace
