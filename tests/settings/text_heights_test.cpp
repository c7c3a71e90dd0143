/*
 * Checks Form13, opened by Command7 of Form2, which edits parameters, text heights and tie options
 * on worksheet 14. Opening copies cells into boxes, multiplying heights by 100; Command1 divides
 * them by 100 again and writes, Command2 closes without writing, and Command3 fills in default
 * heights. The window stays loaded between openings, so ticks from an earlier opening can matter,
 * and tests that need a new start unload it first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "tests/settings/dialog_fixture.h"

// The "more" dialog: hooked-bar parameters kept as the numbers typed, text heights typed in
// centimetres and stored in metres, and the beam tie options.
namespace dialogtest {
namespace {

namespace ui = platform::ui;
using Strings = std::vector<std::string>;

constexpr int kSettings = 14;

class TextHeights : public DialogTest {
 protected:
  // Returns the names of the controls that are set, in the order listed here, so the expected
  // lists must follow the same order.
  Strings checked() {
    return setAmong("Form13", {"Option1", "Option2", "Check1", "Check2", "Check3"});
  }
  // `cells` over parameters and heights that "ok" takes, as the sample building's.
  void installSaveable(const std::string& cells) {
    // N18, N19 and N20 are left out of the base cells, so a test states its own option and
    // rounding values or gets them empty.
    installOver(
        {"14!S24 = 0.8",  "14!S25 = 0.7",  "14!S26 = 1",    "14!S27 = 1",    "14!S28 = 25",
         "14!S29 = 0.65", "14!S30 = 400",  "14!S31 = 0.85", "14!D29 = 0.15", "14!D30 = 0.11",
         "14!D31 = 0.11", "14!D32 = 0.11", "14!D33 = 0.11", "14!D34 = 0.13", "14!D35 = 0.13",
         "14!N29 = 0.25", "14!N30 = 0.21", "14!N31 = 0.25", "14!N32 = 0.35", "14!N33 = 0.21"},
        cells);
  }
};

// Parameters are copied unchanged, so "k2" appears as it is and an empty cell gives an empty box.
// Heights are converted: 0.15 gives 15, the text "0.13" gives 13, 0.007 gives 0.7, and an empty
// cell gives "0". The first two boxes are crossed: Text1 shows S25 and Text2 shows S24.
TEST_F(TextHeights, OpeningShowsParametersAsTheyStandAndHeightsInCentimetres) {
  install(R"(14!S25 = 0.85
14!S24 = "k2"
14!S28 = 250
14!D29 = 0.15
14!D35 = "0.13"
14!N29 = 0.25
14!N33 = 0.007
)");
  click("Form2.Command7");
  EXPECT_TRUE(ui::window("Form13").visible());
  struct Box {
    const char* name;
    const char* text;
  };
  const Box boxes[] = {{"Text1", "0.85"}, {"Text2", "k2"},  {"Text3", ""},
                       {"Text8", "250"},  {"Text9", "15"},  {"Text10", "0"},
                       {"Text15", "13"},  {"Text16", "25"}, {"Text20", "0.7"}};
  for (const Box& box : boxes)
    EXPECT_EQ(textOf(std::string("Form13.") + box.name), box.text) << box.name;
  for (const char* box : {"Form13.Check1", "Form13.Check2", "Form13.Check3"})
    EXPECT_FALSE(enabledOf(box)) << box;
}

// N18 sets Option1 for 1 and Option2 for 0 or empty. The rounding boxes depend on N19 and N20
// together: 1 with 1 gives Check1, 1 with an empty N20 gives Check2, and both empty give Check3.
// Values outside these, such as 2 or "avg", tick nothing.
TEST_F(TextHeights, TheOptionsAndRoundingBoxesFollowTheirCells) {
  struct Case {
    const char* cells;
    Strings expected;
  };
  const Case cases[] = {
      {"", {"Option2", "Check3"}},
      {"14!N18 = 1\n14!N19 = 1\n14!N20 = 1", {"Option1", "Check1"}},
      {"14!N18 = 0\n14!N19 = 1", {"Option2", "Check2"}},
      {"14!N18 = 2\n14!N19 = 2", {}},
      {"14!N18 = \"avg\"\n14!N19 = 1\n14!N20 = 3", {}},
  };
  for (const Case& c : cases) {
    // A loaded window keeps its old ticks when the cells match no box, which would spoil the cases
    // that expect an empty list.
    if (ui::isLoaded("Form13")) ui::window("Form13").unload();
    install(c.cells);
    click("Form2.Command7");
    EXPECT_EQ(checked(), c.expected) << c.cells;
  }
}

// Typed heights are divided by 100, so 12.5 becomes 0.125 and 30 becomes 0.3. D31 is not typed
// over and must survive the trip from 0.11 to 11 and back. The blank before 0.9 is dropped.
TEST_F(TextHeights, OkStoresHeightsInMetresAndParametersAsTheirNumbers) {
  installSaveable("14!N19 = 1\n14!N20 = 1\n14!S27 = 1");
  click("Form2.Command7");
  type("Form13.Text1", "0.75");
  type("Form13.Text4", " 0.9");
  type("Form13.Text9", "15");
  type("Form13.Text10", "12.5");
  type("Form13.Text20", "30");
  click("Form13.Option1");
  click("Form13.Command1");
  EXPECT_FALSE(ui::window("Form13").visible());
  expectCells({{kSettings, "S25", num(0.75)},
               {kSettings, "S24", num(0.8)},
               {kSettings, "S27", num(0.9)},
               {kSettings, "D29", num(0.15)},
               {kSettings, "D30", num(0.125)},
               {kSettings, "D31", num(0.11)},
               {kSettings, "N33", num(0.3)},
               {kSettings, "N18", num(1)},
               {kSettings, "N19", num(1)},
               {kSettings, "N20", num(1)}});
}

// Saving without touching the rounding boxes must not replace unusual values: the pair 2 and 1
// stays as it is, and so does the 5 in N20. An empty cell of the pair becomes 0.
TEST_F(TextHeights, OkWritesTheRoundingModeThatTheOpeningShowed) {
  struct Case {
    const char* cells;
    CellValue n19, n20;
  };
  const Case cases[] = {
      {"14!N19 = 1", num(1), num(0)},
      {"14!N20 = 5", num(0), num(5)},
      {"14!N19 = 2\n14!N20 = 1", num(2), num(1)},
  };
  for (const Case& c : cases) {
    if (ui::isLoaded("Form13")) ui::window("Form13").unload();
    installSaveable(c.cells);
    click("Form2.Command7");
    click("Form13.Command1");
    EXPECT_EQ(at(kSettings, "N19"), c.n19) << c.cells;
    EXPECT_EQ(at(kSettings, "N20"), c.n20) << c.cells;
  }
}

TEST_F(TextHeights, ALaterOpeningKeepsOrChangesTheRoundingBoxes) {
  installSaveable("14!N19 = 1\n14!N20 = 1");
  click("Form2.Command7");
  click("Form13.Command2");
  // With N20 at 1, an N19 of 2 matches no rounding box, so Check1 stays ticked from the first
  // opening. "ok" then writes that tick and turns the 2 into 1, whereas a newly loaded window
  // would have kept the 2.
  put(kSettings, "N19", num(2));
  click("Form2.Command7");
  EXPECT_EQ(checked(), (Strings{"Option2", "Check1"}));
  click("Form13.Command1");
  EXPECT_EQ(at(kSettings, "N19"), num(1));

  // Now N19 matches a box again, so the reopening moves the tick to Check3.
  put(kSettings, "N19", num(0));
  click("Form2.Command7");
  EXPECT_EQ(checked(), (Strings{"Option2", "Check3"}));
}

// Only Text9 to Text20 change. The parameter 3 and Option1 stay as loaded, and D29 keeps 0.2 both
// after the defaults and after the dialog is closed with Command2.
TEST_F(TextHeights, DefultFillsOnlyTheHeightsAndWritesNothing) {
  install("14!D29 = 0.2\n14!S25 = 3\n14!N18 = 1");
  click("Form2.Command7");
  click("Form13.Command3");
  Strings heights;
  for (int i = 9; i <= 20; ++i) heights.push_back(textOf("Form13.Text" + std::to_string(i)));
  EXPECT_EQ(heights,
            (Strings{"15", "11", "11", "11", "11", "13", "13", "25", "21", "25", "35", "21"}));
  EXPECT_EQ(textOf("Form13.Text1"), "3");
  EXPECT_EQ(checked(), (Strings{"Option1", "Check3"}));
  EXPECT_EQ(at(kSettings, "D29"), num(0.2));
  click("Form13.Command2");
  EXPECT_EQ(at(kSettings, "D29"), num(0.2));
}

// Every box is taken before the first cell is written: one that holds no number leaves every
// cell as it was.
TEST_F(TextHeights, AHeightThatIsNoNumberStopsOkBeforeAnyCell) {
  install("14!D32 = 0.11\n14!N18 = 1");
  click("Form2.Command7");
  type("Form13.Text2", "40");
  type("Form13.Text11", "9");
  // Text11, which belongs to D31, holds a usable 9, but the empty Text12 after it must keep that 9
  // from being written.
  type("Form13.Text12", "");
  click("Form13.Option2");
  click("Form13.Command1");
  // Refused input is reported as a message; the failures list stays empty, unlike when a cell
  // cannot be loaded.
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_TRUE(ui::window("Form13").visible());
  expectCells({{kSettings, "S24", CellValue()},
               {kSettings, "D31", CellValue()},
               {kSettings, "D32", num(0.11)},
               {kSettings, "D33", CellValue()},
               {kSettings, "N18", num(1)}});
}

// The boxes are filled in order, so those before D31 have their values while Text12 is still empty
// despite the 0.2 in D32. The options and the disabling of the rounding boxes come later in the
// opening and are not reached, which is why nothing is checked and Check1 is still enabled.
TEST_F(TextHeights, AHeightCellThatIsNoNumberStopsTheOpeningAtItsBox) {
  install("14!S25 = 1\n14!D30 = 0.1\n14!D31 = \"high\"\n14!D32 = 0.2\n14!N18 = 1");
  click("Form2.Command7");
  EXPECT_EQ(failures.size(), 1u);
  EXPECT_FALSE(ui::window("Form13").visible());
  EXPECT_EQ(textOf("Form13.Text1"), "1");
  EXPECT_EQ(textOf("Form13.Text10"), "10");
  EXPECT_EQ(textOf("Form13.Text12"), "");
  EXPECT_EQ(checked(), Strings{});
  EXPECT_TRUE(enabledOf("Form13.Check1"));
}

}  // namespace
}  // namespace dialogtest
