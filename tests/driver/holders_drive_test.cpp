#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <regex>

#include "platform/sheet/sheet.h"
#include "platform/sheet/workbook_lock.h"
#include "tests/driver/program_run.h"
#include "tests/settings/form2_workbook.h"
#include "tests/support/drive_runner.h"

// One holder of a workbook at a time, and no edit lost at the end: a workbook that others
// hold is opened read-only and the changes go beside it; a save that fails is offered
// another place, another try or the end without saving, and with no one to answer the
// changes go to a recovery file.
namespace {

namespace fs = std::filesystem;
using platform::CellValue;
using platform::sheet::WorkbookLock;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using Log = std::vector<std::string>;

// A setting typed into the settings window and saved, then the program's end.
std::vector<std::string> typeThenExit(const fs::path& workbook, const std::string& box,
                                      const std::string& value) {
  return {"--workbook",
          workbook.string(),
          "menu:tools/column and beam",
          "type:Form2." + box + "=" + value,
          "click:Form2.Command3",
          "menu:File/exit"};
}

std::vector<std::string> with(std::vector<std::string> words,
                              const std::vector<std::string>& more) {
  words.insert(words.begin(), more.begin(), more.end());
  return words;
}

Log messages(const DriveRun& run) {
  return linesWith(run.log, R"({"event":"message")");
}

// The files "<stem> (Zendavo ...)<ext>" beside `workbook`.
std::vector<fs::path> besides(const fs::path& workbook, const std::string& kind = "") {
  std::vector<fs::path> found;
  const std::string start = workbook.stem().string() + " (Zendavo " + kind;
  for (const auto& entry : fs::directory_iterator(workbook.parent_path()))
    if (entry.path().filename().string().starts_with(start)) found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

CellValue setting(const fs::path& workbook, const char* cell) {
  return platform::sheet::Workbook::load(workbook)->worksheet(14).range(cell).value();
}

class HoldersDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(
        folder.driveOn(CellsText{kDesignedCells}, {"--save-workbook", workbook.string()}).status,
        0);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  }
  void TearDown() override { ::unsetenv("XDG_DATA_HOME"); }

  DriveFolder folder;
  fs::path workbook = folder.path() / "tower.xlsm";
  fs::path lockFile = WorkbookLock::fileFor(workbook);
  const fs::path data = folder.path() / "data";
};

// Three programs on one workbook, each typing another setting and ending at the same time:
// the first to hold it writes it back, the others are told and go beside it.
TEST_F(HoldersDrive, ProgramsAtOnceOnOneWorkbookLoseNoChange) {
  const std::vector<std::pair<std::string, const char*>> typed = {
      {"Text3", "D13"}, {"Text15", "H11"}, {"Text8", "N15"}};
  const std::vector<CellValue> before = {CellValue::number(8), CellValue::number(50),
                                         CellValue::number(0.25)};
  const std::vector<CellValue> after = {CellValue::number(12), CellValue::number(25),
                                        CellValue::number(0.3)};
  const std::vector<std::string> values = {"12", "25", "30"};
  std::vector<std::vector<std::string>> runs;
  for (std::size_t i = 0; i < typed.size(); ++i)
    runs.push_back(typeThenExit(workbook, typed[i].first, values[i]));
  std::size_t readOnly = 0;
  for (const DriveRun& run : folder.driveAtOnce(runs)) {
    EXPECT_EQ(run.status, 0) << run.errors;
    const Log told = messages(run);
    if (told.empty()) continue;
    ++readOnly;
    ASSERT_THAT(told, SizeIs(2));
    EXPECT_THAT(told[0], HasSubstr(workbook.string() + " is in use by "));
    EXPECT_THAT(told[0], HasSubstr("(another copy of Zendavo): it is opened read-only"));
    EXPECT_THAT(told[1], HasSubstr("your version was saved beside it as " + folder.path().string() +
                                   "/tower (Zendavo "));
  }
  EXPECT_GE(readOnly, 1u) << "programs that start together find the workbook held";
  EXPECT_FALSE(fs::exists(lockFile));

  // Each change is in the workbook or in a file beside it, one for each read-only program.
  std::vector<fs::path> files = besides(workbook);
  EXPECT_THAT(files, SizeIs(readOnly));
  files.push_back(workbook);
  for (std::size_t i = 0; i < typed.size(); ++i) {
    int holding = 0;
    for (const fs::path& file : files) {
      const CellValue value = setting(file, typed[i].second);
      holding += value == after[i];
      if (value != after[i]) {
        EXPECT_EQ(value, before[i]) << file << " " << typed[i].second;
      }
    }
    EXPECT_GE(holding, 1) << typed[i].second;
  }
}

// The lock of a running program, this test's own.
TEST_F(HoldersDrive, AWorkbookHeldByARunningProgramIsOpenedReadOnlyNamingTheHolder) {
  const std::string before = fileContents(workbook);
  {
    const auto held = WorkbookLock::take(workbook, false);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<WorkbookLock>>(held));
    const DriveRun run = folder.drive(typeThenExit(workbook, "Text3", "12"));
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_THAT(messages(run), SizeIs(2));
    EXPECT_TRUE(fs::exists(lockFile)) << "the holder's lock stays";
  }
  EXPECT_TRUE(fileContents(workbook) == before);
  ASSERT_THAT(besides(workbook), SizeIs(1));
  EXPECT_EQ(setting(besides(workbook)[0], "D13"), CellValue::number(12));
}

// The lock that LibreOffice Calc leaves beside a workbook it has open: without an answer the
// workbook is read-only; with Yes it is taken over.
TEST_F(HoldersDrive, ASpreadsheetProgramsLockIsAskedAboutAndReadOnlyWithoutAnAnswer) {
  const std::string before = fileContents(workbook);
  const fs::path fixture = ZENDAVO_SOURCE_DIR "/tests/sheet/fixtures/libreoffice-lock";
  fs::copy_file(fixture, lockFile);
  const DriveRun refused = folder.drive(typeThenExit(workbook, "Text3", "12"));
  EXPECT_EQ(refused.status, 0) << refused.errors;
  const Log told = messages(refused);
  ASSERT_THAT(told, SizeIs(3));
  EXPECT_THAT(told[0], HasSubstr("is in use by engineer on vm since 17.12.2026 23:26."));
  EXPECT_THAT(told[0], HasSubstr(R"("buttons":"YesNo","answer":"No")"));
  EXPECT_THAT(told[1], HasSubstr("it is opened read-only"));
  EXPECT_TRUE(fileContents(workbook) == before);
  EXPECT_TRUE(fileContents(lockFile) == fileContents(fixture));
  ASSERT_THAT(besides(workbook), SizeIs(1));

  const DriveRun taken =
      folder.drive(with(typeThenExit(workbook, "Text3", "14"), {"--answer", "yes"}));
  EXPECT_EQ(taken.status, 0) << taken.errors;
  EXPECT_THAT(messages(taken), SizeIs(1));
  EXPECT_EQ(setting(workbook, "D13"), CellValue::number(14));
  EXPECT_FALSE(fs::exists(lockFile));
}

TEST_F(HoldersDrive, ALockLeftByAProgramThatEndedIsTakenOverAndGoesAtTheEnd) {
  std::ofstream(lockFile)
      << ",,drafting-pc,01.01.2026 08:00,file:///home/engineer/.config/zendavo;";
  const DriveRun run = folder.drive(typeThenExit(workbook, "Text3", "12"));
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_THAT(messages(run), IsEmpty());
  EXPECT_EQ(setting(workbook, "D13"), CellValue::number(12));
  EXPECT_FALSE(fs::exists(lockFile));
}

// Failing before its first window.
TEST_F(HoldersDrive, TheLockGoesAfterAFailedStart) {
  const struct {
    const char* how;
    const char* cad;
    bool workbookReadable;
  } starts[] = {{"the CAD application cannot start", "nonsense", true},
                {"the workbook cannot be read", "running", false}};
  for (const auto& start : starts) {
    SCOPED_TRACE(start.how);
    if (!start.workbookReadable) std::ofstream(workbook) << "not a workbook";
    EXPECT_EQ(exitStatus(startProgram(workbook, start.cad)), 1);
    EXPECT_FALSE(fs::exists(lockFile));
  }
}

// Ended by the session as the desktop logs out: it ends as the engineer's exit ends it.
TEST_F(HoldersDrive, TheLockGoesWhenTheSessionEndsTheProgram) {
  const pid_t program = startProgram(workbook, "running");
  for (int wait = 0; wait < 400 && !fs::exists(lockFile); ++wait) ::usleep(25'000);
  EXPECT_TRUE(fs::exists(lockFile)) << "held while it runs";
  ::kill(program, SIGTERM);
  EXPECT_EQ(exitStatus(program), 0);
  EXPECT_FALSE(fs::exists(lockFile));
}

// A save that fails at the end: the engineer chooses; no one there, a recovery file.
class FailedSaveDrive : public HoldersDrive {
 protected:
  // The workbook on a file system with no room left for a second copy of it.
  bool onAFullDisk() {
    const fs::path disk = folder.path() / "disk";
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0) return false;
    mounted = disk;
    const fs::path moved = disk / "tower.xlsm";
    fs::copy_file(workbook, moved);
    workbook = moved;
    lockFile = WorkbookLock::fileFor(workbook);
    {
      std::ofstream filler(disk / "filler", std::ios::binary);
      const std::string block(4096, 'x');
      while (filler.write(block.data(), block.size())) filler.flush();
    }
    fs::resize_file(disk / "filler", fs::file_size(disk / "filler") - 8192);  // the lock's room
    return true;
  }
  void TearDown() override {
    if (!mounted.empty()) ::umount2(mounted.c_str(), MNT_DETACH);
    HoldersDrive::TearDown();
  }
  std::vector<std::string> changeThenExit(const std::vector<std::string>& answers = {}) const {
    return with(typeThenExit(workbook, "Text3", "12"), answers);
  }
  fs::path mounted;
};

TEST_F(FailedSaveDrive, OnAFullDiskTheAnswersChooseWhereTheChangesGo) {
  if (!onAFullDisk()) GTEST_SKIP() << "no file system of our own can be mounted here";
  const std::string before = fileContents(workbook);

  const fs::path elsewhere = folder.path() / "elsewhere.xlsm";
  const DriveRun saved =
      folder.drive(changeThenExit({"--answer", "elsewhere=" + elsewhere.string()}));
  EXPECT_EQ(saved.status, 0) << saved.errors;
  const Log told = messages(saved);
  ASSERT_THAT(told, SizeIs(2));
  EXPECT_THAT(told[0], HasSubstr("could not be saved as " + workbook.string() +
                                 ": no space left on the device"));
  EXPECT_THAT(told[0], HasSubstr(R"("buttons":"SaveRetryEnd","answer":"Save elsewhere")"));
  EXPECT_THAT(told[1], HasSubstr("were saved as " + elsewhere.string()));
  EXPECT_THAT(linesWith(saved.log, R"({"event":"file dialog")"), SizeIs(1));
  EXPECT_EQ(setting(elsewhere, "D13"), CellValue::number(12));

  const DriveRun ended = folder.drive(changeThenExit({"--answer", "retry", "end"}));
  EXPECT_EQ(ended.status, 1) << ended.errors;
  const Log asked = messages(ended);
  ASSERT_THAT(asked, SizeIs(2));
  EXPECT_THAT(asked[0], HasSubstr(R"("answer":"Try again")"));
  EXPECT_THAT(asked[1], HasSubstr(R"("answer":"End without saving")"));

  // No answer: no room beside the workbook either, so the user's data folder.
  const DriveRun unanswered = folder.drive(changeThenExit());
  EXPECT_EQ(unanswered.status, 1) << unanswered.errors;
  const Log recovered = messages(unanswered);
  ASSERT_THAT(recovered, SizeIs(2));
  EXPECT_THAT(recovered[0], HasSubstr(R"("answer":"none")"));
  const std::vector<fs::path> files =
      besides(data / "zendavo" / "recovery" / "tower.xlsm", "recovery");
  ASSERT_THAT(files, SizeIs(1));
  EXPECT_THAT(recovered[1], HasSubstr("saved in the recovery file " + files[0].string()));
  EXPECT_THAT(unanswered.errors, HasSubstr(files[0].string()));
  EXPECT_EQ(setting(files[0], "D13"), CellValue::number(12));

  EXPECT_TRUE(fileContents(workbook) == before);
  EXPECT_FALSE(fs::exists(lockFile));
}

// A read-only workbook is told at once; with no answer at the end its changes go beside it.
TEST_F(FailedSaveDrive, AReadOnlyWorkbookIsToldAtTheStartAndRecoveredBesideIt) {
  fs::permissions(workbook, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const DriveRun run = folder.drive(changeThenExit());
  EXPECT_EQ(run.status, 1) << run.errors;
  const Log told = messages(run);
  ASSERT_THAT(told, SizeIs(3));
  EXPECT_THAT(told[0],
              HasSubstr(workbook.string() + " cannot be written back: the file is read-only"));
  EXPECT_THAT(told[1], HasSubstr(R"("answer":"none")"));
  const std::vector<fs::path> files = besides(workbook, "recovery");
  ASSERT_THAT(files, SizeIs(1));
  EXPECT_THAT(told[2], HasSubstr(files[0].string()));
  EXPECT_EQ(setting(files[0], "D13"), CellValue::number(12));
}

}  // namespace
