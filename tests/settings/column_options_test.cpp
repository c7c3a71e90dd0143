/*
 * Drives the window Form12 through its controls and compares worksheets 13 and 14 with what it
 * shows. A typical test installs cells, opens the window with Form2.Command6, clicks or types, and
 * then checks cells, control states, or the messages and events that the base fixture recorded.
 * The workbook has to be installed before the opening click, because opening reads the cells.
 * Cells put in after opening serve as markers: if they keep their values through Command1, the
 * save left them alone. Some tests show Form12 directly instead, to get its controls without any
 * loading.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "tests/settings/dialog_fixture.h"

// The column drawing options dialog: what opening loads, what "ok" writes, the linked
// boxes and the warnings while typing.
namespace dialogtest {
namespace {

namespace ui = platform::ui;
using Strings = std::vector<std::string>;

// Worksheet positions for the cell helpers; the installed text names the same sheets as "14!" and
// "13!".
constexpr int kSettings = 14;
constexpr int kColumn = 13;

// Compared as whole strings, so a change of wording or spacing in the dialog has to be repeated
// here.
const std::string kShortLength = "kamtar az 30cm bar khalafe mabhase9 ast";
const std::string kFootingTooLow = "zekhamate pey javabgo nist";

class ColumnOptions : public DialogTest {
 protected:
  // The result follows this list and not the order of the clicks, so expected lists have to name
  // the boxes in this order. A box with value 2 is left out, since setAmong takes 1 alone.
  Strings ticked() {
    return setAmong("Form12", {"Check1", "Check2", "Check3", "Check4", "Check5", "Check6", "Check7",
                               "Check8", "Check9", "Check10", "Option8", "Option9"});
  }
  // Option8 leaves the first three of these fields enabled and Option9 the last two; with neither
  // selected all five come back.
  Strings enabledFoundationFields() {
    Strings fields;
    for (const char* name : {"Check2", "Check3", "Text2", "Text3", "Text4"})
      if (enabledOf(std::string("Form12.") + name)) fields.emplace_back(name);
    return fields;
  }
  // `cells` over the section gap and the length into the foundation that "ok" takes.
  void installSaveable(const std::string& cells) {
    // D23 fills Text1 and AY14 fills Text2, and Command1 refuses to save while they are empty. A
    // line in `cells` for the same address replaces the default, as "13!AY14 = 5" does further
    // down.
    installOver({"14!D23 = 1", "13!AY14 = 40"}, cells);
  }
};

// An empty cell loads like a 0: D24 ticks Check4, BA14 ticks Check2, BC15 with BE15 tick Check10,
// and AU14 selects Option8. The save then writes those zeros out.
TEST_F(ColumnOptions, EmptyCellsOpenWithTheFirstChoicesAndOkWritesThem) {
  install("");
  click("Form2.Command6");
  EXPECT_TRUE(ui::window("Form12").visible());
  EXPECT_EQ(ticked(), (Strings{"Check2", "Check4", "Check10", "Option8"}));
  EXPECT_EQ(enabledFoundationFields(), (Strings{"Check2", "Check3", "Text2"}));
  for (const char* box : {"Form12.Text1", "Form12.Text2", "Form12.Text3", "Form12.Text4"})
    EXPECT_EQ(textOf(box), "") << box;
  EXPECT_EQ(messages.size(), 0u);

  put(kColumn, "AW14", num(7));  // under Option8 these two stay as they are
  put(kColumn, "BC14", num(8));
  click("Form12.Command1");  // the gap and the length are needed
  EXPECT_TRUE(ui::window("Form12").visible());
  // Two boxes are empty but one message comes, and the window stays open for the entries. D22 is
  // still empty afterwards, so the refusal came before that cell was written.
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(at(kSettings, "D22"), CellValue());
  type("Form12.Text1", "0.5");
  type("Form12.Text2", "40");
  click("Form12.Command1");
  EXPECT_FALSE(ui::window("Form12").visible());
  // Check6 and Check7 are both clear here, which is stored as 0 in BA15 and in AZ17.
  expectCells({{kSettings, "D22", num(0)},
               {kSettings, "D24", num(0)},
               {kSettings, "D23", num(0.5)},
               {kColumn, "BA15", num(0)},
               {kColumn, "AZ17", num(0)},
               {kColumn, "BC15", num(0)},
               {kColumn, "BE15", num(0)},
               {kColumn, "AU14", num(0)},
               {kColumn, "AY14", num(40)},
               {kColumn, "BA14", num(0)},
               {kColumn, "AW14", num(7)},
               {kColumn, "BC14", num(8)}});
}

TEST_F(ColumnOptions, OpeningLoadsEveryCellAndWarnsBeforeTheWindowShows) {
  install(R"(14!D22 = 1
14!D23 = 0.3
14!D24 = 1
13!BA15 = 1
13!AZ17 = 1
13!BC15 = 1
13!BE15 = 0
13!AU14 = 1
13!AY14 = 20
13!BA14 = 1
13!AW14 = 20
13!BC14 = 3
)");
  click("Form2.Command6");
  // Both joint-zone rules set by hand: the later one wins.
  EXPECT_EQ(ticked(), (Strings{"Check1", "Check3", "Check5", "Check7", "Check9", "Option9"}));
  // AU14 = 1 selects Option9 and so disables Check2, Check3 and Text2. They are loaded all the
  // same: Check3 is ticked from BA14 and Text2 shows the 20 from AY14.
  EXPECT_EQ(enabledFoundationFields(), (Strings{"Text3", "Text4"}));
  EXPECT_EQ(textOf("Form12.Text1"), "0.3");
  EXPECT_EQ(textOf("Form12.Text2"), "20");
  EXPECT_EQ(textOf("Form12.Text3"), "20");
  EXPECT_EQ(textOf("Form12.Text4"), "3");
  // 20 cm into the foundation is short; 20 x 3 ties do not fit a footing of 50.
  EXPECT_EQ(events, (Strings{"show Form2", "message " + kShortLength, "message " + kFootingTooLow,
                             "show Form12"}));
}

TEST_F(ColumnOptions, OkUnderTheTableRuleWritesSpacingAndCountAsTyped) {
  // AU14 = 1 opens the window under Option9, where AW14 and BC14 are written from Text3 and Text4.
  // AY14 keeps its 40 although Text2 says 45.
  install("13!AU14 = 1\n13!AY14 = 40\n13!BA14 = 1\n14!D22 = 0");
  click("Form2.Command6");
  type("Form12.Text1", "0.25");
  type("Form12.Text3", "15");
  type("Form12.Text4", "3");
  type("Form12.Text2", "45");  // disabled, and not written under this rule
  // BC15 and BE15 were empty, so opening ticked Check10; this click moves the tick to Check8,
  // which is stored as 1 in both cells.
  click("Form12.Check8");
  click("Form12.Check1");
  click("Form12.Command1");
  expectCells({{kSettings, "D22", num(1)},
               {kSettings, "D23", num(0.25)},
               {kSettings, "D24", num(0)},
               {kColumn, "AU14", num(1)},
               {kColumn, "AW14", num(15)},
               {kColumn, "BC14", num(3)},
               {kColumn, "AY14", num(40)},
               {kColumn, "BA14", num(1)},
               {kColumn, "BC15", num(1)},
               {kColumn, "BE15", num(1)}});
}

// ticked() looks at all the groups at once, so the last case also shows that boxes of different
// groups leave each other alone.
TEST_F(ColumnOptions, TickingABoxClearsTheOthersOfItsGroup) {
  struct Case {
    Strings clicks;
    Strings expected;
  };
  const Case cases[] = {
      {{"Check8", "Check9"}, {"Check9"}},
      {{"Check9", "Check10"}, {"Check10"}},
      {{"Check10", "Check8"}, {"Check8"}},
      {{"Check8", "Check8"}, {}},  // clearing a box leaves the group with none
      {{"Check6", "Check7"}, {"Check7"}},
      {{"Check7", "Check6"}, {"Check6"}},
      {{"Check2", "Check3"}, {"Check3"}},
      {{"Check3", "Check2"}, {"Check2"}},
      {{"Check4", "Check5"}, {"Check5"}},
      {{"Check5", "Check4"}, {"Check4"}},
      {{"Check1", "Check4", "Check6", "Check8"}, {"Check1", "Check4", "Check6", "Check8"}},
  };
  for (const Case& c : cases) {
    // Unloading drops the ticks of the case before. Showing the window without its opener reads no
    // cells, so a case starts with nothing ticked and its clicks alone decide the result.
    ui::window("Form12").unload();
    ui::window("Form12").show();
    for (const std::string& box : c.clicks) click("Form12." + box);
    EXPECT_EQ(ticked(), c.expected) << testing::PrintToString(c.clicks);
  }
}

TEST_F(ColumnOptions, TheFoundationOptionsSwapWhichFieldsAreEnabled) {
  install("");
  // Shown directly, because Form2.Command6 would already select Option8 from the empty AU14.
  ui::window("Form12").show();
  EXPECT_EQ(enabledFoundationFields().size(), 5u);  // no option selected yet
  click("Form12.Option9");
  EXPECT_EQ(enabledFoundationFields(), (Strings{"Text3", "Text4"}));
  click("Form12.Option8");
  EXPECT_EQ(enabledFoundationFields(), (Strings{"Check2", "Check3", "Text2"}));
}

TEST_F(ColumnOptions, TheLengthWarningComesUpOncePerEntryBetweenTenAndThirty) {
  struct Case {
    Strings keystrokes;  // the box's text after each key
    int warnings;
  };
  // A warning is due from 10 up to but not including 30. Typing 100 passes through 10 and warns
  // once, 25 warns at its second key, 29.9 warns and 30 does not. Negative numbers and texts that
  // are no number stay silent.
  const Case cases[] = {
      {{"1", "10", "100"}, 1}, {{"2", "25"}, 1}, {{"5"}, 0},
      {{"3", "35"}, 0},        {{"29.9"}, 1},    {{"30"}, 0},
      {{"-", "-1", "-15"}, 0}, {{"x", "1x"}, 0}, {{"12", ""}, 1},
  };
  install("");
  for (const Case& c : cases) {
    messages.clear();
    // This comes after the messages are cleared, so a warning caused by the reset itself would be
    // counted; 0 lies below 10 and causes none.
    ui::control("Form12.Text2").setText("0");
    for (const std::string& text : c.keystrokes) type("Form12.Text2", text);
    EXPECT_EQ(messages.size(), static_cast<size_t>(c.warnings))
        << testing::PrintToString(c.keystrokes);
    for (const auto& message : messages) {
      EXPECT_EQ(message.text, kShortLength);
      EXPECT_EQ(message.buttons, ui::Buttons::Ok);
    }
  }
}

TEST_F(ColumnOptions, TheFootingWarningComparesSpacingTimesCountWithTheFootingHeight) {
  struct Case {
    std::string height, spacing, count;
    bool warns;
  };
  // The product has to exceed the height: 20 x 3 = 60 warns at 50, while 25 x 2 = 50 does not. If
  // one of the three boxes is empty there is nothing to compare and no warning.
  const Case cases[] = {
      {"50", "20", "2", false},  // 40
      {"50", "20", "3", true},   // 60
      {"50", "25", "2", false},  // equal
      {"70", "20", "3", false},  // the height as Form2 shows it now, saved or not
      {"50", "", "3", false},   {"", "20", "3", false}, {"50", "20", "", false},
  };
  install("");
  for (const Case& c : cases) {
    ui::control("Form2.Text9").setText(c.height);
    // The old count is emptied before the spacing is typed, and the messages are cleared after it,
    // so the check below sees what typing the count causes.
    ui::control("Form12.Text4").setText("");
    type("Form12.Text3", c.spacing);
    messages.clear();
    type("Form12.Text4", c.count);
    EXPECT_EQ(messageTexts(), c.warns ? Strings{kFootingTooLow} : Strings{})
        << c.height << " " << c.spacing << " x " << c.count;
  }
  // A change of the spacing alone checks nothing.
  type("Form12.Text4", "3");
  // The last case left a height of 50 and a spacing of 20, so the 3 just typed is over the limit
  // and its message is dropped here. With 40 x 3 = 120 the product is still too high, yet typing
  // the spacing stays silent.
  messages.clear();
  type("Form12.Text3", "40");
  EXPECT_EQ(messages.size(), 0u);
}

// Holds for BC15 with BE15 and for BA14. The groups behind D24 and behind BA15 with AZ17 are
// written even when no box is ticked.
TEST_F(ColumnOptions, GroupsWithNoBoxTickedLeaveTheirCellsAlone) {
  installSaveable("13!BC15 = 1\n13!BE15 = 1\n13!BA14 = 1\n13!AU14 = 0\n14!D24 = 0");
  click("Form2.Command6");
  click("Form12.Check8");  // clears it
  click("Form12.Check3");
  click("Form12.Check4");
  // Values that no box stands for, put in after loading: a save that wrote a 0 or 1 to these cells
  // would replace them.
  put(kColumn, "BC15", num(5));
  put(kColumn, "BE15", num(6));
  put(kColumn, "BA14", num(7));
  click("Form12.Command1");
  expectCells({{kColumn, "BC15", num(5)},
               {kColumn, "BE15", num(6)},
               {kColumn, "BA14", num(7)},
               {kSettings, "D24", num(1)}});  // neither corner model ticked
  // The save stored 1 in D24, so opening again ticks Check5 although it was never clicked.
  click("Form2.Command6");
  EXPECT_EQ(valueOf("Form12.Check5"), 1);
}

TEST_F(ColumnOptions, CellsThatMeetNoTestLeaveTheirControlsAsTheyWere) {
  // AU14 = 2 selects neither option, and 0 in BC15 with 1 in BE15 matches none of Check8, Check9
  // and Check10. The empty BA14 and D24 still tick Check2 and Check4.
  installSaveable(R"(13!AU14 = 2
13!BC15 = 0
13!BE15 = 1
14!D22 = "yes"
13!AY14 = 5
13!AW14 = 9
)");
  click("Form2.Command6");
  EXPECT_EQ(ticked(), (Strings{"Check2", "Check4"}));
  EXPECT_EQ(enabledFoundationFields().size(), 5u);
  EXPECT_EQ(textOf("Form12.Text2"), "5");  // filled whatever the mode
  click("Form12.Command1");
  // D22 is the one cell that changes: its text leaves Check1 clear, and a clear Check1 is saved as
  // 0.
  expectCells({{kColumn, "AU14", num(2)},
               {kColumn, "AY14", num(5)},
               {kColumn, "AW14", num(9)},
               {kColumn, "BC15", num(0)},
               {kColumn, "BE15", num(1)},
               {kSettings, "D22", num(0)}});
  EXPECT_EQ(failures, Strings{});
}

TEST_F(ColumnOptions, CancelAndTheCloseBoxWriteNothing) {
  install("13!AZ17 = 1");
  click("Form2.Command6");
  click("Form12.Check1");
  click("Form12.Command2");
  EXPECT_FALSE(ui::window("Form12").visible());
  EXPECT_EQ(valueOf("Form12.Check1"), 1);  // hidden, not discarded
  ui::window("Form12").closeBox();
  EXPECT_EQ(at(kSettings, "D22"), CellValue());
  EXPECT_FALSE(ui::isLoaded("Form12") && ui::window("Form12").visible());
  click("Form2.Command6");
  // Opening reads the cells again: D22 is still empty, so the unsaved tick is gone, while AZ17 = 1
  // ticks Check7.
  EXPECT_EQ(valueOf("Form12.Check1"), 0);
  EXPECT_EQ(valueOf("Form12.Check7"), 1);
}

TEST_F(ColumnOptions, AGreyedMarkBoxLeavesItsCell) {
  install("14!D22 = 1");
  click("Form2.Command6");
  ui::control("Form12.Check1").setValue(2);
  click("Form12.Command1");
  EXPECT_EQ(at(kSettings, "D22"), num(1));
}

TEST_F(ColumnOptions, AFailedOpeningOrSaveStopsAndIsReported) {
  // An error value in a cell that opening reads ends the opening before the window is shown.
  install("14!D23 = #N/A");
  click("Form2.Command6");
  EXPECT_EQ(failures.size(), 1u);
  EXPECT_FALSE(ui::window("Form12").visible());

  // Thirteen worksheets leave no position 14. The window is shown directly, since opening it the
  // usual way reads worksheet 14 too.
  install("sheets 13");
  ui::window("Form12").show();
  click("Form12.Command1");
  // The count includes the failure from the first half, because install does not clear the
  // recorded lists.
  EXPECT_EQ(failures.size(), 2u);
  EXPECT_TRUE(ui::window("Form12").visible());
}

}  // namespace
}  // namespace dialogtest
