#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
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

// The files "<stem> (Zendavo ...)<ext>" beside `workbook`, its stem shortened where the name
// would not fit.
std::vector<fs::path> besides(const fs::path& workbook, const std::string& kind = "") {
  std::vector<fs::path> found;
  const std::string note = " (Zendavo " + kind;
  for (const auto& entry : fs::directory_iterator(workbook.parent_path())) {
    const std::string name = entry.path().filename();
    const std::size_t at = name.find(note);
    if (at != std::string::npos && at > 0 &&
        workbook.stem().string().starts_with(name.substr(0, at)))
      found.push_back(entry.path());
  }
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

// Three programs on one workbook, each typing another setting, all open at once and then ending
// at the same time: the first to hold it writes it back, the others are told and go beside it.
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
  EXPECT_EQ(readOnly, 2u) << "one program holds the workbook, the others find it held";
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

// What a folder entry is and holds, without following a link: its kind, owner, mode and
// bytes, or a link's target.
std::string entryOf(const fs::path& file) {
  struct stat status {};
  if (::lstat(file.c_str(), &status) != 0) return "none";
  std::string entry = std::to_string(status.st_mode) + " " + std::to_string(status.st_uid);
  if (S_ISLNK(status.st_mode)) return entry + " -> " + fs::read_symlink(file).string();
  return S_ISREG(status.st_mode) ? entry + " " + fileContents(file) : entry;
}

constexpr uid_t kColleague = 4321;
const std::string kColleaguesLine =
    ",colleague,workstation-7,18.12.2026 02:30,file:///home/colleague/.config/libreoffice/4;";

// A shared folder that everyone may write, a workbook in it that LibreOffice holds for a
// colleague: a second user's program names the colleague, leaves the workbook and the lock
// as they are, and puts the edit beside it.
TEST_F(HoldersDrive, AColleaguesLockIsNeverWrittenAndTheEditGoesBesideIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "a test that is not the superuser runs as one user only";
  std::ofstream(lockFile) << kColleaguesLine;
  for (const fs::path& file : {workbook, lockFile})
    ASSERT_EQ(::chown(file.c_str(), kColleague, kColleague), 0);
  fs::permissions(workbook, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::group_write | fs::perms::others_read |
                                fs::perms::others_write);
  const std::string workbookBefore = entryOf(workbook), lockBefore = entryOf(lockFile);

  const DriveRun run = folder.driveUnprivileged(typeThenExit(workbook, "Text3", "12"));
  EXPECT_EQ(run.status, 0) << run.errors;
  const Log told = messages(run);
  ASSERT_THAT(told, SizeIs(2));
  EXPECT_THAT(told[0], HasSubstr(workbook.string() +
                                 " is in use by colleague on workstation-7 since 18.12.2026 "
                                 "02:30: it is opened read-only"));
  EXPECT_EQ(entryOf(workbook), workbookBefore);
  EXPECT_EQ(entryOf(lockFile), lockBefore);
  ASSERT_THAT(besides(workbook), SizeIs(1));
  EXPECT_EQ(setting(besides(workbook)[0], "D13"), CellValue::number(12));
}

// Lock files that are no plain lock line of this user's: each workbook opens read-only at
// once, and nothing is written but the engineer's version beside it, the programs running
// all at the same time. Reading such a lock costs no more memory than reading none.
TEST_F(HoldersDrive, AnOddLockFileHoldsTheWorkbookAndOnlyTheEditBesideItIsWritten) {
  const fs::path important = folder.path() / "important.txt";
  std::ofstream(important) << "keep";
  const struct {
    const char* name;
    std::function<void(const fs::path& lock)> make;
  } cases[] = {
      {"link", [&](const fs::path& lock) { fs::create_symlink(important, lock); }},
      {"second name", [&](const fs::path& lock) { fs::create_hard_link(important, lock); }},
      {"dangling", [](const fs::path& lock) { fs::create_symlink("else/absent.txt", lock); }},
      {"zero", [](const fs::path& lock) { fs::create_symlink("/dev/zero", lock); }},
      {"folder", [](const fs::path& lock) { fs::create_directory(lock); }},
      {"fifo", [](const fs::path& lock) { ::mkfifo(lock.c_str(), 0644); }},
      {"long", [](const fs::path& lock) { std::ofstream(lock) << std::string(1 << 20, 'x'); }},
      {"unreadable",
       [](const fs::path& lock) {
         std::ofstream(lock) << kColleaguesLine;
         if (::geteuid() == 0 && ::chown(lock.c_str(), kColleague, kColleague) != 0) return;
         ::chmod(lock.c_str(), 0);
       }},
  };
  std::vector<std::vector<std::string>> runs;
  std::vector<fs::path> workbooks;
  std::vector<std::string> before;
  for (const auto& c : cases) {
    const fs::path copy = folder.path() / (std::string(c.name) + ".xlsm");
    fs::copy_file(workbook, copy);
    c.make(WorkbookLock::fileFor(copy));
    workbooks.push_back(copy);
    before.push_back(entryOf(WorkbookLock::fileFor(copy)));
    runs.push_back(typeThenExit(copy, "Text3", "12"));
  }
  const std::string original = fileContents(workbook);
  runs.push_back(typeThenExit(workbook, "Text3", "12"));  // held by no one, for its memory
  const std::vector<DriveRun> ran = folder.driveAtOnce(runs);
  const long plainKib = ran.back().peakKib;

  for (std::size_t i = 0; i < workbooks.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(ran[i].status, 0) << ran[i].errors;
    EXPECT_THAT(linesWith(messages(ran[i]), ": it is opened read-only"), SizeIs(1));
    EXPECT_LT(ran[i].peakKib, plainKib + (16 << 10));
    EXPECT_TRUE(fileContents(workbooks[i]) == original) << "not written in place";
    EXPECT_EQ(entryOf(WorkbookLock::fileFor(workbooks[i])), before[i]);
    ASSERT_THAT(besides(workbooks[i]), SizeIs(1));
    EXPECT_EQ(setting(besides(workbooks[i])[0], "D13"), CellValue::number(12));
  }
  EXPECT_EQ(fileContents(important), "keep");
  EXPECT_FALSE(fs::exists(folder.path() / "else"));
}

// One copy opens the workbook by a link, another by its target while the first holds it: one
// lock, one holder.
TEST_F(HoldersDrive, ALinkAndItsTargetAreOneWorkbookWithOneHolder) {
  const fs::path link = folder.path() / "link.xlsm";
  fs::create_symlink(workbook.filename(), link);
  BackgroundDrive first =
      folder.driveInBackground(holdingBeforeTheLast(typeThenExit(link, "Text3", "12")));
  ASSERT_TRUE(first.waitForLog(kHolding));
  const DriveRun second = folder.drive(typeThenExit(workbook, "Text15", "25"));
  folder.write("go", "");
  const DriveRun editing = first.finish();
  EXPECT_EQ(editing.status, 0) << editing.errors;
  EXPECT_THAT(messages(editing), IsEmpty());
  EXPECT_EQ(second.status, 0) << second.errors;
  ASSERT_THAT(messages(second), SizeIs(2));
  EXPECT_THAT(messages(second)[0], HasSubstr("(another copy of Zendavo): it is opened read-only"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(setting(workbook, "D13"), CellValue::number(12));
  ASSERT_THAT(besides(workbook), SizeIs(1));
  EXPECT_EQ(setting(besides(workbook)[0], "H11"), CellValue::number(25));
  EXPECT_FALSE(fs::exists(lockFile));
}

// Names as long as a name may be: a workbook whose lock file's name would not fit is held by
// its own file and edited in place, the engineer told that LibreOffice cannot see it; one
// that LibreOffice holds goes beside itself under a name that fits.
TEST_F(HoldersDrive, ALongNameIsEditedInPlaceAndBesideItselfWhereAnotherProgramHoldsIt) {
  std::string persian;
  for (int i = 0; i < 110; ++i) persian += "\u0634";
  const fs::path unlockable = folder.path() / (std::string(245, 'a') + ".xlsm");
  const fs::path held = folder.path() / (persian + ".xlsm");
  for (const fs::path& file : {unlockable, held}) fs::copy_file(workbook, file);
  fs::copy_file(ZENDAVO_SOURCE_DIR "/tests/sheet/fixtures/libreoffice-lock",
                WorkbookLock::fileFor(held));
  const std::vector<DriveRun> ran = folder.driveAtOnce(
      {typeThenExit(unlockable, "Text3", "12"), typeThenExit(held, "Text3", "12")});
  for (const DriveRun& run : ran) EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_THAT(messages(ran[0]), ElementsAre(HasSubstr("LibreOffice cannot see that you edit " +
                                                      unlockable.string())));
  EXPECT_EQ(setting(unlockable, "D13"), CellValue::number(12));
  EXPECT_THAT(besides(unlockable), IsEmpty());
  EXPECT_TRUE(fileContents(held) == fileContents(workbook));
  ASSERT_THAT(besides(held), SizeIs(1));
  EXPECT_LE(besides(held)[0].filename().string().size(), 255u);
  EXPECT_EQ(setting(besides(held)[0], "D13"), CellValue::number(12));
}

// Who a file is and who may use it: its number, owner, group, mode and access entries.
std::string whoMayUse(const fs::path& file) {
  struct stat status {};
  ::stat(file.c_str(), &status);
  char list[1024];
  const ssize_t size = ::getxattr(file.c_str(), "system.posix_acl_access", list, sizeof list);
  return std::to_string(status.st_ino) + " " + std::to_string(status.st_uid) + ":" +
         std::to_string(status.st_gid) + " " + std::to_string(status.st_mode) + " " +
         (size > 0 ? std::string(list, static_cast<std::size_t>(size)) : "");
}

// A copy of the workbook in a folder beside it that everyone may write, sticky as /tmp is.
fs::path inAStickyFolder(const fs::path& workbook) {
  const fs::path office = workbook.parent_path() / "office";
  fs::create_directory(office);
  fs::permissions(office, fs::perms::all | fs::perms::sticky_bit);
  fs::copy_file(workbook, office / workbook.filename());
  return office / workbook.filename();
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A colleague edits the owner's workbook in a sticky office folder, let by an access entry:
// the save writes into the file, which keeps its owner, mode and entries; the backup holds
// the workbook as it was, and nothing else is left beside it.
TEST_F(HoldersDrive, AColleaguesEditKeepsTheOwnersWorkbookAndWhoMayUseIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "a test that is not the superuser runs as one user only";
  const fs::path owners = inAStickyFolder(workbook);
  const fs::path office = owners.parent_path();
  ASSERT_EQ(::chown(owners.c_str(), kColleague, kColleague), 0);
  fs::permissions(owners, fs::perms::owner_read | fs::perms::owner_write);
  if (std::system(("setfacl -m u:nobody:rw " + owners.string() + " 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "no access entry can be set here";
  const std::string before = whoMayUse(owners);

  const DriveRun run = folder.driveUnprivileged(typeThenExit(owners, "Text3", "12"));
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_THAT(messages(run), IsEmpty());
  EXPECT_EQ(setting(owners, "D13"), CellValue::number(12));
  EXPECT_EQ(whoMayUse(owners), before);
  EXPECT_THAT(namesIn(office), ElementsAre("tower.xlsm", "tower.xlsm.bak"));
  EXPECT_EQ(setting(office / "tower.xlsm.bak", "D13"), CellValue::number(8));
}

// The lock of a colleague's copy of Zendavo that was killed: in a sticky folder, where only
// the colleague may remove it, the workbook opens read-only saying why; elsewhere the
// engineer is asked, and Yes takes it over.
TEST_F(HoldersDrive, AColleaguesCopyThatEndedIsAskedAboutAndTakenOverWhereTheFolderLetsIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "a test that is not the superuser runs as one user only";
  const fs::path stuck = inAStickyFolder(workbook);
  for (const fs::path& file : {workbook, stuck}) {
    const fs::path lock = WorkbookLock::fileFor(file);
    std::ofstream(lock) << "Colleague,colleague,workstation-7,18.12.2026 02:30,"
                           "file:///home/colleague/.config/zendavo;";
    ASSERT_EQ(::chown(lock.c_str(), kColleague, kColleague), 0);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write | fs::perms::others_read |
                              fs::perms::others_write);
  }
  const std::string held =
      " is held by the lock of Colleague on workstation-7 since 18.12.2026 "
      "02:30 (left by a copy of Zendavo that no longer runs";
  const std::string stuckLock = entryOf(WorkbookLock::fileFor(stuck));

  const DriveRun refused = folder.driveUnprivileged(typeThenExit(stuck, "Text3", "12"));
  EXPECT_EQ(refused.status, 0) << refused.errors;
  const Log told = messages(refused);
  ASSERT_THAT(told, SizeIs(2));
  EXPECT_THAT(told[0], HasSubstr(stuck.string() + held + "; its lock file " +
                                 WorkbookLock::fileFor(stuck).string() +
                                 " cannot be replaced: its folder is sticky"));
  EXPECT_THAT(told[0], HasSubstr(": it is opened read-only"));
  EXPECT_EQ(entryOf(WorkbookLock::fileFor(stuck)), stuckLock);
  ASSERT_THAT(besides(stuck), SizeIs(1));

  const DriveRun taken =
      folder.driveUnprivileged(with(typeThenExit(workbook, "Text3", "12"), {"--answer", "yes"}));
  EXPECT_EQ(taken.status, 0) << taken.errors;
  ASSERT_THAT(messages(taken), SizeIs(1));
  EXPECT_THAT(messages(taken)[0], HasSubstr(workbook.string() + held + ")."));
  EXPECT_THAT(messages(taken)[0], HasSubstr(R"("buttons":"YesNo","answer":"Yes")"));
  EXPECT_EQ(setting(workbook, "D13"), CellValue::number(12));
  EXPECT_FALSE(fs::exists(lockFile));
  EXPECT_THAT(besides(workbook), IsEmpty());
}

// With no temporary folder to copy it into, the copy goes to the user's data folder: a rewrite
// in place by another program while the engineer thinks costs no edit.
TEST_F(HoldersDrive, ARewriteInPlaceWithoutATemporaryFolderCostsNoEdit) {
  const fs::path theirs = folder.path() / "theirs.xlsm";
  ASSERT_EQ(
      folder
          .driveOn(CellsText{kDesignedCells + "20!A1 = 9\n"}, {"--save-workbook", theirs.string()})
          .status,
      0);
  BackgroundDrive editing =
      folder.driveInBackground(holdingBeforeTheLast(typeThenExit(workbook, "Text3", "12")),
                               {{"TMPDIR", "/proc"}, {"XDG_DATA_HOME", data.string()}});
  ASSERT_TRUE(editing.waitForLog(kHolding));
  std::ofstream(workbook, std::ios::binary | std::ios::trunc) << fileContents(theirs);
  folder.write("go", "");
  const DriveRun run = editing.finish();
  EXPECT_EQ(run.status, 0) << run.errors;
  ASSERT_THAT(messages(run), SizeIs(1));
  EXPECT_THAT(messages(run)[0], HasSubstr("was changed by another program since it was opened"));
  EXPECT_TRUE(fileContents(workbook) == fileContents(theirs));
  ASSERT_THAT(besides(workbook), SizeIs(1));
  EXPECT_EQ(setting(besides(workbook)[0], "D13"), CellValue::number(12));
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
  for (int look = 0; look < 2400 && !fs::exists(lockFile); ++look) ::usleep(25'000);  // a minute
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
