/*
 * Drives the shear-wall window by clicks and checks the trace, the cells and the wall editor it
 * opens. "Wall Details" sets the current wall AQ7 to 1, numbers the walls unless PK1 says they are
 * numbered, and then shows the editor, with Form14 visible meanwhile. "reset" empties flags, PK1
 * among them, so that the next "Wall Details" numbers again. A test needs a workbook installed
 * before it clicks either button.
 */
#include <gtest/gtest.h>

#include "platform/ui/ui.h"
#include "tests/support/put_cell.h"
#include "tests/walls/wall_fixture.h"

// The shear-wall window: opening it, "Wall Details", "reset" and "Close".
namespace {

namespace ui = platform::ui;
using platform::CellValue;

class WallDrawingWindowTest : public WallsTest {
 protected:
  // The window is opened from Form1 as a user would do it; clearing the trace afterwards leaves
  // each test only the events of its own clicks.
  void SetUp() override {
    WallsTest::SetUp();
    click("Form1.Command8");
    trace.clear();
  }
};

// The trace entry left when no CAD application runs; both "reset" and "Wall Details" report it and
// still finish their work on the sheets.
const std::string kNoCad = "message Zendavo: lotfan autocad ra baz konid";

// Labels P1, P2, P1 in rows 8 to 10; two walls once numbered.
const std::string kThreeRows =
    "22!BB4 = 3\n22!AP7 = 2\n22!BC8 = \"P1\"\n22!BB8 = \"S1\"\n22!BC9 = \"P2\"\n"
    "22!BB9 = \"S1\"\n22!BC10 = \"P1\"\n22!BB10 = \"S2\"\n";

TEST_F(WallDrawingWindowTest, TheShearWallButtonShowsTheWindowAndCloseHidesIt) {
  EXPECT_TRUE(ui::window("frmWallDrawing").visible());
  EXPECT_EQ(ui::window("frmWallDrawing").caption(), "wall Drowing");
  useWorkbook(kThreeRows);
  click("frmWallDrawing.Command2");
  click("frmWallDrawing.Command4");
  EXPECT_FALSE(ui::window("frmWallDrawing").visible());
  EXPECT_TRUE(ui::window("frmwall").visible());
}

TEST_F(WallDrawingWindowTest, WallDetailsNumbersTheWallsOnceAndShowsWallOne) {
  useWorkbook(kThreeRows);
  click("frmWallDrawing.Command2");
  EXPECT_EQ(trace, (Trace{"show Form14", "show frmwall", "hide Form14"}));
  EXPECT_EQ(wallCell("aq8"), CellValue::number(1));
  EXPECT_EQ(wallCell("aq9"), CellValue::number(2));
  EXPECT_EQ(wallCell("aq10"), CellValue::number(1));
  EXPECT_EQ(flagCell("pk1"), CellValue::number(1));
  EXPECT_EQ(text("frmwall.Label1"), "Wall- 1");
  EXPECT_EQ(gridColumn("bb")[1], "S2");

  // Numbered walls are used as they stand, whichever wall the editor shows.
  click("frmwall.Command1");
  ASSERT_EQ(wallCell("aq7"), CellValue::number(2));
  // Row 9 held 2 for label P2. A second numbering would put the 2 back; since PK1 is set, the 1
  // stays, wall 1 now owns rows 8, 9 and 10, and its third grid row shows S2 from row 10.
  putCell(wallSheet(), "aq9", CellValue::number(1));
  click("frmWallDrawing.Command2");
  EXPECT_EQ(wallCell("aq7"), CellValue::number(1));
  EXPECT_EQ(wallCell("aq9"), CellValue::number(1));
  EXPECT_EQ(gridColumn("bb")[2], "S2");
}

TEST_F(WallDrawingWindowTest, ResetMakesTheNextWallDetailsNumberTheWallsAfresh) {
  useWorkbook(kThreeRows + "20!PK2 = 5\n20!PK5 = \"x\"\n20!PK6 = 6\n");
  click("frmWallDrawing.Command2");
  click("frmwall.Command1");
  // A row added to the table since the numbering belongs to no wall until reset.
  putCell(wallSheet(), "bb4", CellValue::number(4));
  putCell(wallSheet(), "bc11", CellValue::text("P3"));
  runCad(false);
  trace.clear();
  click("frmWallDrawing.Command6");
  EXPECT_EQ(trace, Trace{kNoCad});
  // PK6 is outside what "reset" empties. The wall numbers, AQ7 and the open editor also stay as
  // they were; row 11 gets its number 3 only from the next "Wall Details".
  for (const char* cell : {"pk1", "pk2", "pk5"}) EXPECT_TRUE(flagCell(cell).isEmpty()) << cell;
  EXPECT_EQ(flagCell("pk6"), CellValue::number(6));
  EXPECT_EQ(wallCell("aq7"), CellValue::number(2));
  EXPECT_TRUE(wallCell("aq11").isEmpty());
  EXPECT_EQ(text("frmwall.Label1"), "Wall- 2");

  trace.clear();
  click("frmWallDrawing.Command2");
  EXPECT_EQ(trace, (Trace{"show Form14", kNoCad, "show frmwall", "hide Form14"}));
  EXPECT_EQ(wallCell("aq11"), CellValue::number(3));
  EXPECT_EQ(flagCell("pk1"), CellValue::number(1));
}

// The first case fails while the rows are counted, the second when the flag is read. AQ7 is 1 in
// both although the cells given never set it, so it is written before either value is read.
TEST_F(WallDrawingWindowTest, AFailureEndsWallDetailsBeforeTheEditorIsShown) {
  const std::pair<std::string, std::string> cases[] = {
      {"22!BB4 = \"many\"\n", "Worksheet 22, cell BB4: the text \"many\" is not a number"},
      {"20!PK1 = \"yes\"\n", "Worksheet 20, cell PK1: the text \"yes\" is not a number"},
  };
  for (const auto& [cells, message] : cases) {
    SCOPED_TRACE(message);
    useWorkbook(cells);
    trace.clear();
    click("frmWallDrawing.Command2");
    EXPECT_EQ(trace.back(), "message Zendavo: " + message);
    EXPECT_FALSE(ui::window("Form14").visible());
    EXPECT_FALSE(ui::window("frmwall").visible());
    EXPECT_EQ(wallCell("aq7"), CellValue::number(1));
  }
}

// The trace runs over both clicks: "reset" gives the first two entries, "Wall Details" the other
// four. Form14 is hidden before the message appears, so it does not stay up behind the box.
TEST_F(WallDrawingWindowTest, AWorkbookWithoutTheWallSheetIsReported) {
  useWorkbook("sheets 21\n");
  click("frmWallDrawing.Command6");
  click("frmWallDrawing.Command2");
  const std::string failure = "failure The workbook has no worksheet 22";
  const std::string message = "message Zendavo: The workbook has no worksheet 22";
  EXPECT_EQ(trace, (Trace{failure, message, "show Form14", failure, "hide Form14", message}));
  EXPECT_FALSE(ui::window("Form14").visible());
}

// No workbook is installed, so these are the texts before any wall is loaded: Label1 reads
// "Wall-1" here, but "Wall- 1" with a blank once the editor shows wall 1.
TEST_F(WallDrawingWindowTest, ButtonsCarryTheirDesignedCaptions) {
  const std::pair<const char*, const char*> controls[] = {
      {"frmWallDrawing.Command1", "Section Designer"},
      {"frmWallDrawing.Command2", "Wall Details"},
      {"frmWallDrawing.Command4", "Close"},
      {"frmWallDrawing.Command6", "reset"},
      {"frmwall.Label1", "Wall-1"},
      {"frmwall.Option1", "TOP"},
      {"frmwall.Option2", "AXE"},
      {"frmwall.Option3", "BOT"},
      {"frmwall.Command2", "<<Back Wall"},
      {"frmwall.Command1", "Next Wall>>"},
      {"frmwall.Command3", "Apply"},
      {"frmwall.Command4", "close"},
      {"frmwall.Check1", "Apply to all "},
      {"frmwall.Check4", "Apply to all "},
  };
  for (const auto& [path, caption] : controls) EXPECT_EQ(ui::control(path).text(), caption) << path;
  EXPECT_EQ(ui::window("frmwall").caption(), "wall");
  EXPECT_EQ(ui::window("frmwall").control("Label1").design().font.family, "Wide Latin");
}

}  // namespace
