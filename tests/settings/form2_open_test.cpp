/*
 * Checks what opening Form2 takes from worksheets 13 and 14 for empty, ordinary, unexpected and
 * unreadable cells, and what is left when the window is opened again. A test installs its workbook
 * before openForm2, because each opening reads the cells afresh. Leaving with Command4 hides the
 * window, so choices that are not loaded from cells outlast it. The close box discards the window,
 * and the next access starts from its design.
 */
#include <gtest/gtest.h>

#include "tests/settings/form2_fixture.h"

namespace {

using Form2OpenTest = SettingsTest;

// The boxes that show an empty cell as empty text. Text6 and Text8 are converted from numbers and
// show "0" instead, and Text1 opens with 45 whatever the cells hold, so these three are checked
// apart.
const char* const kLoadedBoxes[] = {"Text3",  "Text9",  "Text10", "Text4",  "Text5",
                                    "Text15", "Text11", "Text12", "Text13", "Text7",
                                    "Text16", "Text2",  "Text14"};

TEST_F(Form2OpenTest, EmptySettingsCellsOpenWithEmptyBoxesAndTheZeroChoices) {
  useWorkbook("13!AP15 = \"v9\"\n");
  openForm2();
  EXPECT_TRUE(shown("Form2"));
  for (const char* box : kLoadedBoxes) EXPECT_EQ(text(std::string("Form2.") + box), "") << box;
  EXPECT_EQ(text("Form2.Text6"), "0");
  EXPECT_EQ(text("Form2.Text8"), "0");
  // An empty S22, S20 or H13 counts as 0, and these are the boxes that stand for 0.
  for (const char* box : {"Form2.Check2", "Form2.Check3", "Form2.Check6"}) EXPECT_EQ(value(box), 1);
  for (const char* box :
       {"Form2.Check1", "Form2.Check4", "Form2.Check5", "Form2.Check7", "Form2.Check8"})
    EXPECT_EQ(value(box), 0) << box;
  EXPECT_TRUE(control("Form2.Check7").enabled());
  EXPECT_EQ(text("Form2.Text1"), "45");
  EXPECT_FALSE(control("Form2.Text1").enabled());
  for (const char* option : {"Option1", "Option2", "Option3", "Option4", "Option5", "Option6"})
    EXPECT_EQ(value(std::string("Form2.") + option), 0) << option;
  EXPECT_TRUE(messages.empty());
}

TEST_F(Form2OpenTest, CellsFillTheirBoxesAsTextsAndFractionsComeBackInTypedUnits) {
  useWorkbook(
      "14!D13 = 10\n14!D14 = 60\n14!D15 = \"45\"\n14!N12 = 20\n14!N13 = 10\n"
      "14!N14 = 4.5\n14!N15 = 0.57\n14!H11 = 50\n14!S21 = \"0.3\"\n14!N16 = 40\n"
      "14!N17 = 1.5\n14!I18 = 7.5\n14!D16 = 12\n13!AU15 = \"75\"\n13!BE14 = 70\n"
      "14!S22 = 1\n14!S20 = 1\n14!H13 = 1\n13!AT17 = 1\n13!AX17 = 1\n");
  openForm2();
  // N14 is shown times 10 and N15 times 100, so 4.5 becomes 45 and 0.57 becomes 57. In binary
  // floating point 0.57 * 100 falls just short of 57, so the text has to be rounded to come out
  // clean. Cells that hold text, such as D15, fill their boxes unchanged.
  const std::pair<const char*, const char*> expected[] = {
      {"Text3", "10"},   {"Text9", "60"},  {"Text10", "45"}, {"Text4", "20"},   {"Text5", "10"},
      {"Text6", "45"},   {"Text8", "57"},  {"Text15", "50"}, {"Text11", "0.3"}, {"Text12", "40"},
      {"Text13", "1.5"}, {"Text7", "7.5"}, {"Text14", "12"}, {"Text16", "75"},  {"Text2", "70"}};
  for (const auto& [box, shownText] : expected)
    EXPECT_EQ(text(std::string("Form2.") + box), shownText) << box;
  EXPECT_EQ(value("Form2.Check1"), 1);
  EXPECT_EQ(value("Form2.Check2"), 0);
  EXPECT_EQ(value("Form2.Check4"), 1);
  EXPECT_EQ(value("Form2.Check3"), 0);
  EXPECT_EQ(value("Form2.Check5"), 1);
  EXPECT_EQ(value("Form2.Check6"), 0);
  EXPECT_EQ(value("Form2.Check8"), 1);
  // Typed spacings leave no rounding to choose, yet the stored rounding still ticks it.
  EXPECT_EQ(value("Form2.Check7"), 1);
  EXPECT_FALSE(control("Form2.Check7").enabled());
}

TEST_F(Form2OpenTest, OtherValuesInChoiceCellsLeaveTheBoxesAsTheyWere) {
  // None of these values is 0 or 1. In a choice cell even #N/A is passed over without a message,
  // whereas in N14 it ends the opening, as the last test shows.
  useWorkbook("14!S22 = 2\n14!S20 = \"yes\"\n14!H13 = #N/A\n13!AT17 = 5\n13!AX17 = 0.5\n");
  openForm2();
  for (const char* box : {"Form2.Check1", "Form2.Check2", "Form2.Check3", "Form2.Check4",
                          "Form2.Check5", "Form2.Check6", "Form2.Check7", "Form2.Check8"})
    EXPECT_EQ(value(box), 0) << box;
  EXPECT_TRUE(messages.empty());

  // Opened again over ticked boxes, the same cells keep them ticked.
  click("Form2.Check1");
  click("Form2.Check8");
  openForm2();
  EXPECT_EQ(value("Form2.Check1"), 1);
  EXPECT_EQ(value("Form2.Check8"), 1);
}

TEST_F(Form2OpenTest, ReopeningReplacesUnsavedEditsButKeepsTheUnstoredChoices) {
  useWorkbook("14!D13 = 10\n14!D19 = 0\n14!D18 = 2.5\n14!S12 = 1\n");
  openForm2();
  type("Form2.Text3", "12");
  click("Form2.Option4");
  type("Form2.Text1", "40");
  click("Form2.Option6");
  click("Form2.Command4");
  EXPECT_FALSE(shown("Form2"));

  openForm2();
  EXPECT_EQ(text("Form2.Text3"), "10");
  // D19 and D18 hold other values, yet opening again leaves Option4 and the 40 in Text1 alone:
  // they are not filled from cells, while Text3 is back at the 10 from D13.
  EXPECT_EQ(value("Form2.Option4"), 1);
  EXPECT_EQ(text("Form2.Text1"), "40");
  EXPECT_TRUE(control("Form2.Text1").enabled());
  EXPECT_EQ(value("Form2.Option6"), 1);
  EXPECT_TRUE(settingsUntouched());
}

TEST_F(Form2OpenTest, ClosedWithTheCloseBoxTheWindowStartsAgainFromItsDesign) {
  useWorkbook("14!D13 = 10\n");
  openForm2();
  click("Form2.Option5");
  platform::ui::window("Form2").closeBox();
  // The cross-section drawing reads the hook style without opening the window.
  EXPECT_EQ(value("Form2.Option5"), 0);
  EXPECT_EQ(value("Form2.Option6"), 0);
  EXPECT_FALSE(shown("Form2"));
  // Reading a control loads the window without filling it, so Text3 shows the 8 of its design and
  // not the 10 in D13.
  EXPECT_EQ(text("Form2.Text3"), "8");
}

// A window filled only in part is hidden again, so that it cannot be saved over the cells.
TEST_F(Form2OpenTest, AFailingCellEndsTheOpeningWithTheWindowHiddenAgain) {
  struct Case {
    const char* cells;
    const char* failure;
  };
  const Case cases[] = {
      {"sheets 13\n13!AP15 = \"v9\"\n", "The workbook has no worksheet 14"},
      {"14!D13 = 9\n14!N14 = #N/A\n", "Worksheet 14, cell N14: a cell holds the error value #N/A"},
      {"14!D13 = 9\n14!N15 = \"a quarter\"\n",
       "Worksheet 14, cell N15: the text \"a quarter\" is not a number"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.cells);
    messages.clear();
    useWorkbook(test.cells);
    // Drops the Form2 that an earlier case left partly filled. Form1 goes with it and is shown
    // again, because openForm2 clicks its menu item.
    platform::ui::unloadAll();
    platform::ui::window("Form1").show();
    openForm2();
    EXPECT_FALSE(shown("Form2"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], test.failure);
  }
  // The last case shows how far the filling got: Text3 has the 9 from D13 and Text6 the 0 of the
  // empty N14. The text in N15 then stopped it, so Text8 keeps its 25 and Check2, which the empty
  // S22 would have ticked, stays clear.
  EXPECT_EQ(text("Form2.Text3"), "9");
  EXPECT_EQ(text("Form2.Text6"), "0");
  EXPECT_EQ(text("Form2.Text8"), "25");
  EXPECT_EQ(value("Form2.Check2"), 0);
}

}  // namespace
