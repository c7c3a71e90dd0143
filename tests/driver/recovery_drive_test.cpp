/*
 * Plays a crash and the start after it. The fixture saves a designed workbook, changes one setting
 * through the settings window, waits for the recovery copy and kills the process; the test then
 * starts again on the same workbook and answers the offer with no, and in a second round with yes.
 * The workbooks themselves are checked by a separate Python script, so the result does not rest on
 * the program reading back its own files.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include "platform/sheet/workbook_lock.h"
#include "tests/settings/form2_workbook.h"
#include "tests/support/drive_runner.h"

// A kill loses at most the last seconds of work: the changed workbook is copied while the
// program idles, and the copy is offered at the next start on that workbook.
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using Log = std::vector<std::string>;

// Writes the expected value of cell D13 on worksheet 14 to a JSON file and lets the script compare
// the workbook with it. Exit status 0 is the one result that counts as a match, so a script that
// cannot run also gives false.
bool holdsTieDiameter(const DriveFolder& folder, const fs::path& workbook, int d13) {
  const fs::path expected =
      folder.write("expected.json",
                   R"({"sheets": 22, "cells": [[14, "D13", "n", )" + std::to_string(d13) + "]]}");
  // The quotes keep each path one shell argument; the name of a kept copy has spaces and a
  // parenthesis in it.
  const std::string command = "/usr/bin/python3 " ZENDAVO_SOURCE_DIR
                              "/tests/sheet/openpyxl_check.py check '" +
                              workbook.string() + "' '" + expected.string() + "'";
  return std::system(command.c_str()) == 0;
}

Log messages(const DriveRun& run) {
  return linesWith(run.log, R"({"event":"message")");
}

class RecoveryDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(
        folder.driveOn(CellsText{kDesignedCells}, {"--save-workbook", workbook.string()}).status,
        0);
  }

  // The setting typed and saved in the settings window; once its recovery copy stands, the
  // program is killed.
  void killedAfterSaving(int tieDiameter) const {
    // The last action waits for a file that is not created here, which keeps the program idling
    // until the kill.
    BackgroundDrive run = folder.driveInBackground(
        {"--workbook", workbook.string(), "menu:tools/column and beam",
         "type:Form2.Text3=" + std::to_string(tieDiameter), "click:Form2.Command3",
         "wait-for:" + (folder.path() / "never").string()});
    // The hidden window comes first, then the copy: killing before both have happened would leave
    // nothing to offer at the next start.
    ASSERT_TRUE(run.waitForLog(R"({"event":"hide","window":"Form2"})"));
    ASSERT_TRUE(run.waitFor([&] { return !copies().empty(); }));
    ::kill(run.pid(), SIGKILL);
    // Status -1 stands for an end by signal, so a run that had exited by itself would fail here.
    EXPECT_EQ(run.finish().status, -1);
  }
  // The recovery copies, each put in place whole.
  std::vector<fs::path> copies() const {
    std::vector<fs::path> found;
    for (const fs::path& file : recoveryFiles())
      if (file.extension() == ".xlsm") found.push_back(file);
    return found;
  }
  std::vector<fs::path> recoveryFiles() const {
    std::vector<fs::path> files;
    // With an error code, a recovery folder that does not exist yet gives an empty list instead of
    // an exception, which the polling in killedAfterSaving needs.
    std::error_code none;
    for (const auto& entry :
         fs::directory_iterator(folder.dataFolder() / "zendavo" / "recovery", none))
      files.push_back(entry.path());
    return files;
  }

  // Declared before workbook, whose initializer asks it for its path.
  DriveFolder folder;
  const fs::path workbook = folder.path() / "tower.xlsm";
};

TEST_F(RecoveryDrive, AfterAKillTheNextStartOffersTheChangesNoKeepsThemBesideYesSavesThem) {
  killedAfterSaving(12);
  EXPECT_THAT(recoveryFiles(), SizeIs(2)) << "the copy and its lock file";
  const DriveRun kept = folder.driveOn(workbook, {"--answer", "no"});
  EXPECT_EQ(kept.status, 0) << kept.errors;
  const Log told = messages(kept);
  ASSERT_THAT(told, SizeIs(2));
  EXPECT_THAT(told[0], HasSubstr("Zendavo ended without saving your changes to the workbook " +
                                 workbook.string() + ". A recovery copy of them was written on "));
  EXPECT_THAT(told[0], HasSubstr(R"("buttons":"YesNo","answer":"No")"));
  const std::string keptAs = " is kept as ";
  ASSERT_THAT(told[1], HasSubstr(keptAs + folder.path().string() + "/tower (Zendavo recovery "));
  const std::string named = told[1].substr(told[1].find(keptAs) + keptAs.size());
  // Cuts the rest of the log line just after the file name; 5 is the length of ".xlsm".
  const fs::path besideFile = named.substr(0, named.find(".xlsm") + 5);
  EXPECT_TRUE(holdsTieDiameter(folder, besideFile, 12));
  // The answer no leaves the workbook at the 8 it was saved with, while the 12 lives on in the
  // file beside it.
  EXPECT_TRUE(holdsTieDiameter(folder, workbook, 8));
  EXPECT_THAT(recoveryFiles(), IsEmpty());
  EXPECT_THAT(messages(folder.driveOn(workbook, {})), IsEmpty()) << "a further start asks nothing";

  // 14 differs from both the 8 in the workbook and the 12 kept beside it, so finding it below
  // proves that this round's copy was saved.
  killedAfterSaving(14);
  const DriveRun saved = folder.driveOn(workbook, {"--answer", "yes", "menu:File/exit"});
  EXPECT_EQ(saved.status, 0) << saved.errors;
  ASSERT_THAT(messages(saved), SizeIs(1));
  EXPECT_THAT(messages(saved)[0], HasSubstr(R"("buttons":"YesNo","answer":"Yes")"));
  EXPECT_TRUE(holdsTieDiameter(folder, workbook, 14));
  EXPECT_THAT(recoveryFiles(), IsEmpty());
  EXPECT_FALSE(fs::exists(platform::sheet::WorkbookLock::fileFor(workbook)));
  EXPECT_THAT(messages(folder.driveOn(workbook, {})), IsEmpty()) << "a further start asks nothing";
}

}  // namespace
