/*
 * Drives the Av/s report of `Form8` by filling cells of sheet 19, clicking a label and comparing
 * the message boxes that were recorded. `Label1` runs one report from the count in AF7 and the
 * zone flags in AE3 and AF3; `Label4` runs the other from AU7, AT3 and AU3 and also leaves a
 * summary in `Label2`. A report opens with a question holding the count, then handles the critical
 * zone and after it the middle one. A flag of 66 makes a zone list its failing rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "tests/settings/dialog_fixture.h"

// The Av/s check report: its chain of message boxes, row by row, and the summary label.
namespace dialogtest {
namespace {

namespace ui = platform::ui;
using Strings = std::vector<std::string>;

const std::string kDuctile =
    "ehtemalan element type sotoon haye shoma dar ETABS dar halate DUCTILE mibashad , dar in "
    "halat AV/S  besyar bishtar mishavad";
// Texts are compared character by character, so the spacing matters: this one has two blanks after
// "AV/s" where `kCodeQuestion` has one.
const std::string kUserQuestion =
    " section as nazare AV/s  javab nadade ast, agar mikhahid name tamame maqate be shoma "
    "namayesh dade shavad bar roye YES click konid ";
const std::string kCodeQuestion =
    " section as nazare AV/s javab nadade ast, agar mikhahid name tamame maqate be shoma "
    "namayesh dade shavad bar roye YES click konid ";
const std::string kCriticalPasses =
    "tamamiye maqate az nazar Av/s dar nahiyeye bohrani javab go hastand";
const std::string kMiddlePasses =
    "tamamiye maqate az nazar Av/s dar nahiyeye miyani javab go hastand";
const std::string kAllPass =
    "tamamiye maqate az nazar Av/s dar nahiyeye bohrani va miyani javab go hastand";
// Has to stay above the strings that append it, since these constants are initialized in the order
// they are written.
const std::string kAdvice =
    " ya fasele khamoot ha ra kam konid ya az shomare khamoote bozorgtar estefade konid ";
const std::string kUserCritical = " as nazare Av/s dar nahiye bohrani javab nadade ast ," + kAdvice;
const std::string kUserMiddle = " as nazare Av/s dar nahiye miyani javab nadade ast ," + kAdvice;
const std::string kCodeCritical =
    " as nazare Av/s dar nahiye bohrani ba fasele haye aiin name javab nadade ast ," + kAdvice;
const std::string kCodeMiddle =
    " as nazare Av/s dar nahiye miyani ba fasele haye aiin name javab nadade ast ," + kAdvice;
const std::string kCriticalSummary =
    "barkhi az maqate as  nazare Av/s dar nahiye bohrani ba fasele haye aiin name javab nadade "
    "ast ," +
    kAdvice;
const std::string kMiddleSummary =
    " barkhi az maqate as nazare Av/s dar nahiye miyani ba fasele haye aiin name javab "
    "nadadeand ," +
    kAdvice;

std::string row(const std::string& storey, const std::string& section, const std::string& zone) {
  return " tabaqe  " + storey + " section " + section + zone;
}

class AvsReport : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    ui::window("Form8").show();
  }
};

TEST_F(AvsReport, TheCountDecidesWhichMessagesOpenTheReport) {
  struct Case {
    const char* count;
    Strings expected;
  };
  // An empty or zero count gives the single all-pass message, and a negative one gives none at
  // all. The ductile warning comes in between 15 and 16. No zone flag is set here, so a positive
  // count is followed by the pass message of each zone.
  const Case cases[] = {
      {"", {kAllPass}},
      {"0", {kAllPass}},
      {"-2", {}},
      {"15", {"15" + kUserQuestion, kCriticalPasses, kMiddlePasses}},
      {"16", {kDuctile, "16" + kUserQuestion, kCriticalPasses, kMiddlePasses}},
  };
  for (const Case& c : cases) {
    // The empty count installs no cell at all, which tests a blank AF7 apart from one holding 0.
    install(*c.count ? std::string("19!AF7 = ") + c.count : "");
    messages.clear();
    click("Form8.Label1");
    EXPECT_EQ(messageTexts(), c.expected) << c.count;
  }
}

TEST_F(AvsReport, TheQuestionIsAYesNoBoxTitledQuestion) {
  install("19!AU7 = 3");
  click("Form8.Label4");
  ASSERT_GE(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "3" + kCodeQuestion);
  EXPECT_EQ(messages[0].title, "Question");
  EXPECT_EQ(messages[0].buttons, ui::Buttons::YesNo);
  EXPECT_EQ(messages[1].title, "");  // none of its own: the program's default
  EXPECT_EQ(messages[1].buttons, ui::Buttons::Ok);
}

// Rows 2 and 650 lie outside the rows examined; row 8 fails both critical checks and the
// middle zone too; row 649 is the last one examined.
constexpr const char* kFailingRows = R"(
19!A2 = "B"
19!X2 = 66
19!A5 = 5
19!AA5 = "C1"
19!X5 = 66
19!A8 = "F2"
19!AA8 = 12
19!X8 = 66
19!Y8 = 66
19!AC8 = 66
19!AM8 = 66
19!AR8 = 66
19!A649 = "R"
19!AA649 = "C9"
19!AD649 = 66
19!AN649 = 66
19!Y650 = 66
19!AC650 = 66
)";

TEST_F(AvsReport, EachFailingRowGetsOneMessagePerZone) {
  // This report finds critical failures in columns X and Y and middle ones in AC and AD. Row 8 has
  // 66 in both X and Y but gets one critical message. All critical rows come before the first
  // middle row, so F2 appears in two separate places.
  install(std::string("19!AF7 = 3\n19!AE3 = 66\n19!AF3 = 66") + kFailingRows);
  click("Form8.Label1");
  EXPECT_EQ(messageTexts(), (Strings{"3" + kUserQuestion, row("5", "C1", kUserCritical),
                                     row("F2", "12", kUserCritical), row("F2", "12", kUserMiddle),
                                     row("R", "C9", kUserMiddle)}));
  EXPECT_EQ(textOf("Form8.Label2"), "");
}

TEST_F(AvsReport, TheCodeReportLeavesItsLastSummaryInLabel2) {
  // Here the critical columns are AM and AN and the middle one that fails is AR. Row 5 has 66 only
  // in X, so it is missing from this report.
  install(std::string("19!AU7 = 3\n19!AT3 = 66\n19!AU3 = 66") + kFailingRows);
  click("Form8.Label4");
  EXPECT_EQ(messageTexts(), (Strings{"3" + kCodeQuestion, row("F2", "12", kCodeCritical),
                                     row("R", "C9", kCodeCritical), row("F2", "12", kCodeMiddle)}));
  // Both zones fail, and the middle one comes last, so its summary replaces the critical one.
  EXPECT_EQ(textOf("Form8.Label2"), kMiddleSummary);

  // Only the critical zone fails: its summary.
  put(19, "AU3", num(0));
  click("Form8.Label4");
  EXPECT_EQ(textOf("Form8.Label2"), kCriticalSummary);

  // A flag at 66 with no failing row shows nothing for the zone and keeps the summary.
  install("19!AU7 = 1\n19!AT3 = 66\n19!AU3 = 66");
  messages.clear();
  click("Form8.Label4");
  EXPECT_EQ(messageTexts(), Strings{"1" + kCodeQuestion});
  EXPECT_EQ(textOf("Form8.Label2"), kCriticalSummary);
}

TEST_F(AvsReport, AnsweringNoClosesTheWindowAndLosesTheSummary) {
  install(std::string("19!AU7 = 3\n19!AT3 = 66") + kFailingRows);
  click("Form8.Label4");
  ASSERT_EQ(textOf("Form8.Label2"), kCriticalSummary);
  // Set only after the first click, so that the first report runs through and leaves a summary to
  // lose.
  answers = {ui::Answer::No};
  messages.clear();
  click("Form8.Label4");
  EXPECT_EQ(messageTexts(), Strings{"3" + kCodeQuestion});
  // `isLoaded` is asked first, so the window is looked up only if it is still loaded.
  EXPECT_FALSE(ui::isLoaded("Form8") && ui::window("Form8").visible());
  EXPECT_EQ(textOf("Form8.Label2"), "");
}

TEST_F(AvsReport, ACellThatCannotBeComparedStopsTheReport) {
  // Row 4 is reported before the error value in Y6 is reached. The failure there ends the whole
  // report: row 9 would fail too but gets no message, and the middle zone is not reached.
  install("19!AF7 = 2\n19!AE3 = 66\n19!X4 = 66\n19!A4 = 1\n19!AA4 = 1\n19!Y6 = #N/A\n19!X9 = 66");
  click("Form8.Label1");
  EXPECT_EQ(messageTexts(), (Strings{"2" + kUserQuestion, row("1", "1", kUserCritical)}));
  EXPECT_EQ(failures.size(), 1u);
}

TEST_F(AvsReport, OkUnloadsTheWindow) {
  // Gives the label a text of its own, so that finding it empty afterwards shows the form was
  // unloaded.
  ui::control("Form8.Label2").setText("kept");
  click("Form8.Command1");
  EXPECT_EQ(textOf("Form8.Label2"), "");
}

}  // namespace
}  // namespace dialogtest
