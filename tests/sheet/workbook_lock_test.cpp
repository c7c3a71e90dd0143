#include "platform/sheet/workbook_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <map>
#include <regex>

#include "platform/runtime/descriptor.h"
#include "platform/runtime/failure.h"
#include "platform/runtime/held_file.h"
#include "platform/sheet/sheet.h"
#include "tests/sheet/test_files.h"
#include "tests/support/other_users.h"

namespace platform::sheet {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class WorkbookLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testing::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    lockFile = WorkbookLock::fileFor(workbook());
  }
  fs::path workbook() const { return folder / "tower, east.xlsm"; }
  void leave(const std::string& line) const { std::ofstream(lockFile, std::ios::binary) << line; }

  fs::path folder, lockFile;
};

TEST_F(WorkbookLockTest, TheLockFileBesideTheWorkbookHasTheFieldsThatSpreadsheetProgramsWrite) {
  EXPECT_EQ(lockFile, folder / ".~lock.tower, east.xlsm#");
  {
    auto taken = WorkbookLock::take(workbook(), false);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<WorkbookLock>>(taken));
    const std::string line = contents(lockFile);
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    // name, system user, host, "DD.MM.YYYY HH:MM", the profile's address, and ";"
    EXPECT_TRUE(std::regex_match(
        line, std::regex("[^,;]*,[^,;]+," + std::string(host) +
                         ",[0-3][0-9]\\.[01][0-9]\\.20[0-9][0-9] [0-2][0-9]:[0-5][0-9],file:///"
                         "[^,;]*/zendavo;")))
        << line;
  }
  EXPECT_FALSE(fs::exists(lockFile)) << "the lock goes with the holder";
}

TEST_F(WorkbookLockTest, ARunningHolderIsNeverTakenOverAndIsNamed) {
  auto first = WorkbookLock::take(workbook(), false);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<WorkbookLock>>(first));
  for (bool overOthers : {false, true}) {
    const auto second = WorkbookLock::take(workbook(), overOthers);
    ASSERT_TRUE(std::holds_alternative<Holder>(second));
    const Holder& holder = std::get<Holder>(second);
    EXPECT_TRUE(holder.thisProgram);
    EXPECT_FALSE(holder.name.empty());
    EXPECT_FALSE(holder.since.empty());
  }
  EXPECT_TRUE(fs::exists(lockFile)) << "a refused copy leaves the holder's lock";
}

// Without its advisory lock, our lock file was left by a copy that no longer runs.
TEST_F(WorkbookLockTest, ALockLeftByACopyThatEndedIsTakenOver) {
  leave(",,drafting-pc,01.01.2026 08:00,file:///home/engineer/.config/zendavo;");
  const auto taken = WorkbookLock::take(workbook(), false);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<WorkbookLock>>(taken));
  EXPECT_EQ(contents(lockFile).find("01.01.2026"), std::string::npos);
}

// The lock that LibreOffice Calc 7.4 wrote beside a workbook it had open.
TEST_F(WorkbookLockTest, ASpreadsheetProgramsLockIsTakenOverOnlyWhenAsked) {
  fs::copy_file(ZENDAVO_SOURCE_DIR "/tests/sheet/fixtures/libreoffice-lock", lockFile);
  const auto refused = WorkbookLock::take(workbook(), false);
  ASSERT_TRUE(std::holds_alternative<Holder>(refused));
  const Holder& holder = std::get<Holder>(refused);
  EXPECT_EQ(holder.name, "engineer");
  EXPECT_EQ(holder.host, "vm");
  EXPECT_EQ(holder.since, "17.12.2026 23:26");
  EXPECT_FALSE(holder.thisProgram);
  EXPECT_NE(contents(lockFile).find("libreoffice"), std::string::npos) << "left as it was";

  const auto taken = WorkbookLock::take(workbook(), true);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<WorkbookLock>>(taken));
  EXPECT_NE(contents(lockFile).find("/zendavo;"), std::string::npos);
}

// A spreadsheet program told to open the workbook all the same writes its own lock, in the
// file or as a new one: that lock stays when this process lets go.
TEST_F(WorkbookLockTest, TheLockOfAProgramThatTookItOverStays) {
  const std::string theirs =
      ",engineer,pc,17.12.2026 22:00,file:///home/engineer/.config/libreoffice/4;";
  for (bool newFile : {false, true}) {
    {
      const auto taken = WorkbookLock::take(workbook(), false);
      ASSERT_TRUE(std::holds_alternative<std::unique_ptr<WorkbookLock>>(taken));
      if (newFile) fs::remove(lockFile);
      leave(theirs);
    }
    EXPECT_EQ(contents(lockFile), theirs) << newFile;
    fs::remove(lockFile);
  }
}

TEST_F(WorkbookLockTest, AFolderWithoutRoomForTheLockFails) {
  EXPECT_THROW(WorkbookLock::take(folder / "absent" / "tower.xlsm", false), Failure);
}

TEST_F(WorkbookLockTest, ALinkAndItsTargetShareOneLock) {
  const fs::path link = folder / "link.xlsm";
  fs::create_symlink(workbook().filename(), link);
  EXPECT_EQ(WorkbookLock::fileFor(link), lockFile);
  const auto first = WorkbookLock::take(link, false);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<WorkbookLock>>(first));
  const auto second = WorkbookLock::take(workbook(), false);
  ASSERT_TRUE(std::holds_alternative<Holder>(second));
  EXPECT_TRUE(std::get<Holder>(second).thisProgram);
}

// What a folder holds, entry by entry: a link's target, a file's mode, owner and bytes.
std::map<std::string, std::string> entriesOf(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder)) {
    struct stat status {};
    ::lstat(entry.path().c_str(), &status);
    std::string& described = entries[entry.path().filename()];
    described = std::to_string(status.st_mode) + " " + std::to_string(status.st_uid) + " " +
                std::to_string(status.st_size);
    if (S_ISLNK(status.st_mode)) described += " -> " + fs::read_symlink(entry.path()).string();
    if (S_ISREG(status.st_mode)) described += " " + contents(entry.path());
  }
  return entries;
}

constexpr uid_t kColleague = 4321;
const std::string kColleaguesLine =
    ",colleague,workstation-7,18.12.2026 02:30,file:///home/colleague/.config/libreoffice/4;";
// The lock of a colleague's copy of this program, and one of this user's that ended.
const std::string kColleaguesCopy =
    "Colleague,colleague,workstation-7,18.12.2026 02:30,file:///home/colleague/.config/zendavo;";
const std::string kEndedCopy =
    ",,drafting-pc,01.01.2026 08:00,file:///home/engineer/.config/zendavo;";

// A lock file that is not a plain file of this user's that can be read is evidence only: the
// workbook is held, the lock read no further than a few kilobytes, and nothing of the lock or
// outside it written, whatever the engineer answers to taking it over.
TEST_F(WorkbookLockTest, AnOddLockFileHoldsTheWorkbookAndIsLeftAsItIs) {
  const bool root = ::geteuid() == 0;
  const auto another = [this](mode_t mode) {
    leave(kColleaguesLine);
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(lockFile.c_str(), kColleague, kColleague), 0);
    }
    ::chmod(lockFile.c_str(), mode);
  };
  const struct {
    const char* lock;
    std::function<void()> make;
    bool takenWhenAsked;  // this user's plain lock, which the engineer may take over
    const char* named;    // the holder named, where the test knows it
  } cases[] = {
      {"a link to a file",
       [&] {
         testing::writeText(folder / "important.txt", "keep");
         fs::create_symlink("important.txt", lockFile);
       },
       false, "another program"},
      {"a link to an empty file",
       [&] {
         testing::writeText(folder / "empty.txt", "");
         fs::create_symlink(folder / "empty.txt", lockFile);
       },
       false, "another program"},
      {"a dangling link", [&] { fs::create_symlink("else/absent.txt", lockFile); }, false,
       "another program"},
      {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", lockFile); }, false,
       "another program"},
      {"a directory", [&] { fs::create_directory(lockFile); }, false, "another program"},
      {"a fifo", [&] { ASSERT_EQ(::mkfifo(lockFile.c_str(), 0644), 0); }, false, "another program"},
      {"1 MB without separators", [&] { leave(std::string(1 << 20, 'x')); }, true, nullptr},
      // A lock of this user's that ended, as the lock would be taken over silently.
      {"a second name of another file",
       [&] {
         testing::writeText(folder / "precious.rc", kEndedCopy);
         fs::create_hard_link(folder / "precious.rc", lockFile);
       },
       false, nullptr},
      // Where the test cannot give it away, a lock that this user cannot read.
      {"another user's lock that others cannot read", [&] { another(0); }, false, nullptr},
      {"another user's lock that others can read", [&] { another(0644); }, false,
       root ? "colleague" : nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lock);
    SetUp();
    c.make();
    const auto before = entriesOf(folder);
    for (bool overOthers : {false, true}) {
      const auto taken = WorkbookLock::take(workbook(), overOthers);
      if (overOthers && c.takenWhenAsked) {
        EXPECT_TRUE(std::holds_alternative<std::unique_ptr<WorkbookLock>>(taken));
        continue;
      }
      ASSERT_TRUE(std::holds_alternative<Holder>(taken)) << overOthers;
      const Holder& holder = std::get<Holder>(taken);
      EXPECT_FALSE(holder.thisProgram);
      EXPECT_EQ(holder.mayTakeOver, c.takenWhenAsked);
      EXPECT_LE(holder.name.size(), 80u);
      EXPECT_FALSE(holder.since.empty());
      if (c.named) {
        EXPECT_EQ(holder.name, c.named);
      }
      EXPECT_EQ(entriesOf(folder), before);
    }
    EXPECT_FALSE(fs::exists(folder / "else"));
  }
}

// Runs `check` in a process of the user `user`: whether it gave true.
bool as(uid_t user, const std::function<bool()>& check) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(become({user, {user}}) && check() ? 0 : 1);
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const auto kNoAdvisoryLocks = [](int, int) {
  errno = ENOLCK;
  return -1;
};

// Another user's lock of a copy of this program tells by its advisory lock whether that copy
// runs: a free one was left by a copy that ended, which the engineer may take over; a held
// one, or one where the file system cannot tell, holds the workbook as LibreOffice's does.
TEST_F(WorkbookLockTest, AnotherUsersLockIsTakenOverOnlyWhereItsCopyEnded) {
  if (::geteuid() != 0) GTEST_SKIP() << "a test that is not the superuser runs as one user only";
  const struct {
    const char* lock;
    std::string line;
    bool running;   // its copy holds the advisory lock
    bool lockable;  // the file system keeps advisory locks
    bool ended;
  } cases[] = {
      {"a copy that ended", kColleaguesCopy, false, true, true},
      {"a copy that runs", kColleaguesCopy, true, true, false},
      {"a copy where advisory locks cannot tell", kColleaguesCopy, false, false, false},
      {"LibreOffice's", kColleaguesLine, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lock);
    SetUp();
    leave(c.line);
    ASSERT_EQ(::chown(lockFile.c_str(), kColleague, kColleague), 0);
    Descriptor running(c.running ? ::open(lockFile.c_str(), O_RDONLY) : -1);
    if (c.running) {
      ASSERT_EQ(::flock(running.get(), LOCK_EX | LOCK_NB), 0);
    }
    if (!c.lockable) advisoryLock = kNoAdvisoryLocks;
    const auto before = entriesOf(folder);
    const auto asked = WorkbookLock::take(workbook(), false);
    ASSERT_TRUE(std::holds_alternative<Holder>(asked));
    const Holder& holder = std::get<Holder>(asked);
    EXPECT_EQ(holder.ended, c.ended);
    EXPECT_EQ(holder.mayTakeOver, c.ended);
    EXPECT_EQ(holder.thisProgram, c.running);
    EXPECT_EQ(holder.host, "workstation-7");
    EXPECT_EQ(holder.since, "18.12.2026 02:30");
    EXPECT_EQ(entriesOf(folder), before);

    const auto taken = WorkbookLock::take(workbook(), true);
    advisoryLock = ::flock;
    EXPECT_EQ(std::holds_alternative<std::unique_ptr<WorkbookLock>>(taken), c.ended);
    if (c.ended) {
      EXPECT_NE(contents(lockFile).find("/zendavo;"), std::string::npos);
      EXPECT_EQ(contents(lockFile).find("workstation-7"), std::string::npos);
    } else {
      EXPECT_EQ(entriesOf(folder), before);
    }
  }
}

// In a sticky folder another user's lock is theirs to remove: a colleague's copy that
// ended holds the workbook, saying why it cannot be taken over.
TEST_F(WorkbookLockTest, AnotherUsersEndedCopyInAStickyFolderHoldsTheWorkbookSayingWhy) {
  if (::geteuid() != 0) GTEST_SKIP() << "a test that is not the superuser runs as one user only";
  if (!reachableByEveryone(folder)) GTEST_SKIP() << "other users cannot reach the build folder";
  ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
  leave(kColleaguesCopy);
  ASSERT_EQ(::chown(lockFile.c_str(), kColleague, kColleague), 0);
  const auto before = entriesOf(folder);
  EXPECT_TRUE(as(kColleague + 1, [&] {
    for (bool takeOver : {false, true}) {
      const auto taken = WorkbookLock::take(workbook(), takeOver);
      const Holder* holder = std::get_if<Holder>(&taken);
      if (!holder || !holder->ended || holder->mayTakeOver ||
          holder->lockProblem.find("sticky") == std::string::npos)
        return false;
    }
    return true;
  }));
  EXPECT_EQ(entriesOf(folder), before);
}

// A name whose lock file's name would not fit: the workbook file itself carries the advisory
// lock, and nothing is written beside it.
TEST_F(WorkbookLockTest, AWorkbookWhoseLockFileWouldNotFitIsHeldByItsOwnFile) {
  const fs::path book = folder / (std::string(244, 'a') + ".xlsm");
  testing::writeText(book, "workbook");
  const auto before = entriesOf(folder);
  {
    const auto taken = WorkbookLock::take(book, false);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<WorkbookLock>>(taken));
    EXPECT_TRUE(std::get<std::unique_ptr<WorkbookLock>>(taken)->seenByOtherCopies());
    EXPECT_FALSE(std::get<std::unique_ptr<WorkbookLock>>(taken)->seenByLibreOffice());
    for (bool takeOver : {false, true}) {
      const auto second = WorkbookLock::take(book, takeOver);
      ASSERT_TRUE(std::holds_alternative<Holder>(second));
      EXPECT_TRUE(std::get<Holder>(second).thisProgram);
      EXPECT_FALSE(std::get<Holder>(second).mayTakeOver);
    }
    EXPECT_EQ(entriesOf(folder), before);
  }
  EXPECT_TRUE(
      std::holds_alternative<std::unique_ptr<WorkbookLock>>(WorkbookLock::take(book, false)));
  EXPECT_EQ(entriesOf(folder), before);

  advisoryLock = kNoAdvisoryLocks;
  EXPECT_THROW(WorkbookLock::take(book, false), Failure) << "nothing would hold it";
  advisoryLock = ::flock;
}

// A save that replaces such a workbook's file locks the new file before it takes the name:
// another copy finds the workbook held after it as before. The engineer is told once that
// LibreOffice cannot see the holder.
TEST_F(WorkbookLockTest, ASaveKeepsAWorkbookHeldByItsOwnFileHeld) {
  const fs::path book = folder / (std::string(244, 'a') + ".xlsm");
  Workbook::fromCells("13!AP15 = \"v9\"")->saveAs(book);
  std::vector<std::string> told;
  setSpeaker({[&](std::string_view text) { told.emplace_back(text); }, {}});
  Application::openedByTheUser(book);
  Application::running()->worksheet(13).range("AQ15").setValue(CellValue::text("drawn"));
  struct stat opened {
  }, saved{};
  ASSERT_EQ(::stat(book.c_str(), &opened), 0);
  Application::saveChangedWorkbooks();
  ASSERT_EQ(::stat(book.c_str(), &saved), 0);
  EXPECT_NE(saved.st_ino, opened.st_ino) << "replaced by a rename";
  const auto other = WorkbookLock::take(book, false);
  ASSERT_TRUE(std::holds_alternative<Holder>(other));
  EXPECT_TRUE(std::get<Holder>(other).thisProgram);
  Application::reset();
  setSpeaker({});
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("LibreOffice cannot see that you edit " + book.string()),
            std::string::npos)
      << told[0];
  EXPECT_EQ(Workbook::load(book)->worksheet(13).range("AQ15").value(), CellValue::text("drawn"));
  EXPECT_TRUE(
      std::holds_alternative<std::unique_ptr<WorkbookLock>>(WorkbookLock::take(book, false)));
}

// A file system that keeps no advisory locks: flock fails with ENOLCK.
class WithoutAdvisoryLocks : public WorkbookLockTest {
 protected:
  void SetUp() override {
    WorkbookLockTest::SetUp();
    advisoryLock = kNoAdvisoryLocks;
  }
  void TearDown() override {
    advisoryLock = ::flock;
    Application::reset();
    setSpeaker({});
  }
};

// The lock file still tells LibreOffice and other copies who holds the workbook: a copy that
// finds it cannot tell whether its holder still runs, and asks as for another program's.
TEST_F(WithoutAdvisoryLocks, TheLockLineStillNamesTheHolder) {
  {
    const auto taken = WorkbookLock::take(workbook(), false);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<WorkbookLock>>(taken));
    EXPECT_FALSE(std::get<std::unique_ptr<WorkbookLock>>(taken)->seenByOtherCopies());
    const std::string line = contents(lockFile);
    const Holder named = holderOfLockLine(line);
    EXPECT_NE(named.name, "an unknown user") << line;

    const auto second = WorkbookLock::take(workbook(), false);
    ASSERT_TRUE(std::holds_alternative<Holder>(second));
    EXPECT_EQ(std::get<Holder>(second).name, named.name);
    EXPECT_FALSE(std::get<Holder>(second).thisProgram);
    EXPECT_TRUE(std::get<Holder>(second).mayTakeOver);
    EXPECT_EQ(contents(lockFile), line);
  }
  EXPECT_FALSE(fs::exists(lockFile));

  leave("");
  const auto taken = WorkbookLock::take(workbook(), false);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<WorkbookLock>>(taken));
  EXPECT_NE(contents(lockFile), "") << "an empty lock is never left so";
}

// The engineer is told once, and the workbook is edited in place.
TEST_F(WithoutAdvisoryLocks, TheWorkbookIsEditedAndTheEngineerToldOnce) {
  Workbook::fromCells("13!AP15 = \"v9\"")->saveAs(workbook());
  std::vector<std::string> told;
  setSpeaker({[&](std::string_view text) { told.emplace_back(text); }, {}});
  Application::openedByTheUser(workbook());
  Application::running()->worksheet(13).range("AQ15").setValue(CellValue::text("drawn"));
  EXPECT_FALSE(holderOfLockLine(contents(lockFile), "").name.empty()) << "the line names us";
  Application::saveChangedWorkbooks();
  Application::reset();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("Other copies of Zendavo cannot be detected"), std::string::npos)
      << told[0];
  EXPECT_EQ(told[0].find("unknown user"), std::string::npos) << told[0];
  EXPECT_EQ(Workbook::load(workbook())->worksheet(13).range("AQ15").value(),
            CellValue::text("drawn"));
  EXPECT_FALSE(fs::exists(lockFile));
}

TEST(LockLine, FieldsAreReadWithTheirEscapesAndTheSystemUserStandsInForAMissingName) {
  const struct {
    const char* line;
    const char* name;
    const char* host;
    const char* since;
  } cases[] = {
      {",engineer,pc,17.12.2026 21:45,file:///x;", "engineer", "pc", "17.12.2026 21:45"},
      {"Ada Lovelace,ada,pc,01.02.2026 03:04,file:///x;", "Ada Lovelace", "pc", "01.02.2026 03:04"},
      {"Smith\\, J\\;r,js,host\\\\a,d,u;", "Smith, J;r", "host\\a", "d"},
      {"", "an unknown user", "", ""},
  };
  for (const auto& c : cases) {
    const Holder holder = holderOfLockLine(c.line);
    EXPECT_EQ(holder.name, c.name) << c.line;
    EXPECT_EQ(holder.host, c.host) << c.line;
    EXPECT_EQ(holder.since, c.since) << c.line;
  }
}

}  // namespace
}  // namespace platform::sheet
