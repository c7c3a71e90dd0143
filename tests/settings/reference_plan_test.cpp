/*
 * Checks how the Form15 window fills, empties and relists column GO of worksheet 21. Command3 puts
 * the level in Text1 into the first free cell from GO2 to GO40, Command2 empties the column,
 * Command1 replaces it with the workbook's levels, and Command5 only hides the window. The tests
 * install cells, press a button and compare the column with the label, the messages and the
 * recorded failures.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "tests/settings/dialog_fixture.h"

// The reference plan window: levels typed by hand into column GO, or listed by the pass.
namespace dialogtest {
namespace {

namespace ui = platform::ui;
using Strings = std::vector<std::string>;

constexpr int kPlan = 21;

class ReferencePlan : public DialogTest {
 protected:
  // The base class is set up first, and Form15 is then shown because the tests act on an open
  // window.
  void SetUp() override {
    DialogTest::SetUp();
    ui::window("Form15").show();
  }
  void add(const std::string& level) {
    type("Form15.Text1", level);
    click("Form15.Command3");
  }
};

// Only an empty cell or an empty text is free. GO3 with 0 and GO4 with "x" are passed over, so the
// first 4.5 lands in GO5 and the second, a permitted duplicate, in GO7. GO1 lies above the list
// and keeps its 9.
TEST_F(ReferencePlan, AddFillsTheFirstFreeCellFromGO2) {
  install(R"(21!GO1 = 9
21!GO2 = 3.2
21!GO3 = 0
21!GO4 = "x"
21!GO5 = ""
21!GO6 = 7
)");
  add("4.5");
  add("4.5");
  add("");  // no level: refused, nothing taken
  expectCells({{kPlan, "GO1", num(9)},
               {kPlan, "GO3", num(0)},
               {kPlan, "GO5", num(4.5)},
               {kPlan, "GO6", num(7)},
               {kPlan, "GO7", num(4.5)},
               {kPlan, "GO8", CellValue()}});
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(textOf("Form15.Label1"), "4.5");
  EXPECT_EQ(textOf("Form15.Text1"), "");
  add("6");
  EXPECT_EQ(at(kPlan, "GO8"), num(6));
}

// GO2 to GO40 make 39 places. When none is free, the level still reaches the label, but GO41 is
// not used as an overflow.
TEST_F(ReferencePlan, AFullListTakesNothingAndSaysNothing) {
  std::string cells;
  for (int r = 2; r <= 40; ++r)
    cells += "21!GO" + std::to_string(r) + " = " + std::to_string(r) + "\n";
  install(cells);
  add("12");
  EXPECT_EQ(at(kPlan, "GO41"), CellValue());
  EXPECT_EQ(at(kPlan, "GO40"), num(40));
  EXPECT_EQ(textOf("Form15.Label1"), "12");
  EXPECT_EQ(messages.size(), 0u);
  EXPECT_EQ(failures, Strings{});
}

// GO50 is emptied too, although Add stops at GO40, while the neighbouring column GN is kept. The
// window stays open so that levels can be typed at once.
TEST_F(ReferencePlan, YesEmptiesTheWholeColumnForTheLevelsTyped) {
  install("21!GO1 = 1\n21!GO2 = 2\n21!GO50 = 3\n21!GN2 = 5");
  click("Form15.Command2");
  for (const char* cell : {"GO1", "GO2", "GO50"}) EXPECT_EQ(at(kPlan, cell), CellValue()) << cell;
  EXPECT_EQ(at(kPlan, "GN2"), num(5));
  EXPECT_TRUE(ui::window("Form15").visible());
  add("3");
  EXPECT_EQ(at(kPlan, "GO2"), num(3));
}

TEST_F(ReferencePlan, NoListsTheWorkbookLevelsBehindTheWaitWindow) {
  install("21!GP3 = 3\n21!GN2 = 3\n21!GN3 = 3\n21!GN4 = 6\n21!GO2 = \"typed\"\n21!GO3 = 8");
  // Drops the events from opening Form15, so the comparison below starts with the click.
  events.clear();
  click("Form15.Command1");
  expectCells({{kPlan, "GO2", num(3)}, {kPlan, "GO3", num(6)}});
  EXPECT_EQ(events, (Strings{"show Form14", "hide Form14", "hide Form15"}));
}

// An error value is neither free nor skipped: the search fails at GO3 and never reaches the empty
// GO4.
TEST_F(ReferencePlan, AnErrorValueInTheListStopsAdd) {
  install("21!GO2 = 1\n21!GO3 = #N/A");
  add("5");
  EXPECT_EQ(failures.size(), 1u);
  EXPECT_EQ(at(kPlan, "GO4"), CellValue());
  EXPECT_EQ(textOf("Form15.Label1"), "5");  // set while GO2 was examined
}

// The window is hidden, not unloaded, which is why its texts are still there when it is shown
// again.
TEST_F(ReferencePlan, OkHidesAndKeepsWhatWasTyped) {
  install("");
  add("2.8");
  click("Form15.Command5");
  EXPECT_FALSE(ui::window("Form15").visible());
  ui::window("Form15").show();
  EXPECT_EQ(textOf("Form15.Text1"), "2.8");
  EXPECT_EQ(textOf("Form15.Label1"), "2.8");
}

}  // namespace
}  // namespace dialogtest
