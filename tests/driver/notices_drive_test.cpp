/*
 * Each test makes its own folder, runs the program there with a list of actions and compares event
 * lines from the returned log. The helpers build those lines as exact JSON text, so a changed key
 * order fails a test as surely as a changed window does.
 */
#include <gtest/gtest.h>

#include "tests/support/drive_runner.h"

// Which notices the main window's commands show, driven from outside.
namespace {

using Log = std::vector<std::string>;

const std::string kShowMain = R"({"event":"show","window":"Form1"})";

std::string show(const std::string& window) {
  return R"({"event":"show","window":")" + window + "\"}";
}
std::string pointer(int value) {
  return R"({"event":"pointer","value":)" + std::to_string(value) + "}";
}

Log windows(const DriveRun& run) {
  return without(run.log, {"prompt", "control"});
}

// The message stands between the two pointer events: pointer 1 comes back after the box is
// answered, not before it.
TEST(NoticesDrive, SectionCommandThatFindsNoWorkbookFileAnnouncesNoDrawing) {
  DriveFolder folder;
  const DriveRun run = folder.drive(
      {"--no-spreadsheet", "--drive-root", folder.path().string(), "menu:File/section"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(windows(run),
            (Log{kShowMain, pointer(11),
                 R"({"event":"message","title":"Zendavo","text":"File Not Exist","buttons":"OK",)"
                 R"("answer":"OK"})",
                 pointer(1)}));
}

TEST(NoticesDrive, SectionCommandThatFailsAnnouncesNoDrawing) {
  DriveFolder folder;
  const DriveRun run = folder.driveOn(CellsText{"6!S1 = \"many\"\n"}, {"menu:File/section"});
  EXPECT_EQ(run.status, 0) << run.errors;
  // The one failure line shows that the command ran and stopped, so the absence of Form10 below is
  // not that of a command that never started.
  EXPECT_EQ(linesWith(run.log, "\"failure\"").size(), 1u);
  EXPECT_TRUE(linesWith(run.log, show("Form10")).empty());
}

TEST(NoticesDrive, AvsUnitOfTheToolsMenuShowsTheUnitNoticeUntilItsButtonHidesIt) {
  DriveFolder folder;
  const DriveRun run = folder.drive({"menu:tools/Av/s unit", "click:frmVAhed.Command1"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(windows(run),
            (Log{kShowMain, show("frmVAhed"), R"({"event":"hide","window":"frmVAhed"})"}));
}

}  // namespace
