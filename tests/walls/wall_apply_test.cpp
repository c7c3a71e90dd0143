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
// proposed cell holds "21"; the storey of row 12 (the wall's third row) is empty.
std::string twoWalls() {
  std::string cells =
      "22!BB4 = 14\n22!AQ7 = 2\n22!AQ8 = 1\n22!BB8 = \"S\"\n22!AQ10 = 1\n"
      "22!BB10 = \"S\"\n";
  for (int row = 8; row <= 21; ++row) {
    const std::string r = std::to_string(row);
    for (const char* column : {"CI", "CJ", "CL", "CM", "AR"})
      cells += "22!" + std::string(column) + r + " = \"21\"\n";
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
  type(BoxColumn::CI, 1, "15");
  type(BoxColumn::CJ, 1, " 12 ");
  type(BoxColumn::CL, 1, "");
  type(BoxColumn::CM, 1, "6");
  type(BoxColumn::CI, 2, "45");
  type(BoxColumn::CI, 3, "99");  // a grid row loaded without a storey is never written
  click("frmwall.Option3");
  trace.clear();
  click("frmwall.Command3");

  EXPECT_EQ(trace, (Trace{"show Form14", "hide Form14"}));
  // A number typed is stored as that number, blanks around it or not.
  EXPECT_EQ(wallCell("ci9"), CellValue::number(15));
  EXPECT_EQ(wallCell("cj9"), CellValue::number(12));
  EXPECT_EQ(wallCell("cl9"), t("21"));
  EXPECT_EQ(wallCell("cm9"), CellValue::number(6));
  EXPECT_EQ(wallCell("ci11"), CellValue::number(45));
  EXPECT_EQ(wallCell("ci12"), t("21"));
  // A box as it was loaded is written back as it stands.
  EXPECT_EQ(wallCell("cj11"), CellValue::number(21));
  // The placement goes into the wall's first row only.
  EXPECT_EQ(wallCell("ar9"), CellValue::number(2));
  EXPECT_EQ(wallCell("ar11"), t("21"));
  // Wall 1's rows are not touched.
  for (const char* cell : {"ci8", "ar8", "ci10", "ar10"})
    EXPECT_EQ(wallCell(cell), t("21")) << cell;
  // The editor keeps what it shows, and shows what it applied as applied.
  EXPECT_TRUE(ui::window("frmwall").visible());
  EXPECT_EQ(box(BoxColumn::CI, 3), "99");
  EXPECT_EQ(ui::control("frmwall.Label22").text(), "15");  // CO of grid row 1
  EXPECT_EQ(ui::control("frmwall.Label32").text(), "12");  // CQ
  EXPECT_EQ(ui::control("frmwall.Label42").text(), "0");   // CN: nothing applied
  EXPECT_EQ(ui::control("frmwall.Label53").text(), "21");  // CP of grid row 2, as loaded
}

TEST_F(WallApplyTest, ABoxThatCannotBeDrawnStopsApplyBeforeAnyCellWithOneMessage) {
  useWorkbook(twoWalls());
  loadCurrentWall();
  type(BoxColumn::CI, 1, "15");
  type(BoxColumn::CM, 2, "x6");
  type(BoxColumn::CJ, 4, "0");
  type(BoxColumn::CI, 3, "x");  // a grid row loaded without a storey is never written
  trace.clear();
  click("frmwall.Command3");
  EXPECT_EQ(trace, (Trace{"message Zendavo: Vert. bar size, S11 (mm): type a whole number from 6 "
                          "to 40, not \"x6\".\nHor. bar size, S13 (mm): type a whole number from "
                          "6 to 40, not \"0\"."}));
  for (const char* cell : {"ci9", "cm11", "cj13", "ar9"})
    EXPECT_EQ(wallCell(cell), t("21")) << cell;
  EXPECT_TRUE(ui::window("frmwall").visible());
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
  for (int k = 2; k <= 10; ++k) EXPECT_EQ(box(BoxColumn::CI, k), "21") << k;

  click("frmwall.Command3");
  // Grid rows 1 to 10 are rows 9 and 11 to 19; row 12 was loaded without a storey.
  for (int row : {9, 11, 13, 14, 15, 16, 17, 18, 19})
    EXPECT_EQ(wallCell("cj" + std::to_string(row)), CellValue::number(18)) << row;
  for (int row : {12, 20, 21}) EXPECT_EQ(wallCell("cj" + std::to_string(row)), t("21")) << row;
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
  EXPECT_EQ(wallCell("ci11"), t("21"));
}

TEST_F(WallApplyTest, ApplyWritesIntoTheWallThatCurrentWallNamesWhenItRuns) {
  useWorkbook(twoWalls());
  loadCurrentWall();
  type(BoxColumn::CI, 1, "15");
  type(BoxColumn::CI, 2, "16");
  click("frmwall.Option1");
  putCell(wallSheet(), "aq7", CellValue::number(1));
  click("frmwall.Command3");
  click("frmwall.Command3");  // again: the same values
  EXPECT_EQ(wallCell("ci8"), CellValue::number(15));
  EXPECT_EQ(wallCell("ci10"), CellValue::number(16));
  EXPECT_EQ(wallCell("ar8"), CellValue::number(1));
  EXPECT_EQ(wallCell("ci9"), t("21"));
}

TEST_F(WallApplyTest, ApplyWithoutRowsOfTheWallWritesNothing) {
  // No wall 5; a text never equals a wall number; no row to examine.
  const std::pair<const char*, CellValue> changes[] = {
      {"aq7", CellValue::number(5)}, {"aq7", t("2")}, {"bb4", CellValue::number(0)}};
  for (const auto& [cell, value] : changes) {
    SCOPED_TRACE(cell);
    useWorkbook(twoWalls());
    loadCurrentWall();
    type(BoxColumn::CI, 1, "15");
    putCell(wallSheet(), cell, value);
    trace.clear();
    click("frmwall.Command3");
    EXPECT_EQ(trace, (Trace{"show Form14", "hide Form14"}));
    for (const char* cell : {"ci8", "ar8", "ci9", "ar9"})
      EXPECT_EQ(wallCell(cell), t("21")) << cell;
  }
}

TEST_F(WallApplyTest, ARowCountThatIsNoNumberStopsApplyBeforeItWrites) {
  useWorkbook(twoWalls());
  loadCurrentWall();
  type(BoxColumn::CI, 1, "15");
  putCell(wallSheet(), "bb4", t("all"));
  trace.clear();
  click("frmwall.Command3");
  EXPECT_EQ(trace.back(),
            "message Zendavo: Worksheet 22, cell BB4: the text \"all\" is not a number");
  EXPECT_FALSE(ui::window("Form14").visible());
  EXPECT_EQ(wallCell("ci9"), t("21"));
}

TEST_F(WallApplyTest, CloseHidesTheEditorAndWritesNothing) {
  useWorkbook(twoWalls());
  loadCurrentWall();
  type(BoxColumn::CI, 1, "15");
  click("frmwall.Command4");
  EXPECT_FALSE(ui::window("frmwall").visible());
  EXPECT_EQ(wallCell("ci9"), t("21"));
  EXPECT_EQ(box(BoxColumn::CI, 1), "15");
}

}  // namespace
