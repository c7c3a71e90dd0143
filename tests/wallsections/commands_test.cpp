/*
 * Drives the section designer frmSecWall through its buttons and boxes and compares worksheet 22,
 * the grid and the trace. A page holds eight sections, one in each designer column: page p covers
 * rows 8p - 1 to 8p + 6, and GD7 stores p. OK, Next and Back first write the grid to the rows of
 * the page that GD7 names at that moment, and after that hide the window or change the page.
 * Several tests therefore alter GD7 behind the window's back to see which rows are written.
 */
#include <gmock/gmock.h>

#include "platform/ui/ui.h"
#include "tests/wallsections/designer_fixture.h"

namespace {

namespace ui = platform::ui;
using platform::CellValue;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using Trace = std::vector<std::string>;
const Trace kWaitNotice = {"show Form14", "hide Form14"};

// A designer column shows the section of `row` (named "W<row - 6>"), or nothing.
void expectSection(int column, long row) {
  SCOPED_TRACE("designer column " + std::to_string(column) + ", row " + std::to_string(row));
  EXPECT_EQ(headerText(column), "W" + std::to_string(row - 6));
  // Box r belongs to the r-th value column, from GF for 1 to GO for 10.
  for (int r = 1; r <= 10; ++r) EXPECT_EQ(boxText(column, r), valueText(row, r));
}

void expectNoSection(int column) {
  SCOPED_TRACE("designer column " + std::to_string(column));
  EXPECT_EQ(headerText(column), "");
  for (int r = 1; r <= 10; ++r) EXPECT_EQ(boxText(column, r), "");
}

void typeEverywhere(const std::string& text) {
  for (int column = 1; column <= 8; ++column)
    for (int r = 1; r <= 10; ++r) type(column, r, text);
}

// What the workbook holds at `row` for `designerRow`, as the fixture stores it.
CellValue stored(long row, int designerRow) {
  // The fixture writes these values as numbers, so the text has to be converted before it can
  // equal the cell.
  return CellValue::number(std::stod(valueText(row, designerRow)));
}

bool designerShown() {
  return ui::window("frmSecWall").visible();
}

class CommandsTest : public DesignerTest {
 protected:
  // The designer open on page 1 of `count` sections, the trace cleared.
  void openOn(int count) {
    useWorkbook(sections(count));
    openDesigner();
    // Opening leaves two show events in the trace, which would precede those of the command under
    // test.
    trace.clear();
  }
};

TEST_F(CommandsTest, SectionDesignerStoresPageOneAndShowsItWhateverThePageWas) {
  for (const CellValue& before : {CellValue::number(4), CellValue(), CellValue::text("x")}) {
    useWorkbook(sections(5));
    setCell("gd7", before);
    // Typed before the designer opens, to prove that opening loads the grid afresh instead of
    // keeping old texts.
    type(2, 3, "stale");
    trace.clear();
    openDesigner();
    EXPECT_EQ(cell("gd7"), CellValue::number(1));
    for (int column = 1; column <= 5; ++column) expectSection(column, 6 + column);
    for (int column = 6; column <= 8; ++column) expectNoSection(column);
    EXPECT_THAT(trace, ElementsAre("show frmWallDrawing", "show frmSecWall"));
    EXPECT_TRUE(ui::window("frmWallDrawing").visible());
  }
}

TEST_F(CommandsTest, SectionDesignerOpensOnAnEmptyTableAndRefusesAWorkbookWithoutWallSheet) {
  useWorkbook("");
  openDesigner();
  for (int column = 1; column <= 8; ++column) expectNoSection(column);
  EXPECT_TRUE(designerShown());

  click("Command2");
  useWorkbook("sheets 21\n");
  trace.clear();
  // Clicked directly, because openDesigner() would add a show event for frmWallDrawing and the
  // trace must hold just the failure and its message.
  ui::control("frmWallDrawing.Command1").click();
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_THAT(trace[0], HasSubstr("failure"));
  EXPECT_THAT(trace[1], HasSubstr("message"));
  EXPECT_FALSE(designerShown());
}

TEST_F(CommandsTest, SectionDesignerDropsUnsavedEditsAndStartsAgainOnPageOne) {
  openOn(30);
  // Two steps lead to page 3, whose first row is 8 * 3 - 1 = 23. That is why GF23 is the cell
  // checked for a lost edit.
  click("Command3");
  click("Command3");
  typeEverywhere("unsaved");
  click("Command2");
  openDesigner();
  EXPECT_EQ(cell("gd7"), CellValue::number(1));
  expectSection(1, 7);
  expectSection(8, 14);
  EXPECT_EQ(cell("gf23"), stored(23, 1));
}

// A text with spaces around a number is stored as the number, so " 12 " becomes 12 in GO9. Column
// 4 has no section name, so what was typed there is not written to row 10. Box texts remain after
// the window is hidden.
TEST_F(CommandsTest, OkWritesThePageAndHidesTheDesigner) {
  openOn(3);
  type(1, 1, "20");
  type(3, 10, " 12 ");
  type(4, 1, "under no name");
  click("Command1");
  EXPECT_THAT(trace, ElementsAre("show Form14", "hide Form14", "hide frmSecWall"));
  EXPECT_EQ(cell("gf7"), CellValue::number(20));
  EXPECT_EQ(cell("gg7"), stored(7, 2));
  EXPECT_EQ(cell("go9"), CellValue::number(12));
  EXPECT_EQ(cell("gf10"), CellValue());
  EXPECT_EQ(cell("ge7"), CellValue::text("W1"));
  EXPECT_EQ(cell("gd7"), CellValue::number(1));
  EXPECT_EQ(boxText(1, 1), "20");
}

// An empty GD7 names no page with rows, so OK still shows the notice and hides the window but
// leaves the table and GD7 as they were.
TEST_F(CommandsTest, OkWithABlankPageWritesNothing) {
  openOn(3);
  type(1, 1, "20");
  setCell("gd7", CellValue());
  click("Command1");
  EXPECT_THAT(trace, ElementsAre("show Form14", "hide Form14", "hide frmSecWall"));
  EXPECT_EQ(cell("gf7"), stored(7, 1));
  EXPECT_EQ(cell("gd7"), CellValue());
}

TEST_F(CommandsTest, NextWritesThePageAndLoadsTheFollowingOneEvenPastTheTable) {
  // Twenty sections fill rows 7 to 26: page 2 is full (rows 15 to 22), page 3 has four (rows 23 to
  // 26), and page 4 (rows 31 to 38) has none.
  openOn(20);
  click("Command3");
  EXPECT_EQ(cell("gd7"), CellValue::number(2));
  for (int column = 1; column <= 8; ++column) expectSection(column, 14 + column);

  type(2, 5, "7");
  trace.clear();
  click("Command3");
  EXPECT_EQ(trace, kWaitNotice);
  // Column 2 of page 2 is row 15 + 1 = 16, and designer row 5 is value column GJ.
  EXPECT_EQ(cell("gj16"), CellValue::number(7));
  EXPECT_EQ(cell("gf15"), stored(15, 1));
  EXPECT_EQ(cell("gd7"), CellValue::number(3));
  for (int column = 1; column <= 4; ++column) expectSection(column, 22 + column);
  for (int column = 5; column <= 8; ++column) expectNoSection(column);

  click("Command3");
  EXPECT_EQ(cell("gd7"), CellValue::number(4));
  for (int column = 1; column <= 8; ++column) expectNoSection(column);
  // Nothing of a page without names is written, whatever its boxes hold.
  typeEverywhere("ghost");
  click("Check1");
  click("Command3");
  EXPECT_EQ(cell("gd7"), CellValue::number(5));
  EXPECT_EQ(cell("gf31"), CellValue());
  EXPECT_EQ(cell("go38"), CellValue());
  EXPECT_TRUE(designerShown());
}

TEST_F(CommandsTest, NextStepsFromWhateverPageSectionPageNames) {
  struct Case {
    CellValue page;
    long savedRow;  // first row written; 0: nothing
    double next;
  };
  // An empty page counts as 0, so nothing is written and page 1 follows. The text "3" counts as 3:
  // rows 23 to 30 are written and page 4 follows.
  const Case cases[] = {
      {CellValue(), 0, 1}, {CellValue::text("3"), 23, 4}, {CellValue::number(2), 15, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    openOn(40);
    // The fixture's values run from 10 to 39, so a 7 in the sheet can only have come from the
    // grid.
    typeEverywhere("7");
    setCell("gd7", c.page);
    click("Command3");
    EXPECT_EQ(cell("gd7"), CellValue::number(c.next));
    EXPECT_EQ(cell("gf7"), c.savedRow == 7 ? CellValue::number(7) : stored(7, 1));
    if (c.savedRow) {
      // GO on the page's eighth row is the last cell written; for page 3 that is GO30.
      EXPECT_EQ(cell("go" + std::to_string(c.savedRow + 7)), CellValue::number(7));
    }
    // Page 4 starts at row 8 * 4 - 1 = 31, which the 40 sections (rows 7 to 46) still cover.
    expectSection(1, 8 * long(c.next) - 1);
  }
}

TEST_F(CommandsTest, BackOnPageOneWritesThePageAndKeepsTheGrid) {
  openOn(3);
  type(1, 2, "7");
  type(6, 1, "under no name");
  click("Command4");
  EXPECT_EQ(trace, kWaitNotice);
  EXPECT_EQ(cell("gg7"), CellValue::number(7));
  EXPECT_EQ(cell("gf12"), CellValue());
  EXPECT_EQ(cell("gd7"), CellValue::number(1));
  // The text in a column without a name would be gone if the page had been loaded again.
  EXPECT_EQ(boxText(6, 1), "under no name");
  EXPECT_TRUE(designerShown());
}

TEST_F(CommandsTest, BackStepsFromWhateverPageSectionPageNames) {
  struct Case {
    CellValue page;
    CellValue after;
    long savedRow;  // first row written; 0: nothing
    long shownRow;  // row of designer column 1 afterwards; 0: the grid is kept
  };
  const Case cases[] = {
      {CellValue::number(3), CellValue::number(2), 23, 15},
      {CellValue::number(2), CellValue::number(1), 15, 7},
      {CellValue::text("2"), CellValue::number(1), 15, 7},
      {CellValue(), CellValue(), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.savedRow);
    openOn(40);
    typeEverywhere("7");
    setCell("gd7", c.page);
    trace.clear();
    click("Command4");
    EXPECT_EQ(trace, kWaitNotice);
    EXPECT_EQ(cell("gd7"), c.after);
    if (c.savedRow) {
      EXPECT_EQ(cell("gf" + std::to_string(c.savedRow)), CellValue::number(7));
    }
    // Row 30 is the last row of page 3, so it changes in the first case and shows in the others
    // that the save stayed on its own page.
    EXPECT_EQ(cell("gf30"), c.savedRow == 23 ? CellValue::number(7) : stored(30, 1));
    if (c.shownRow)
      expectSection(1, c.shownRow);
    else
      EXPECT_EQ(boxText(1, 1), "7");
  }
}

// Ten sections put W9 and W10 on page 2. Back writes the 8 to GF15, so it returns with the page;
// the text in column 5 has no name and is dropped.
TEST_F(CommandsTest, BackAfterNextReloadsThePageAsNextLeftIt) {
  openOn(10);
  click("Command3");
  type(1, 1, "8");
  type(5, 1, "under no name");
  click("Command4");
  EXPECT_EQ(cell("gd7"), CellValue::number(1));
  expectSection(1, 7);
  click("Command3");
  EXPECT_EQ(boxText(1, 1), "8");
  EXPECT_EQ(boxText(5, 1), "");
}

// The page is read before any cell is written, so a text that is no number, an error value or a
// fraction leaves the sheet, the page and the grid as they were.
TEST_F(CommandsTest, APageThatIsNoNumberStopsEveryWritingCommandBeforeItWrites) {
  struct Case {
    std::string_view command;
    CellValue page;
  };
  const Case cases[] = {
      {"Command1", CellValue::text("abc")}, {"Command3", CellValue::text("abc")},
      {"Command4", CellValue::text("abc")}, {"Command3", CellValue::text("")},
      {"Command4", CellValue::text("")},    {"Command4", CellValue::error("#N/A")},
      {"Command3", CellValue::number(1.5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " on " +
                 (c.page.isText() ? std::string(c.page.textValue()) : "?"));
    openOn(10);
    typeEverywhere("7");
    setCell("gd7", c.page);
    click(c.command);
    ASSERT_EQ(trace.size(), 4u);
    EXPECT_EQ(trace[0], "show Form14");
    EXPECT_THAT(trace[1], HasSubstr("failure Worksheet 22, cell GD7: "));
    // The notice is taken down although the command failed, and before the message appears, so
    // Form14 does not stay open behind it.
    EXPECT_EQ(trace[2], "hide Form14");
    EXPECT_THAT(trace[3], HasSubstr("message Worksheet 22, cell GD7: "));
    EXPECT_EQ(cell("gd7"), c.page);
    EXPECT_EQ(cell("gf7"), stored(7, 1));
    EXPECT_EQ(boxText(1, 1), "7");
    EXPECT_TRUE(designerShown());
  }
}

}  // namespace
