/*
 * Clicks the two paging buttons of frmwall and checks the current wall in AQ7, the title, and the
 * messages and window events in their order. The cases share one pattern: install a workbook, set
 * whether the CAD application runs, show the window, clear the trace, click, compare, unload. Next
 * numbers the walls first if PK1 on worksheet 20 does not say that this was done; Back leaves PK1
 * alone.
 */
#include <gtest/gtest.h>

#include "platform/ui/ui.h"
#include "tests/walls/wall_fixture.h"

// "Next Wall>>" and "<<Back Wall": moving `currentWall` and loading the wall it names.
namespace {

namespace ui = platform::ui;
using platform::CellValue;

class WallPagingTest : public WallsTest {
 protected:
  void SetUp() override {
    WallsTest::SetUp();
    ui::window("frmwall").show();
    // Cleared after showing, so that a test sees just what its own click causes.
    trace.clear();
  }
};

const std::string kNoCad = "message Zendavo: lotfan autocad ra baz konid";
const Trace kWait = {"show Form14", "hide Form14"};

// Five walls of one row each, numbered, labels P1 to P5 (storeys S1 to S5).
std::string fiveWalls(const std::string& current, const std::string& numbered) {
  // Wall w stands on row 7 + w, so wall 3 is row 10. Both arguments are whole cell lines; an empty
  // one leaves AQ7 or PK1 empty.
  std::string cells = "22!BB4 = 5\n22!AP7 = 5\n" + current + numbered;
  for (int wall = 1; wall <= 5; ++wall) {
    const std::string row = std::to_string(7 + wall), w = std::to_string(wall);
    cells += "22!AQ" + row + " = " + w + "\n22!BC" + row + " = \"P" + w + "\"\n22!BB" + row +
             " = \"S" + w + "\"\n";
  }
  return cells;
}

struct PagingCase {
  const char* what;
  std::string cells;
  bool cad;
  Trace trace;
  CellValue current;
  std::string title;  // "Wall-1": nothing was loaded
};

TEST_F(WallPagingTest, NextWallMovesOnUntilTheLastWall) {
  const std::string numbered = "20!PK1 = 1\n";
  // An empty AQ7 counts as 0, so Next goes to wall 1. Without the mark in PK1 the walls are
  // numbered and paging starts again from wall 1, which is why wall 5 leads to wall 2. A missing
  // CAD application adds a message but does not stop the move.
  const PagingCase cases[] = {
      {"a wall in the middle", fiveWalls("22!AQ7 = 3\n", numbered), true, kWait,
       CellValue::number(4), "Wall- 4"},
      {"the last wall",
       fiveWalls("22!AQ7 = 5\n", numbered),
       true,
       {},
       CellValue::number(5),
       "Wall-1"},
      {"the last wall, not numbered",
       fiveWalls("22!AQ7 = 5\n", ""),
       true,
       {},
       CellValue::number(2),
       "Wall- 2"},
      {"no current wall", fiveWalls("", numbered), true, kWait, CellValue::number(1), "Wall- 1"},
      {"no CAD application",
       fiveWalls("22!AQ7 = 3\n", numbered),
       false,
       {kNoCad, "show Form14", "hide Form14"},
       CellValue::number(4),
       "Wall- 4"},
      {"a text that reads as 1 marks numbered walls", fiveWalls("22!AQ7 = 3\n", "20!PK1 = \"1\"\n"),
       true, kWait, CellValue::number(4), "Wall- 4"},
  };
  for (const PagingCase& c : cases) {
    SCOPED_TRACE(c.what);
    useWorkbook(c.cells);
    runCad(c.cad);
    ui::window("frmwall").show();
    trace.clear();
    click("frmwall.Command1");
    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(wallCell("aq7"), c.current);
    EXPECT_EQ(text("frmwall.Label1"), c.title);
    // Unloading brings the title back to its design text "Wall-1", which the next case may expect.
    ui::window("frmwall").unload();
  }
}

// Numbers follow the first appearance of each label, and the 9 already in AQ8 is overwritten. The
// current wall was the last one, yet it ends at 2 because paging restarted from wall 1.
TEST_F(WallPagingTest, NextWallNumbersTheWallsFirstWhenTheyAreNot) {
  // Labels P1, P2, P1: the rows of wall 1 are rows 8 and 10 once numbered.
  useWorkbook(
      "22!BB4 = 3\n22!AP7 = 2\n22!AQ7 = 2\n22!AQ8 = 9\n22!BC8 = \"P1\"\n"
      "22!BC9 = \"P2\"\n22!BB9 = \"S1\"\n22!BC10 = \"P1\"\n");
  click("frmwall.Command1");
  EXPECT_EQ(wallCell("aq8"), CellValue::number(1));
  EXPECT_EQ(wallCell("aq9"), CellValue::number(2));
  EXPECT_EQ(wallCell("aq10"), CellValue::number(1));
  EXPECT_EQ(flagCell("pk1"), CellValue::number(1));
  EXPECT_EQ(wallCell("aq7"), CellValue::number(2));
  EXPECT_EQ(text("frmwall.Label2"), "S1");
}

TEST_F(WallPagingTest, BackWallMovesBackUntilTheFirstWall) {
  const PagingCase cases[] = {
      {"from wall 3", fiveWalls("22!AQ7 = 3\n", ""), true, kWait, CellValue::number(2), "Wall- 2"},
      {"at wall 1", fiveWalls("22!AQ7 = 1\n", ""), false, {kNoCad}, CellValue::number(1), "Wall-1"},
      {"no current wall", fiveWalls("", ""), true, {}, CellValue(), "Wall-1"},
  };
  for (const PagingCase& c : cases) {
    SCOPED_TRACE(c.what);
    useWorkbook(c.cells);
    runCad(c.cad);
    ui::window("frmwall").show();
    // The typed text shows whether the grid was loaded again: a move empties the box, a refused
    // move keeps it.
    ui::control("frmwall.Text1").type("typed");
    trace.clear();
    click("frmwall.Command2");
    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(wallCell("aq7"), c.current);
    EXPECT_EQ(text("frmwall.Label1"), c.title);
    // Back never numbers the walls.
    EXPECT_TRUE(flagCell("pk1").isEmpty());
    // A loaded title has a space after the dash, so "Wall- 1" from a load differs from the
    // untouched "Wall-1".
    const bool moved = c.title != "Wall-1";
    EXPECT_EQ(text("frmwall.Text1"), moved ? "" : "typed");
    if (moved) {
      EXPECT_EQ(text("frmwall.Label2"), "S2");
    }
    ui::window("frmwall").unload();
  }
}

TEST_F(WallPagingTest, EditsThatWereNotAppliedAreLostByMovingAwayAndBack) {
  useWorkbook(fiveWalls("22!AQ7 = 2\n", "20!PK1 = 1\n") + "22!CI9 = \"200\"\n");
  // Showing the window has loaded no wall yet; going to wall 1 and back brings wall 2 with its 200
  // into the grid.
  click("frmwall.Command2");
  click("frmwall.Command1");
  ASSERT_EQ(text("frmwall.Text1"), "200");
  ui::control("frmwall.Text1").type("150");
  click("frmwall.Command1");
  click("frmwall.Command2");
  EXPECT_EQ(text("frmwall.Text1"), "200");
  EXPECT_EQ(wallCell("ci9"), CellValue::text("200"));
}

}  // namespace
