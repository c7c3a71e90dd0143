/*
 * Feeds small workbooks to loadWallGrid and compares what the window frmwall then shows; the last
 * two tests check where its controls stand and how the keyboard walks through them. A loading test
 * installs cell lines, may fill the grid with old texts and set an option, then calls load() and
 * reads the columns back. The rows of a wall are those from row 8 on, as many as BB4 says, whose
 * AQ equals the current wall in AQ7. Filling the grid first matters because a control that the
 * load forgets would otherwise look correctly empty.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <map>

#include "platform/runtime/failure.h"
#include "platform/ui/ui.h"
#include "tests/support/put_cell.h"
#include "tests/walls/wall_fixture.h"
#include "walls/wall_editor.h"

// Loading a wall into the editor's grid, and the grid's layout.
namespace {

namespace ui = platform::ui;
using Column = std::vector<std::string>;

class WallGridTest : public WallsTest {
 protected:
  static void load() { walls::loadWallGrid(wallSheet()); }
  // Sets an option before the load, so that a test can tell a placement chosen by the load from
  // one that was kept.
  static void selectOption(const char* option) {
    ui::control(std::string("frmwall.") + option).setValue(1);
  }
  // Fills every box and label of the grid, as an earlier wall would have.
  static void fillGrid() {
    // Label1 is left out because it holds the title. The 60 labels and 40 boxes make up ten
    // columns of ten rows, so after this no grid control is empty by chance.
    for (int number = 2; number <= 61; ++number)
      ui::control("frmwall.Label" + std::to_string(number)).setText("old");
    for (int number = 1; number <= 40; ++number)
      ui::control("frmwall.Text" + std::to_string(number)).setText("old");
  }
};

const Column kEmpty(10, "");

// Fills up to ten rows with empty strings, so a comparison also proves that the rows below the
// wall's own were emptied. More than ten texts would be cut off without notice.
Column padded(Column texts) {
  texts.resize(10);
  return texts;
}

// Wall 2 on rows 9 and 11, between the rows of wall 1.
const std::string kInterleaved =
    "22!BB4 = 4\n22!AQ7 = 2\n"
    "22!AQ8 = 1\n22!BB8 = \"S1\"\n22!BC8 = \"P1\"\n22!CI8 = \"10\"\n"
    "22!AQ9 = 2\n22!BB9 = 3\n22!BC9 = \"P2\"\n22!CI9 = \"20\"\n22!CJ9 = 12\n22!CM9 = \"14 \"\n"
    "22!CO9 = 0.2\n22!CQ9 = 0.016\n22!CN9 = 0.25\n22!CP9 = 0.012\n22!AM9 = 2\n"
    "22!AQ10 = 1\n22!BB10 = \"S2\"\n22!BC10 = \"P1\"\n22!CI10 = \"11\"\n"
    "22!AQ11 = 2\n22!BB11 = \"ST4\"\n22!BC11 = \"P2\"\n22!CL11 = 0.15\n"
    "22!CO11 = 0.014\n22!CN11 = \"0.3\"\n22!CP11 = #N/A\n";

// BB4 = 4 has rows 8 to 11 scanned and AQ7 = 2 keeps rows 9 and 11, which land in grid rows 1 and
// 2. CO and CN are shown times 100, CQ and CP times 1000: 0.2 becomes 20, 0.016 becomes 16, and
// the text "0.3" in CN11 becomes 30.
TEST_F(WallGridTest, TheWallsRowsFillTheGridInRowOrderEachCellInItsPlace) {
  useWorkbook(kInterleaved);
  fillGrid();
  selectOption("Option1");
  load();
  EXPECT_EQ(text("frmwall.Label1"), "Wall- 2");
  EXPECT_EQ(gridColumn("bb"), padded({"3", "ST4"}));
  EXPECT_EQ(gridColumn("bc"), padded({"P2", "P2"}));
  EXPECT_EQ(gridColumn("ci"), padded({"20", ""}));
  EXPECT_EQ(gridColumn("cj"), padded({"12", ""}));
  EXPECT_EQ(gridColumn("cl"), padded({"", "0.15"}));
  EXPECT_EQ(gridColumn("cm"), padded({"14 ", ""}));
  // Applied values are multiplied, an empty cell shows 0, an error value its code.
  EXPECT_EQ(gridColumn("co"), padded({"20", "1.4"}));
  EXPECT_EQ(gridColumn("cq"), padded({"16", "0"}));
  EXPECT_EQ(gridColumn("cn"), padded({"25", "30"}));
  EXPECT_EQ(gridColumn("cp"), padded({"12", "#N/A"}));
  // Row 11 has no placement code: an empty one is "AXE".
  EXPECT_EQ(placement(), "AXE");
  // Loading leaves AR9 of a shown row empty; the drive test finds 1 there after Command3.
  EXPECT_EQ(wallCell("ar9"), platform::CellValue());
}

TEST_F(WallGridTest, OnlyTheFirstTenRowsAreShownButEveryRowChoosesThePlacement) {
  // Rows 8 to 19 give wall 1 twelve rows and rows 20 to 23 give wall 2 four, which makes the 16 of
  // BB4.
  std::string cells = "22!BB4 = 16\n22!AQ7 = 1\n";
  for (int row = 8; row <= 19; ++row) {
    const std::string r = std::to_string(row);
    cells += "22!AQ" + r + " = 1\n22!BB" + r + " = \"S" + std::to_string(row - 7) + "\"\n";
    // Of wall 1, just row 19 has code 1. It is the twelfth row and is not shown, so TOP instead of
    // BOT tells that the scan goes on past the tenth.
    cells += "22!AM" + r + (row == 19 ? " = 1\n" : " = 2\n");
  }
  for (int row = 20; row <= 23; ++row)
    cells += "22!AQ" + std::to_string(row) + " = 2\n22!AM" + std::to_string(row) + " = 5\n" +
             "22!BB" + std::to_string(row) + " = \"T" + std::to_string(row - 19) + "\"\n";
  useWorkbook(cells);
  load();
  EXPECT_EQ(gridColumn("bb"),
            (Column{"S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9", "S10"}));
  EXPECT_EQ(placement(), "TOP");

  // A wall of four rows after a wall of ten: rows 5 to 10 are emptied; its codes are not
  // placement codes, so the option stays.
  putCell(wallSheet(), "aq7", platform::CellValue::number(2));
  load();
  EXPECT_EQ(gridColumn("bb"), padded({"T1", "T2", "T3", "T4"}));
  // Rows of the wall with an empty applied value show 0, whereas grid rows the wall does not reach
  // stay empty.
  EXPECT_EQ(gridColumn("co"), padded({"0", "0", "0", "0"}));
  EXPECT_EQ(placement(), "TOP");
}

// The rows are read in order and the last recognised code wins: 1 gives TOP, 2 gives BOT even as a
// text, an empty cell gives AXE, and 5 or -1 changes nothing. With codes 1 and 5, row 8 sets TOP
// and row 9 leaves it.
TEST_F(WallGridTest, PlacementCodesOfTheWallsRows) {
  struct Case {
    std::vector<std::string> codes;
    const char* before;
    std::string after;
  };
  const Case cases[] = {
      {{""}, "Option3", "AXE"},       {{"5"}, "Option1", "TOP"},
      {{"\"2\""}, "Option1", "BOT"},  {{"1", "5"}, "Option3", "TOP"},
      {{"0", "1"}, "Option3", "TOP"}, {{"2", "-1"}, "Option2", "BOT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codes.front() + " ... " + c.after);
    std::string cells = "22!BB4 = " + std::to_string(c.codes.size()) + "\n22!AQ7 = 1\n";
    for (std::size_t i = 0; i < c.codes.size(); ++i) {
      cells += "22!AQ" + std::to_string(8 + i) + " = 1\n";
      // An empty code writes no line at all, which leaves the AM cell empty.
      if (!c.codes[i].empty()) cells += "22!AM" + std::to_string(8 + i) + " = " + c.codes[i] + "\n";
    }
    useWorkbook(cells);
    selectOption(c.before);
    load();
    EXPECT_EQ(placement(), c.after);
  }
}

// In the second and third case row 8 does belong to wall 7 and has code 2. A filled row or BOT
// would therefore show that a zero or empty BB4 was not taken as "no rows".
TEST_F(WallGridTest, AWallWithoutRowsEmptiesTheGridAndKeepsTheOption) {
  const std::string cases[] = {
      "22!BB4 = 4\n22!AQ7 = 7\n22!AQ8 = 1\n22!BB8 = \"S1\"\n22!AM8 = 2\n",  // no row of wall 7
      "22!BB4 = 0\n22!AQ7 = 7\n22!AQ8 = 7\n22!BB8 = \"S1\"\n22!AM8 = 2\n",  // no row scanned
      "22!AQ7 = 7\n22!AQ8 = 7\n22!BB8 = \"S1\"\n22!AM8 = 2\n",              // row count empty
  };
  for (const std::string& cells : cases) {
    SCOPED_TRACE(cells);
    useWorkbook(cells);
    fillGrid();
    selectOption("Option1");
    load();
    EXPECT_EQ(text("frmwall.Label1"), "Wall- 7");
    for (const char* column : {"bb", "bc", "ci", "cj", "cl", "cm", "co", "cq", "cn", "cp"})
      EXPECT_EQ(gridColumn(column), kEmpty) << column;
    EXPECT_EQ(placement(), "TOP");
  }
}

// With AQ7 empty, an AQ that is empty (row 9) or 0 (row 10) matches, and row 8 with its 1 does
// not.
TEST_F(WallGridTest, AnEmptyCurrentWallShowsTheRowsWithoutAWallNumber) {
  useWorkbook(
      "22!BB4 = 3\n22!AQ8 = 1\n22!BB8 = \"S1\"\n22!BB9 = \"S2\"\n22!AQ10 = 0\n"
      "22!BB10 = \"S3\"\n");
  load();
  EXPECT_EQ(text("frmwall.Label1"), "Wall- ");
  EXPECT_EQ(gridColumn("bb"), padded({"S2", "S3"}));
}

TEST_F(WallGridTest, AnAppliedValueThatIsNoNumberStopsTheLoadingWithWhatWasShown) {
  useWorkbook("22!BB4 = 2\n22!AQ7 = 1\n22!AQ8 = 1\n22!BB8 = \"S1\"\n22!CO8 = \"n/a\"\n");
  fillGrid();
  try {
    load();
    FAIL() << "a text that is no number was multiplied";
  } catch (const platform::Failure& failure) {
    EXPECT_STREQ(failure.what(), "Worksheet 22, cell CO8: the text \"n/a\" is not a number");
  }
  EXPECT_EQ(text("frmwall.Label1"), "Wall- 1");
  EXPECT_EQ(text("frmwall.Label2"), "S1");
  // Label3 held "old" before the load. It is empty although the load stopped in grid row 1, so the
  // grid is cleared before the first row is filled.
  EXPECT_EQ(text("frmwall.Label3"), "");
}

TEST_F(WallGridTest, GridControlsStandInTheirRowsAndColumns) {
  struct Place {
    const char* name;
    ui::Rect place;
  };
  // Rows are 480 apart, with 240 more after the fifth: Label6 is at 2640 + 4 * 480 = 4560, Label7
  // at 5280. Numbers do not run downwards in every column: Label21, Text20, Text30 and Text40 are
  // in the first row, and Label12, Text11, Text21 and Text31 in the last.
  const Place places[] = {
      {"Label2", {480, 2640, 855, 255}},    {"Label21", {1560, 2640, 615, 255}},
      {"Text1", {2520, 2520, 855, 375}},    {"Text20", {3840, 2520, 855, 375}},
      {"Text30", {5400, 2520, 855, 375}},   {"Text40", {6720, 2520, 855, 375}},
      {"Label22", {9000, 2520, 615, 255}},  {"Label32", {10320, 2520, 615, 255}},
      {"Label42", {11880, 2520, 615, 255}}, {"Label52", {13440, 2520, 615, 255}},
      {"Label6", {480, 4560, 855, 255}},    {"Text26", {5400, 4440, 855, 375}},
      {"Label7", {480, 5280, 855, 255}},    {"Label47", {11880, 5160, 615, 255}},
      {"Label11", {480, 7200, 855, 255}},   {"Label12", {1560, 7200, 615, 255}},
      {"Text10", {2520, 7080, 855, 375}},   {"Text11", {3840, 7080, 855, 375}},
      {"Text21", {5400, 7080, 855, 375}},   {"Text31", {6720, 7080, 855, 375}},
      {"Label61", {13440, 7080, 615, 255}}, {"Check3", {5400, 2160, 1095, 195}},
  };
  for (const Place& p : places) {
    const ui::Rect& at = ui::window("frmwall").control(p.name).design().place;
    EXPECT_EQ((std::vector<int>{at.left, at.top, at.width, at.height}),
              (std::vector<int>{p.place.left, p.place.top, p.place.width, p.place.height}))
        << p.name;
  }
  EXPECT_EQ(ui::window("frmwall").control("Label31").design().align, ui::Align::Centre);
  EXPECT_EQ(ui::window("frmwall").control("Label12").design().align, ui::Align::Left);
}

TEST_F(WallGridTest, KeyboardStartsInTheFirstBoxAndVisitsTheButtonsBetweenTheBoxes) {
  ui::Window& window = ui::window("frmwall");
  std::map<const QWidget*, std::string> names;
  for (const auto& control : window.controls())
    names[control->widget()] = std::string(control->name());
  window.show();
  QApplication::processEvents();
  ASSERT_EQ(window.widget().focusWidget(), ui::control("frmwall.Text1").widget());

  std::vector<std::string> order;
  QWidget* w = window.widget().focusWidget();
  // The focus chain is a ring that also holds widgets without a name here, so those are skipped.
  // The walk ends at 51 names, the 40 boxes and 11 buttons; the limit of 1000 steps ends it if
  // some are missing.
  for (int step = 0; step < 1000 && order.size() < 51; ++step, w = w->nextInFocusChain())
    if ((w->focusPolicy() & Qt::TabFocus) && names.contains(w)) order.push_back(names[w]);
  std::vector<std::string> expected{"Text1", "Command1"};
  for (int n = 2; n <= 40; ++n) expected.push_back("Text" + std::to_string(n));
  for (const char* name : {"Command2", "Check1", "Check2", "Check3", "Check4", "Command3",
                           "Command4", "Option1", "Option2", "Option3"})
    expected.push_back(name);
  EXPECT_EQ(order, expected);
}

}  // namespace
