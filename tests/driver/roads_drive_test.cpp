/*
 * Runs the main window's menu items and buttons on small workbooks written as cell text and
 * compares the logged events, in order, with the expected ones. Most tests go through the
 * fixture's driveOn, then through windows, which leaves the shows, hides, unloads, pointer
 * changes, failures and messages. Prompts, control dumps and the journal of CAD calls are checked
 * apart from these. Besides the full road of a command, the tests pin where it stops on a bad
 * workbook and what is put back then.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/drive_runner.h"

// The main window's commands driven from outside, as zendavo-drive logs them.
namespace {

using Log = std::vector<std::string>;

const std::string kShowMain = R"({"event":"show","window":"Form1"})";
const std::string kComplete =
    R"({"event":"message","title":"analyze","text":"Complete","buttons":"OK","answer":"OK"})";

// This and the next helpers build a log line character by character without escaping, so the names
// passed must need none in JSON.
std::string show(const std::string& window) {
  return R"({"event":"show","window":")" + window + "\"}";
}
std::string hide(const std::string& window) {
  return R"({"event":"hide","window":")" + window + "\"}";
}
std::string unload(const std::string& window) {
  return R"({"event":"unload","window":")" + window + "\"}";
}
// 11 is the hourglass a command puts up while it works, 1 the arrow it puts back.
std::string pointer(int value) {
  return R"({"event":"pointer","value":)" + std::to_string(value) + "}";
}

// A workbook of the program whose tables are empty, with the scales the drawings divide by.
const std::string kProgramWorkbook =
    "13!AP15 = \"v9\"\n"
    "13!AU15 = 50\n"
    "14!H11 = 50\n";

class RoadsDrive : public ::testing::Test {
 protected:
  DriveRun driveOn(const std::string& cells, const std::vector<std::string>& arguments) {
    return folder.driveOn(CellsText{cells}, arguments);
  }
  // What the windows did: the log without the drawing's command line, the dumps, and where the
  // drawings are and that the end is over at the end.
  static Log windows(const DriveRun& run) {
    return without(run.log, {"prompt", "control", "drawing", "ended"});
  }

  // Made anew for each test, as the fixture is, so files written by one test are not met by
  // another.
  DriveFolder folder;
};

// The cells lack the 13!AP15 marker that kProgramWorkbook sets. No pointer event is expected, so
// the command must stop before the hourglass.
TEST_F(RoadsDrive, ColumnCommandOnAForeignWorkbookShowsTheWarningOnly) {
  const DriveRun run = driveOn("13!A2 = \"C1\"\n", {"menu:File/column"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(windows(run), (Log{kShowMain, show("frmwarning")}));
}

// Presses the button Command3 instead of the menu item; the events match those of menu:File/column
// on the same workbook.
TEST_F(RoadsDrive, ColumnCommandRunsItsRoadAndEndsWithTheCompletionNotice) {
  const DriveRun run = driveOn(kProgramWorkbook, {"--controls", "Form9", "click:Form1.Command3"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(windows(run), (Log{kShowMain, pointer(11), show("Form9"), hide("Form9"), pointer(1),
                               show("Form10")}));
  // The name is left without its closing quote so that it matches each control whose name begins
  // with Check.
  const Log boxes = linesWith(run.log, R"("name":"Check)");
  ASSERT_EQ(boxes.size(), 8u);
  // Of the eight boxes in log order, 0 to 3 are ticked and 4 to 7 are not.
  for (int box = 0; box < 8; ++box)
    EXPECT_NE(boxes[box].find(box < 4 ? R"("value":1)" : R"("value":0)"), std::string::npos)
        << boxes[box];
  EXPECT_EQ(linesWith(run.log, R"("name":"Label2")"),
            Log{R"({"event":"control","window":"Form9","name":"Label2","text":"column drawing ",)"
                R"("value":null,"enabled":true,"visible":true,"focused":false})"});
}

// With empty tables no drawing has anything to draw. Three GetObject calls in the journal show
// that the later drawings still ran, each attaching to the CAD application for itself.
TEST_F(RoadsDrive, EachDrawingOfTheColumnCommandRunsWhenTheOneBeforeDrewNothing) {
  const std::string journal = (folder.path() / "journal.jsonl").string();
  const DriveRun run = driveOn(kProgramWorkbook, {"--journal", journal, "menu:File/column"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(linesWith(run.log, R"("event":"prompt")"),
            (Log{R"({"event":"prompt","text":" Zendavo! "})",
                 R"({"event":"prompt","text":" Tashvorin ,    "})"}));
  std::ifstream in(journal);
  Log calls;
  for (std::string line; std::getline(in, line);) calls.push_back(line);
  EXPECT_EQ(linesWith(calls, R"("member":"GetObject")").size(), 3u);  // plan, sections, details
}

// The events are those of the full road up to the arrow; the flag in AQ15 takes away the final
// show of Form10 and nothing else.
TEST_F(RoadsDrive, ColumnCommandWithTheCompletionFlagSetShowsNoCompletionNotice) {
  const DriveRun run = driveOn(kProgramWorkbook + "13!AQ15 = \"Dont This drawing complete\"\n",
                               {"menu:File/column"});
  EXPECT_EQ(windows(run), (Log{kShowMain, pointer(11), show("Form9"), hide("Form9"), pointer(1)}));
}

TEST_F(RoadsDrive, AllAnalyzeLeavesItsLastStatusForTheNextAnalysis) {
  const DriveRun run = driveOn(kProgramWorkbook, {"--controls", "Form9", "menu:analyze/all analyze",
                                                  "menu:analyze/column analyze"});
  EXPECT_EQ(windows(run), (Log{kShowMain, show("Form9"), hide("Form9"), kComplete, show("Form9"),
                               hide("Form9"), kComplete}));
  const Log status = linesWith(run.log, R"("name":"Label2")");
  // Form9 is shown twice but Label2 is dumped once, and its text is still the status of the first
  // command although the column analysis ran after it.
  ASSERT_EQ(status.size(), 1u);
  EXPECT_NE(status[0].find(R"("text":"4th analyse is complete")"), std::string::npos);
}

// Unlike the column command, the analysis goes on after the warning: the progress window is hidden
// and the completion message still appears.
TEST_F(RoadsDrive, ColumnAnalyzeOnAForeignWorkbookWarnsAndStillCompletes) {
  const DriveRun run = driveOn("", {"menu:analyze/column analyze"});
  EXPECT_EQ(windows(run),
            (Log{kShowMain, show("Form9"), show("frmwarning"), hide("Form9"), kComplete}));
}

// Runs the command three times on an empty workbook. The second run finds Form10 still open and
// logs its show again; the window is then closed once from outside and once by its button. That
// makes 1 + 2 × 3 + 1 + 3 + 1 = 12 events.
TEST_F(RoadsDrive, SectionCommandAlwaysEndsWithOneCompletionNotice) {
  const DriveRun run = driveOn("", {"menu:File/section", "menu:File/section", "close:Form10",
                                    "menu:File/section", "click:Form10.Command1"});
  EXPECT_EQ(run.status, 0) << run.errors;
  const Log road{pointer(11), pointer(1), show("Form10")};
  Log expected{kShowMain};
  for (int time = 0; time < 2; ++time) expected.insert(expected.end(), road.begin(), road.end());
  expected.push_back(unload("Form10"));
  expected.insert(expected.end(), road.begin(), road.end());
  expected.push_back(unload("Form10"));
  EXPECT_EQ(windows(run), expected);
}

// The three menu items after the button add no event, so the log must end with the unloading of
// frmAbout.
TEST_F(RoadsDrive, AboutBoxIsUnloadedByItsButton) {
  const DriveRun run =
      driveOn("", {"menu:help/about", "click:frmAbout.cmdOK", "menu:help/help", "menu:File/beam",
                   "menu:analyze/advance/emergencia beam(Do not click)"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(windows(run), (Log{kShowMain, show("frmAbout"), unload("frmAbout")}));
}

TEST_F(RoadsDrive, ExitEndsTheRunBeforeTheActionsAfterIt) {
  const DriveRun run = driveOn(kProgramWorkbook, {"menu:File/exit", "menu:File/column"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(windows(run), (Log{kShowMain, unload("Form1")}));
}

TEST_F(RoadsDrive, AMissingWorkbookFileEndsTheCommandWithOneMessage) {
  const DriveRun run = folder.drive(
      {"--no-spreadsheet", "--drive-root", folder.path().string(), "menu:File/column"});
  EXPECT_EQ(run.status, 0) << run.errors;
  const Log log = windows(run);
  // Main window, failure and message are the three lines; with no pointer event among them, the
  // command fails before the hourglass.
  ASSERT_EQ(log.size(), 3u);
  // The raw string holds two backslashes because the log escapes the single one of the path for
  // JSON.
  const std::string what = R"(The design workbook \\zendavo.xlsm could not be opened: )";
  EXPECT_TRUE(log[1].starts_with(R"({"event":"failure","text":")" + what)) << log[1];
  EXPECT_TRUE(log[2].starts_with(R"({"event":"message","title":"Zendavo","text":")" + what))
      << log[2];
}

TEST_F(RoadsDrive, TheWorkbookAtTheDriveRootIsOpenedWhenNoSpreadsheetRuns) {
  const auto root = folder.path() / "root";
  std::filesystem::create_directories(root);
  // The first run serves to write the file under the name the program looks for; the second finds
  // it through the drive root and must take the same road as with a spreadsheet.
  ASSERT_EQ(driveOn(kProgramWorkbook, {"--save-workbook", (root / "zendavo.xlsm").string()}).status,
            0);
  const DriveRun run =
      folder.drive({"--no-spreadsheet", "--drive-root", root.string(), "menu:File/column"});
  EXPECT_EQ(windows(run),
            (Log{kShowMain, pointer(11), show("Form9"), hide("Form9"), pointer(1), show("Form10")}))
      << run.errors;
}

TEST_F(RoadsDrive, AMissingWorksheetEndsTheCommandBeforeTheHourglass) {
  const DriveRun run = driveOn("sheets 5\n", {"menu:File/column"});
  const Log log = windows(run);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_NE(log[1].find(R"({"event":"failure","text":")"), std::string::npos);
  // The workbook has five worksheets, so the failure has to name number 13, the first one the
  // command asks for.
  EXPECT_NE(log[1].find("13"), std::string::npos) << log[1];
  EXPECT_NE(log[2].find(R"("title":"Zendavo")"), std::string::npos);
}

TEST_F(RoadsDrive, AnErrorValueInTheMarkerIsReportedWithItsCell) {
  const DriveRun run = driveOn("13!AP15 = #N/A\n", {"menu:File/column"});
  const Log messages = linesWith(run.log, R"("event":"message")");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].starts_with(
      R"({"event":"message","title":"Zendavo","text":"Worksheet 13, cell AP15: )"))
      << messages[0];
}

TEST_F(RoadsDrive, AFailureAfterTheHourglassPutsTheArrowBackAndHidesTheProgressWindow) {
  const DriveRun run = driveOn(kProgramWorkbook + "13!S1 = \"many\"\n", {"menu:File/column"});
  const Log log = windows(run);
  // Three events before the failure, the failure itself, two that put things back and the message
  // make seven. The arrow and the hidden progress window come before the message, so the user does
  // not answer it under an hourglass.
  ASSERT_EQ(log.size(), 7u) << ::testing::PrintToString(log);
  EXPECT_EQ(Log(log.begin(), log.begin() + 3), (Log{kShowMain, pointer(11), show("Form9")}));
  EXPECT_TRUE(log[3].starts_with(R"({"event":"failure")"));
  EXPECT_EQ(Log(log.begin() + 4, log.begin() + 6), (Log{pointer(1), hide("Form9")}));
  EXPECT_TRUE(log[6].starts_with(R"({"event":"message","title":"Zendavo")"));
}

// Each mode has its own run but both use one journal path, so the second run has to begin the file
// afresh for its first three lines to be its own. The class ids are compared as exact text, which
// ties the drawings to one release.
TEST_F(RoadsDrive, TheDrawingsStartACadApplicationOfTheBoundReleaseBesideAnotherOne) {
  const std::string journal = (folder.path() / "journal.jsonl").string();
  const std::string attach = R"({"object":"Application","member":"GetObject",)"
                             R"("arguments":["{6323190E-C6ED-434C-A368-E9314A8D7597}"],)";
  for (const std::string mode : {"running", "other-release"}) {
    const DriveRun run =
        driveOn(kProgramWorkbook, {"--cad", mode, "--journal", journal, "menu:File/column"});
    std::ifstream in(journal);
    Log calls;
    // Three calls are enough to tell the cases apart: attach, create and make visible when the
    // attach fails, or attach and go straight on when it succeeds.
    for (std::string line; calls.size() < 3 && std::getline(in, line);) calls.push_back(line);
    ASSERT_EQ(calls.size(), 3u) << mode;
    if (mode == "running") {
      EXPECT_EQ(calls[0], attach + R"("failed":false})");
      EXPECT_EQ(linesWith(calls, "CreateObject"), Log{});
    } else {
      EXPECT_EQ(calls,
                (Log{attach + R"("failed":true})",
                     R"({"object":"Application","member":"CreateObject",)"
                     R"("arguments":["{4AC6DFE1-607B-45B2-B289-D7FBCD44169C}"],"failed":false})",
                     R"({"object":"Application","member":"Visible","arguments":[true],)"
                     R"("failed":false})"}));
    }
    // Whichever way the application was reached, the drawing must get as far as its first prompt,
    // once.
    EXPECT_EQ(linesWith(run.log, R"({"event":"prompt","text":" Zendavo! "})").size(), 1u) << mode;
  }
}

TEST_F(RoadsDrive, ControlsDumpGivesEveryControlOfTheWindow) {
  // No action is given, so the dump does not depend on Form10 having been shown.
  const DriveRun run = driveOn("", {"--controls", "Form10"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(linesWith(run.log, R"("event":"control")"),
            (Log{R"({"event":"control","window":"Form10","name":"Label1",)"
                 R"("text":"this drawing is complete","value":null,"enabled":true,"visible":true,)"
                 R"("focused":false})",
                 R"({"event":"control","window":"Form10","name":"Command1","text":"ok",)"
                 R"("value":null,"enabled":true,"visible":true,"focused":false})"}));
}

// Covers unknown options and values, names that do not exist, and actions refused in the present
// state: close:Form10 is an error here but works in the section test, where a command has shown
// the window. Status 2 goes with the usage text, unlike the status 1 of an unreadable workbook.
TEST_F(RoadsDrive, WhatTheUserCannotDoIsAUsageError) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"--cad", "sometimes"},
      {"--release", "acad1999-16"},
      {"click:Form9.Check1"},
      {"click:Nowhere.Command1"},
      {"click:Form1.Command99"},
      {"menu:File/all analyze and draw"},
      {"menu:File/nothing"},
      {"type:Form10.Label1=x"},
      {"close:Form10"},
      {"wait-for:"},
  };
  for (const auto& arguments : cases) {
    const DriveRun run = driveOn("", arguments);
    EXPECT_EQ(run.status, 2) << arguments.front();
    EXPECT_NE(run.errors.find("usage: zendavo-drive"), std::string::npos);
  }
}

TEST_F(RoadsDrive, AnUnreadableWorkbookEndsTheRunWithItsReasonAndNoUsage) {
  // The extension is that of a workbook but the content is plain text, so the reading fails at the
  // zip container, before any cell.
  const auto workbook = folder.write("book.xlsx", "not a zip archive at all");
  const DriveRun run = folder.driveOn(workbook, {"menu:File/column"});
  EXPECT_EQ(run.status, 1);
  // Qt may say something of its own first.
  EXPECT_TRUE(run.errors.ends_with("zendavo-drive: the workbook " + workbook.string() +
                                   " cannot be read: The workbook file " + workbook.string() +
                                   " is not a zip archive\n"))
      << run.errors;
  EXPECT_EQ(run.errors.find("usage:"), std::string::npos);
}

TEST_F(RoadsDrive, TheToolsMenuOpensTheTieCheckReportAndTheReferencePlanWindow) {
  for (const auto& [item, window] :
       {std::pair{"column tie check", "Form8"}, std::pair{"reference plan levels", "Form15"}}) {
    // Each item gets a run of its own, so the log holds the main window and the one it opens, with
    // no hourglass and no completion notice.
    const DriveRun run = driveOn(kProgramWorkbook, {std::string("menu:tools/") + item});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(windows(run), (Log{kShowMain, show(window)})) << item;
  }
}

}  // namespace
