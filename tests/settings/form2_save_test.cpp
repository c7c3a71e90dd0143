/*
 * Checks what the "ok" button of Form2 (Command3) does with the texts in its boxes. A test opens
 * the window on known cells through openFresh, types or clicks, presses Command3 and then reads
 * the messages, the cells of worksheets 13 and 14 and which windows are shown. A refused save must
 * leave the cells untouched and Form2 open, while an accepted one hides Form2 and writes converted
 * numbers. The messages list is cleared once the window is open, so what it holds afterwards comes
 * from the test's own actions.
 */
#include <gmock/gmock.h>

#include "tests/settings/form2_fixture.h"
#include "tests/settings/form2_workbook.h"

using platform::CellValue;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// The message texts are compared whole, so their spelling and their leading and trailing blanks
// are part of what is expected.
const std::string kTieDiameter = "shomare khamoot ra eslah konid , vahed mm ast";
const std::string kColumnCover = " cover sotoon eslah shavad , vahed mm ast ";
const std::string kBeamCover = " cover tir eslah shavad , vahed mm ast ";
const std::string kColumnTies = " faseleye khamoot haye sotoon eslah shavad , vahed cm ast ";
// Follows kColumnTies when Text7 is too large: 20 gives both messages, while 3 gives kColumnTies
// alone.
const std::string kEdgeTies =
    " fasele ye khamoot haye kenari dar qab khameshi motevaset va vije nemitavanad as 15 cm "
    "bishtar bashad";
const std::string kMiddleTies =
    " fasele ye khamoot haye miyani dar qab khameshi motevaset va vije nemitavanad as 25 cm "
    "bishtar bashad";

// Gives the tests one way to start from boxes that pass the range tests, so that a message can be
// traced to the text that a test typed.
class Form2SaveTest : public SettingsTest {
 protected:
  // A first opening of the run on the designed cells plus `extra`.
  void openFresh(const std::string& extra = {}) {
    // Without this, texts typed in an earlier case would still stand in the loaded windows. Form1
    // goes too, so it is shown again before Form2 is opened.
    platform::ui::unloadAll();
    platform::ui::window("Form1").show();
    // The extra lines follow the designed cells; those passed in these tests name other addresses,
    // so no cell is set twice.
    useWorkbook(kDesignedCells + extra);
    openForm2();
    messages.clear();
  }
};

struct RangeCase {
  // Box and text pairs, typed in this order, which need not be the order in which the boxes are
  // tested.
  std::vector<std::pair<std::string, std::string>> typed;
  std::vector<std::string> messages;
  // Left empty, the focus is not checked for that case.
  std::string focused = {};  // the box that the engineer is sent to, where it can be
};

// Most values lie just outside a limit that BoundsThemselvesPass accepts: 7.9 and 16.1 surround
// the range 8 to 16 of Text3. The two cover boxes share their messages by direction: above 75
// gives kColumnCover and below 25 gives kBeamCover, for Text6 and Text1 alike.
TEST_F(Form2SaveTest, EachFailedRangeTestShowsItsMessagesAndNothingIsWritten) {
  const RangeCase cases[] = {
      {{{"Text3", "16.1"}}, {kTieDiameter}},
      {{{"Text3", "7.9"}},
       {"shomare khamoot ra check konid, vahed mm ast , tebghe mabhase 9 moghararate meli "
        "9-23-3-1-2-5 ghotre khamoot nabayad az 8 mm kamtar bashad "}},
      {{{"Text10", "201"}}, {"toole pas az kham ra eslah konid , vahed cm ast"}, "Text10"},
      {{{"Text10", "4.9"}},
       {"toole pas az kham ra eslah konid, vahed cm ast , aadad kamtar as 5cm nabashad"}},
      {{{"Text9", "200.5"}}, {"ertefaee pey ra  eslah konid , vahed cm ast"}},
      {{{"Text9", "29"}},
       {"ertefaee pey ra  eslah konid , vahed cm ast , aadad kamtar as 30cm nabashad"}},
      {{{"Text4", "33"}},
       {" qotre milgerd taqviyati eslah shavad , vahed mm ast( qotre kamtar az 32 bashad) "}},
      {{{"Text4", "5"}}, {"qotre milgerd taqviyati eslah shavad , vahed mm ast"}},
      {{{"Text5", "20"}}, {kTieDiameter}},
      {{{"Text5", "2"}}, {kTieDiameter}},
      {{{"Text6", "80"}}, {kColumnCover}},
      {{{"Text6", "20"}}, {kBeamCover}},
      {{{"Text1", "80"}}, {kColumnCover}},
      {{{"Text1", "20"}}, {kBeamCover}},
      {{{"Text7", "20"}}, {kColumnTies, kEdgeTies}, "Text7"},
      {{{"Text7", "3"}}, {kColumnTies}},
      {{{"Text14", "30"}}, {kColumnTies, kMiddleTies}},
      {{{"Text14", "4"}}, {kColumnTies}},
      {{{"Text8", "50.5"}},
       {" toole ezafe shode be mahale ghatee theori az 50 cm bishtar ast , deqat shavad vahed "
        "cm ast . faselye pishfarz istgah haye tarrahi etabs 50 cm ast , banabarin  faseleye "
        "bish az 50 cm manteqi nist "}},
      {{{"Text8", "-1"}}, {"toole ezafe shode be mahale ghatee theori nemitavanad manfi bashad "}},
      // Every test runs, in the table's order, not in the order of typing.
      {{{"Text8", "-1"}, {"Text14", "30"}},
       {kColumnTies, kMiddleTies,
        "toole ezafe shode be mahale ghatee theori nemitavanad manfi bashad "},
       "Text14"},
      {{{"Text9", "10"}, {"Text3", "20"}},
       {kTieDiameter,
        "ertefaee pey ra  eslah konid , vahed cm ast , aadad kamtar as 30cm nabashad"}},
  };
  // Each case reopens the window, so one refused text cannot add its message to the next case.
  for (const RangeCase& test : cases) {
    SCOPED_TRACE(test.typed.front().first + "=" + test.typed.front().second);
    openFresh();
    for (const auto& [box, typed] : test.typed) type("Form2." + box, typed);
    click("Form2.Command3");
    // The match covers number and order. With -1 typed in Text8 first and 30 in Text14 second, the
    // two messages for Text14 still come before the one for Text8.
    EXPECT_THAT(messages, ElementsAreArray(test.messages));
    EXPECT_TRUE(settingsUntouched());
    EXPECT_TRUE(shown("Form2"));
    // A refused save leaves the typed texts in place, so the engineer can correct them instead of
    // typing them again.
    for (const auto& [box, typed] : test.typed) EXPECT_EQ(text("Form2." + box), typed);
    if (!test.focused.empty()) {
      // Stops the test here when nothing has the focus, since the next line dereferences the
      // pointer. Where two boxes fail, the focus belongs to the first one tested, as Text14 shows.
      ASSERT_NE(platform::ui::window("Form2").focused(), nullptr);
      EXPECT_EQ(platform::ui::window("Form2").focused()->name(), test.focused);
    }
  }
}

// The limits are inclusive, so a comparison changed from "greater" to "greater or equal" would
// fail here. The list also fixes which spellings count as numbers: "1e2" is accepted in Text12,
// and " 10 " with blanks around it in Text13.
TEST_F(Form2SaveTest, BoundsThemselvesPass) {
  const std::vector<std::pair<std::string, std::string>> bounds = {
      {"Text3", "8"},     {"Text3", "16"},  {"Text10", "5"},    {"Text10", "200"},
      {"Text9", "30"},    {"Text9", "200"}, {"Text4", "6"},     {"Text4", "32"},
      {"Text5", "4"},     {"Text5", "16"},  {"Text6", "25"},    {"Text6", "75"},
      {"Text1", "25"},    {"Text1", "75"},  {"Text7", "5"},     {"Text7", "15"},
      {"Text14", "5"},    {"Text14", "25"}, {"Text8", "0"},     {"Text8", "50"},
      {"Text2", "25"},    {"Text2", "150"}, {"Text12", "10"},   {"Text12", "1e2"},
      {"Text13", " 10 "}, {"Text15", "1"},  {"Text15", "1000"}, {"Text16", "1000"},
      {"Text11", "0"},    {"Text11", "5"}};
  for (const auto& [box, typed] : bounds) {
    SCOPED_TRACE(box + "=" + typed);
    openFresh();
    type("Form2." + box, typed);
    click("Form2.Command3");
    EXPECT_TRUE(messages.empty());
    // Form2 hides only after an accepted save, so this tells a completed save from one that
    // stopped silently.
    EXPECT_FALSE(shown("Form2"));
  }
}

// Reading the boxes as numbers comes before the range tests. Text3 holds 20, over its limit of 16,
// yet the single message is about the empty Text12.
TEST_F(Form2SaveTest, ABoxThatHoldsNoNumberStopsTheSaveBeforeAnyTest) {
  openFresh();
  type("Form2.Text3", "20");  // would fail its range test
  type("Form2.Text12", "");
  click("Form2.Command3");
  EXPECT_THAT(messages, ElementsAre("The anchorage length factor is not a number: \"\""));
  EXPECT_TRUE(settingsUntouched());
  EXPECT_TRUE(shown("Form2"));

  openFresh();
  // A decimal comma is not read as 2.5, nor cut short to 2: the whole text is refused.
  type("Form2.Text8", "2,5");
  click("Form2.Command3");
  EXPECT_THAT(messages, ElementsAre("The length added beyond the theoretical cut-off point is not "
                                    "a number: \"2,5\""));
  EXPECT_TRUE(settingsUntouched());
}

// A choice that greys out a box does not exempt its text. After Option3 the 100 in Text1 still
// breaks the limit of 75, and after Option5 the 12 and 65 still reach their cells.
TEST_F(Form2SaveTest, DisabledBoxesAreTestedAndWrittenLikeEnabledOnes) {
  openFresh();
  click("Form2.Option3");
  type("Form2.Text1", "100");
  click("Form2.Command3");
  EXPECT_THAT(messages, ElementsAre(kColumnCover));

  openFresh();
  click("Form2.Option5");
  type("Form2.Text7", "12");
  type("Form2.Text2", "65");
  click("Form2.Command3");
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(cell(14, "I18"), CellValue::number(12));
  EXPECT_EQ(cell(13, "BE14"), CellValue::number(65));
}

// Saves without typing anything, which pins down the complete set of cells that "ok" writes. S21
// is loaded as the text "0.2" and comes back as the number 0.2, and choices whose cells were empty
// are written as 0 or 1.
TEST_F(Form2SaveTest, TheDesignedTextsWriteNumbersTextsAndChoicesInTheirUnits) {
  openFresh();
  click("Form2.Command3");
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(shown("Form2"));
  const std::pair<const char*, CellValue> settings[] = {
      {"D18", CellValue::number(4.5)}, {"D13", CellValue::number(8)},
      {"D14", CellValue::number(50)},  {"D15", CellValue::number(50)},
      {"N12", CellValue::number(18)},  {"N13", CellValue::number(8)},
      {"N14", CellValue::number(5)},   {"I18", CellValue::number(10)},
      {"D16", CellValue::number(10)},  {"N15", CellValue::number(0.25)},
      {"H11", CellValue::number(50)},  {"S9", CellValue::number(0)},
      {"S12", CellValue::number(1)},   {"D19", CellValue::number(0)},
      {"S22", CellValue::number(0)},   {"S21", CellValue::number(0.2)},
      {"N16", CellValue::number(52)},  {"N17", CellValue::number(1)},
      {"S20", CellValue::number(0)},   {"H13", CellValue::number(0)}};
  for (const auto& [address, expected] : settings)
    EXPECT_EQ(cell(14, address), expected) << address;
  const std::pair<const char*, CellValue> columns[] = {{"AT17", CellValue::number(0)},
                                                       {"AX17", CellValue::number(0)},
                                                       {"AU15", CellValue::number(50)},
                                                       {"BE14", CellValue::number(50)}};
  for (const auto& [address, expected] : columns) EXPECT_EQ(cell(13, address), expected) << address;
  // The sizes must match exactly, so a save that writes one more cell fails even if the listed
  // values are right. A newly saved setting needs a new row in the table above.
  EXPECT_EQ(touched(14).size(), std::size(settings));
  EXPECT_EQ(touched(13).size(), std::size(columns));
  // S9 is 0 here; the X-direction dialog opens from a save that writes 1 there.
  EXPECT_FALSE(shown("Form6"));
}

// Shows the conversions with changed numbers: 40 mm in Text1 becomes 4 in D18, 32.5 mm in Text6
// becomes 3.25 in N14, and 50 cm in Text8 becomes 0.5 in N15.
TEST_F(Form2SaveTest, ChoicesWriteOneOrZeroAndPairsWithNoBoxTickedKeepTheirCells) {
  // The value 7 matches neither choice of a pair, so no box is ticked and the save has nothing to
  // write there. If a default were written instead, the 7s would be lost.
  openFresh("14!S22 = 7\n14!S20 = 7\n14!H13 = 7\n14!S18 = \"9\"\n");
  click("Form2.Option2");
  click("Form2.Option4");
  type("Form2.Text1", "40");
  type("Form2.Text15", " 40 ");
  type("Form2.Text6", "32.5");
  type("Form2.Text8", "50");
  click("Form2.Check7");
  click("Form2.Check8");
  click("Form2.Command3");
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(cell(14, "S12"), CellValue::number(0));
  EXPECT_EQ(cell(14, "D19"), CellValue::number(1));
  EXPECT_EQ(cell(14, "D18"), CellValue::number(4));
  // The scale is checked as a number, so it is stored as the number read, blanks dropped.
  EXPECT_EQ(cell(14, "H11"), CellValue::number(40));
  EXPECT_EQ(cell(14, "N14"), CellValue::number(3.25));
  EXPECT_EQ(cell(14, "N15"), CellValue::number(0.5));
  for (const char* address : {"S22", "S20", "H13"})
    EXPECT_EQ(cell(14, address), CellValue::number(7)) << address;
  EXPECT_EQ(cell(13, "AT17"), CellValue::number(1));
  EXPECT_EQ(cell(13, "AX17"), CellValue::number(1));
  // Choosing "by your self" opened the stirrup spacings, whose cells "ok" leaves alone.
  EXPECT_TRUE(shown("Form5"));
  EXPECT_EQ(cell(14, "S18"), CellValue::text("9"));
}

// H13 = 1 makes Check7 disabled and AT17 = 1 makes it ticked. The save goes by the tick, not by
// whether the box can be clicked.
TEST_F(Form2SaveTest, ADisabledButTickedRoundingBoxStillWritesOne) {
  openFresh("14!H13 = 1\n13!AT17 = 1\n");
  // Without a disabled box the rest would prove nothing, so the test ends here if the precondition
  // fails.
  ASSERT_FALSE(control("Form2.Check7").enabled());
  click("Form2.Command3");
  EXPECT_EQ(cell(13, "AT17"), CellValue::number(1));
  EXPECT_EQ(cell(14, "H13"), CellValue::number(1));
}

// N40 and N43 hold values that Command8 would load into Form6. Opened by the save instead, the
// dialog keeps an empty Text1 and an unset Option1, although both cells are filled.
TEST_F(Form2SaveTest, TheXDirectionShowsItsDialogUnfilledRightAfterItsCell) {
  openFresh("14!N40 = \"3\"\n14!N43 = 1\n");
  control("Form2.Combo1").setText("Direction X");
  click("Form2.Command3");
  EXPECT_EQ(cell(14, "S9"), CellValue::number(1));
  EXPECT_TRUE(shown("Form6"));
  EXPECT_EQ(text("Form6.Text1"), "");
  EXPECT_EQ(value("Form6.Option1"), 0);
}

}  // namespace
