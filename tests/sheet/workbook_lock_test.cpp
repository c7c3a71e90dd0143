#include "platform/sheet/workbook_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "platform/runtime/failure.h"
#include "tests/sheet/test_files.h"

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
