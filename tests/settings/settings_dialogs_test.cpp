/*
 * Checks the smaller dialogs opened from Form2: how each loads its cells, when it becomes visible
 * and what its "ok" or cancel button writes to worksheet 14. A test installs a workbook, opens
 * Form2, clicks an opener and then works in the dialog by control name. Writes are followed
 * through touched(), so loading, filling in defaults and cancelling can be shown to change no
 * cell. The storey dialogs share one table of cases because they differ only in names, row and
 * defaults.
 */
#include <gmock/gmock.h>

#include "tests/settings/form2_fixture.h"

using platform::CellValue;
using ::testing::ElementsAre;

namespace {

class SettingsDialogsTest : public SettingsTest {
 protected:
  // The sink is set after the base class setup, and it records shows alone, so an expected list of
  // events need not mention hides.
  void SetUp() override {
    SettingsTest::SetUp();
    platform::ui::setEventSink([this](const platform::ui::WindowEvent& event) {
      if (event.type == platform::ui::WindowEvent::Type::Show)
        events.push_back("show " + event.window);
    });
  }
  std::vector<std::string> events;
};

// One storey dialog: its opener, its boxes top storey first and their cells.
struct StoreyCase {
  const char* opener;
  const char* window;
  // The index in this list, not the number in the box name, gives the cell: index 0 is column B
  // and index 9 is column K. Form3 therefore begins with Text2 and then Text1.
  std::vector<std::string> boxes;
  // Kept as text because it is joined to a column letter to form an address, as in "B" and "26".
  const char* row;
  std::vector<std::string> defaults;
};

const StoreyCase kStoreyDialogs[] = {
    {"Form2.Command1",
     "Form3",
     {"Text2", "Text1", "Text3", "Text4", "Text5", "Text6", "Text7", "Text8", "Text9", "Text10"},
     "26",
     {"100", "110", "120", "120", "120", "120", "120", "120", "120", "120"}},
    {"Form2.Command2",
     "Form4",
     {"Text11", "Text2", "Text3", "Text4", "Text5", "Text6", "Text7", "Text8", "Text9", "Text10"},
     "27",
     {"40", "40", "40", "40", "40", "40", "40", "40", "40", "40"}},
};

// Turns a list index into a column letter, so 0 gives "B" and 9 gives "K". It yields one letter
// only, which holds up to index 24, "Z".
std::string column(std::size_t row) {
  return std::string(1, char('B' + row));
}

// Column B holds a number, C is empty, and D to K hold the texts "13" to "20", since index 2 gives
// 2 + 11. After the save all ten are numbers, so a cell that held digits as text changes its type.
TEST_F(SettingsDialogsTest, StoreyDialogsLoadTheirRowsAndSaveThemAsTypedInRowOrder) {
  for (const StoreyCase& dialog : kStoreyDialogs) {
    SCOPED_TRACE(dialog.window);
    std::string cells = "14!B" + std::string(dialog.row) + " = 120\n";
    for (std::size_t row = 2; row < 10; ++row)
      cells += "14!" + column(row) + dialog.row + " = \"" + std::to_string(row + 11) + "\"\n";
    useWorkbook(cells);
    openForm2();
    click(dialog.opener);
    EXPECT_TRUE(shown(dialog.window));
    const std::string prefix = std::string(dialog.window) + ".";
    EXPECT_EQ(text(prefix + dialog.boxes[0]), "120");
    EXPECT_EQ(text(prefix + dialog.boxes[1]), "");  // an empty cell, not the designed text
    EXPECT_EQ(text(prefix + dialog.boxes[9]), "20");

    type(prefix + dialog.boxes[1], " 12.5 ");
    click(prefix + "Command1");
    EXPECT_FALSE(shown(dialog.window));
    EXPECT_TRUE(shown("Form2"));
    // A number typed is stored as that number, blanks around it or not.
    EXPECT_EQ(cell(14, "B" + std::string(dialog.row)), CellValue::number(120));
    EXPECT_EQ(cell(14, "C" + std::string(dialog.row)), CellValue::number(12.5));
    for (std::size_t row = 2; row < 10; ++row)
      EXPECT_EQ(cell(14, column(row) + dialog.row), CellValue::number(double(row + 11)));
    // The storey rows lie on worksheet 14; a save must not reach worksheet 13.
    EXPECT_TRUE(touched(13).empty());
  }
}

// Defaults exist only in the boxes until "ok" is pressed. Clicking the opener again reads the
// cells afresh, so the 7 in column B replaces the default and the empty cell in C clears its box.
TEST_F(SettingsDialogsTest, StoreyDefaultsFillTheBoxesWithoutWritingAndAReopeningShowsTheCells) {
  for (const StoreyCase& dialog : kStoreyDialogs) {
    SCOPED_TRACE(dialog.window);
    useWorkbook("14!B" + std::string(dialog.row) + " = 7\n");
    click("Form1.colbeam");
    click(dialog.opener);
    const std::string prefix = std::string(dialog.window) + ".";
    click(prefix + "Command2");
    for (std::size_t row = 0; row < 10; ++row)
      EXPECT_EQ(text(prefix + dialog.boxes[row]), dialog.defaults[row]) << row;
    EXPECT_TRUE(touched(14).empty());
    click(dialog.opener);
    EXPECT_EQ(text(prefix + dialog.boxes[0]), "7");
    EXPECT_EQ(text(prefix + dialog.boxes[1]), "");
  }
}

TEST_F(SettingsDialogsTest, StarterBarsShowBeforeTheyAreFilledAndSlabsOnlyOnceFilled) {
  // A worksheet that cannot be read shows what each window does before the fill.
  useWorkbook("sheets 13\n13!AP15 = \"v9\"\n");
  // Shown directly, without the fill that openForm2 would start, as worksheet 14 does not exist
  // here.
  platform::ui::window("Form2").show();
  click("Form2.Command1");
  click("Form2.Command2");
  // Form3 appears although its fill fails, and keeps its designed text "100". Form4 is missing
  // from the events because its fill fails before it is shown. Each failure gives one message.
  EXPECT_THAT(events, ElementsAre("show Form2", "show Form3"));
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_EQ(text("Form3.Text2"), "100");
}

// The two spacings are saved together or not at all: 12.5 is acceptable, but it waits until "abc"
// in the other box has been replaced.
TEST_F(SettingsDialogsTest, BeamStirrupSpacingsOpenWithByYourSelfAndSaveWhatIsTyped) {
  useWorkbook("14!S18 = 10\n");
  openForm2();
  click("Form2.Option2");
  EXPECT_TRUE(shown("Form5"));
  EXPECT_EQ(text("Form5.Text1"), "10");
  EXPECT_EQ(text("Form5.Text2"), "");

  type("Form5.Text1", "12.5");
  type("Form5.Text2", "abc");
  click("Form2.Option1");  // "by program" leaves the dialog and the cells alone
  EXPECT_TRUE(shown("Form5"));
  EXPECT_TRUE(touched(14).empty());

  // Does not reload the boxes: the message below quotes the "abc" typed earlier, and the 12.5 is
  // saved later without being typed again.
  click("Form2.Command4");
  click("Form5.Command1");  // a spacing that is no number is refused, nothing written
  EXPECT_TRUE(shown("Form5"));
  EXPECT_THAT(messages, ElementsAre("beam stirrup spacing at mid-span (cm): type a number from 5 "
                                    "to 30, not \"abc\"."));
  EXPECT_TRUE(touched(14).empty());
  type("Form5.Text2", "15");
  click("Form5.Command1");
  EXPECT_FALSE(shown("Form5"));
  EXPECT_EQ(cell(14, "S18"), CellValue::number(12.5));
  EXPECT_EQ(cell(14, "S19"), CellValue::number(15));
}

// N43 chooses the option: empty gives Option2, 1 gives Option1, and 2 gives neither. The boxes are
// disabled only with Option2, so the value 2 leaves them enabled, yet it is saved as 0 because
// Option1 is not set.
TEST_F(SettingsDialogsTest, XDirectionDialogFollowsItsDrawnCell) {
  struct Case {
    const char* n43;
    int option1, option2;
    bool boxesEnabled;
    double written;
  };
  const Case cases[] = {
      {"", 0, 1, false, 0},
      {"14!N43 = 1\n", 1, 0, true, 1},
      {"14!N43 = 2\n", 0, 0, true, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.n43);
    // Starts each case with unloaded windows, so an option set by the previous case cannot pass
    // for one set by N43.
    platform::ui::unloadAll();
    platform::ui::window("Form1").show();
    useWorkbook(std::string("14!N40 = 1.5\n14!N42 = \"t\"\n") + test.n43);
    openForm2();
    click("Form2.Command8");
    EXPECT_TRUE(shown("Form6"));
    EXPECT_EQ(text("Form6.Text1"), "1.5");
    EXPECT_EQ(text("Form6.Text2"), "");
    EXPECT_EQ(value("Form6.Option1"), test.option1);
    EXPECT_EQ(value("Form6.Option2"), test.option2);
    EXPECT_EQ(control("Form6.Text3").enabled(), test.boxesEnabled);

    // What the boxes load is saved as it stands while the plan is not drawn; a plan that is
    // drawn needs its distances and thickness.
    if (test.boxesEnabled) {
      type("Form6.Text2", "2");
      type("Form6.Text3", "0.3");
    }
    click("Form6.Command1");
    EXPECT_FALSE(shown("Form6"));
    EXPECT_EQ(cell(14, "N40"), CellValue::number(1.5));
    // With the plan not drawn, the empty N41 is saved as an empty text and the "t" of N42 stays a
    // text. With the boxes enabled, the numbers typed above are stored instead.
    EXPECT_EQ(cell(14, "N41"), test.boxesEnabled ? CellValue::number(2) : CellValue::text(""));
    EXPECT_EQ(cell(14, "N42"), test.boxesEnabled ? CellValue::number(0.3) : CellValue::text("t"));
    EXPECT_EQ(cell(14, "N43"), CellValue::number(test.written));
  }
}

// The 9 typed before the cancel is gone on reopening, where the cell's 4 is shown. The second 9 is
// typed before Option2 disables its box and is still written, beside a 0 in N43.
TEST_F(SettingsDialogsTest, XDirectionCancelWritesNothingAndDisabledBoxesAreStillSaved) {
  useWorkbook("14!N43 = 1\n14!N41 = 4\n");
  openForm2();
  click("Form2.Command8");
  type("Form6.Text2", "9");
  click("Form6.Command2");
  EXPECT_FALSE(shown("Form6"));
  EXPECT_TRUE(touched(14).empty());

  click("Form2.Command8");
  EXPECT_EQ(text("Form6.Text2"), "4");
  type("Form6.Text2", "9");
  click("Form6.Option2");
  EXPECT_FALSE(control("Form6.Text2").enabled());
  click("Form6.Command1");
  EXPECT_EQ(cell(14, "N41"), CellValue::number(9));
  EXPECT_EQ(cell(14, "N43"), CellValue::number(0));
}

TEST_F(SettingsDialogsTest, CodeCheckShowsOneCoverTableThatOkOrEnterDiscards) {
  useWorkbook("");
  // Setting a text through the control does not show the window, as the next line confirms.
  control("Form7.Text18").setText("3");  // the shear-wall command's scratch box
  EXPECT_FALSE(shown("Form7"));
  openForm2();
  click("Form2.Label12");
  // The second click finds the window already loaded. Had it built a new one, the "3" in Text18
  // would be lost.
  click("Form2.Label12");
  EXPECT_TRUE(shown("Form7"));
  EXPECT_EQ(text("Form7.Text18"), "3");
  EXPECT_EQ(platform::ui::window("Form7").caption(), "");

  // The default button unloads Form7 rather than hiding it, so the next opening starts with an
  // empty Text18.
  EXPECT_TRUE(platform::ui::window("Form7").pressDefault());
  EXPECT_FALSE(platform::ui::isLoaded("Form7"));
  click("Form2.Label12");
  EXPECT_TRUE(shown("Form7"));
  EXPECT_EQ(text("Form7.Text18"), "");
}

}  // namespace
