#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "platform/runtime/user_data.h"
#include "platform/sheet/recovery.h"
#include "platform/sheet/sheet.h"
#include "tests/sheet/test_files.h"

// A changed workbook is copied into the user's recovery folder as it changes; a copy that its
// program left behind is offered when the workbook is next opened.
namespace platform::sheet {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::num;
using ::testing::SizeIs;

class RecoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testing::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    file = folder / "tower.xlsm";
    Workbook::fromCells("13!AP15 = \"v9\"\n2!B2 = 1\n")->saveAs(file);
  }
  void TearDown() override {
    Application::reset();
    ::unsetenv("XDG_DATA_HOME");
  }

  // The workbook read from its file with B2 changed.
  std::unique_ptr<Workbook> changed(double b2) const {
    auto book = Workbook::load(file);
    book->worksheet(2).range("B2").setValue(num(b2));
    return book;
  }
  // What the recovery folder holds, by name.
  std::vector<std::string> recoveryFiles() const {
    std::vector<std::string> names;
    std::error_code none;
    for (const auto& entry : fs::directory_iterator(recoveryFolder(), none))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path copyFile() const {
    for (const std::string& name : recoveryFiles())
      if (name.ends_with(".xlsm")) return recoveryFolder() / name;
    return {};
  }
  // A copy with B2 changed, left as a program that was killed leaves it.
  void leaveACopy(double b2) const {
    auto book = changed(b2);
    book->keepRecoveryCopy();
    ASSERT_FALSE(copyFile().empty());
  }
  // Opens the workbook, answering the offer of a copy with `yes`; the questions and
  // notices in `asked` and `told`.
  std::unique_ptr<Workbook> reopen(bool yes) {
    return Workbook::loadRecovering(
        file, [&](const std::string& text) { told.push_back(text); },
        [&](const std::string& question) {
          asked.push_back(question);
          return yes;
        });
  }
  static CellValue b2Of(const fs::path& workbook) {
    return Workbook::load(workbook)->worksheet(2).range("B2").value();
  }

  fs::path folder;
  fs::path file;
  std::vector<std::string> asked, told;
};

ino_t inodeOf(const fs::path& file) {
  struct stat status {};
  return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

TEST_F(RecoveryTest, ACopyFollowsEachChangeAndGoesWithTheSave) {
  auto book = Workbook::load(file);
  book->keepRecoveryCopy();
  EXPECT_THAT(recoveryFiles(), IsEmpty()) << "nothing changed";

  book->worksheet(2).range("B2").setValue(num(2));
  book->keepRecoveryCopy();
  ASSERT_THAT(recoveryFiles(), SizeIs(2));
  const fs::path copy = copyFile();
  EXPECT_EQ(b2Of(copy), num(2));
  EXPECT_TRUE(fs::exists(fs::path(copy).replace_extension(".lock")));
  const ino_t first = inodeOf(copy);
  book->keepRecoveryCopy();
  EXPECT_EQ(inodeOf(copy), first) << "no change since the copy";

  book->worksheet(2).range("B2").setValue(num(3));
  book->keepRecoveryCopy();
  EXPECT_NE(inodeOf(copy), first);
  EXPECT_EQ(b2Of(copy), num(3));
  EXPECT_THAT(recoveryFiles(), SizeIs(2));

  EXPECT_EQ(book->save(), "");
  EXPECT_THAT(recoveryFiles(), IsEmpty());
  EXPECT_EQ(b2Of(file), num(3));
}

TEST_F(RecoveryTest, ACopyThatItsProgramStillHoldsIsNotOffered) {
  auto running = changed(2);
  running->keepRecoveryCopy();
  const auto book = reopen(true);
  EXPECT_THAT(asked, IsEmpty());
  EXPECT_EQ(book->worksheet(2).range("B2").value(), num(1));
  EXPECT_FALSE(book->changed());
  EXPECT_THAT(recoveryFiles(), SizeIs(2));
}

TEST_F(RecoveryTest, YesContinuesFromTheCopyWhichGoesOnceSaved) {
  leaveACopy(2);
  auto book = reopen(true);
  ASSERT_THAT(asked, SizeIs(1));
  EXPECT_THAT(asked[0], HasSubstr("your changes to the workbook " + file.string() +
                                  ". A recovery copy of them was written on 20"));
  EXPECT_THAT(told, IsEmpty());
  EXPECT_EQ(book->file(), file);
  EXPECT_TRUE(book->changed());
  EXPECT_EQ(book->worksheet(2).range("B2").value(), num(2));

  book->keepRecoveryCopy();
  EXPECT_THAT(recoveryFiles(), SizeIs(2)) << "the copy holds what the workbook holds";
  EXPECT_EQ(book->save(), "");
  EXPECT_EQ(b2Of(file), num(2));
  EXPECT_EQ(b2Of(fs::path(file) += ".bak"), num(1));
  EXPECT_THAT(recoveryFiles(), IsEmpty());
}

TEST_F(RecoveryTest, NoKeepsTheCopyBesideTheWorkbookAndAsksNoMore) {
  leaveACopy(2);
  const auto book = reopen(false);
  ASSERT_THAT(asked, SizeIs(1));
  EXPECT_EQ(book->worksheet(2).range("B2").value(), num(1));
  EXPECT_FALSE(book->changed());
  ASSERT_THAT(told, SizeIs(1));
  const std::string keptAs = " is kept as ";
  ASSERT_THAT(told[0], HasSubstr(keptAs));
  const fs::path kept = told[0].substr(told[0].find(keptAs) + keptAs.size());
  EXPECT_EQ(kept.parent_path(), folder);
  EXPECT_TRUE(kept.filename().string().starts_with("tower (Zendavo recovery 20")) << kept;
  EXPECT_EQ(kept.extension(), ".xlsm");
  EXPECT_EQ(b2Of(kept), num(2));
  EXPECT_THAT(recoveryFiles(), IsEmpty());

  asked.clear();
  reopen(false);
  EXPECT_THAT(asked, IsEmpty());
}

TEST_F(RecoveryTest, ACopyIsOfferedWhicheverLinkReachesTheWorkbook) {
  leaveACopy(2);
  const fs::path link = folder / "link.xlsx";
  fs::create_symlink(file.filename(), link);
  file = link;
  const auto book = reopen(true);
  EXPECT_THAT(asked, SizeIs(1));
  EXPECT_EQ(book->worksheet(2).range("B2").value(), num(2));
}

// The copy was taken from the file as it was read then: a file written since is another
// program's work, and the recovered version goes beside it.
TEST_F(RecoveryTest, TheRecoveredVersionIsNeverSavedOverAFileChangedSinceTheCopy) {
  leaveACopy(2);
  Workbook::fromCells("13!AP15 = \"v9\"\n2!B2 = 7\n")->saveAs(file);
  auto book = reopen(true);
  const std::string notice = book->save();
  EXPECT_THAT(notice, HasSubstr("was changed by another program since it was opened"));
  EXPECT_EQ(b2Of(file), num(7));
  EXPECT_EQ(b2Of(book->file()), num(2));
  EXPECT_THAT(recoveryFiles(), IsEmpty());
}

// Where the end cannot save the workbook, its copy goes only when the engineer gives the
// changes up; where they are lost, it stays for the next start.
TEST_F(RecoveryTest, AFailedSaveKeepsTheCopyUnlessTheChangesAreGivenUp) {
  for (const bool givenUp : {true, false}) {
    SCOPED_TRACE(givenUp ? "given up" : "lost");
    Application::reset();
    fs::create_directories(folder / "gone");
    file = folder / "gone" / "tower.xlsm";
    Workbook::fromCells("13!AP15 = \"v9\"\n2!B2 = 1\n")->saveAs(file);
    Application::install(changed(2)).activeWorkbook().keepRecoveryCopy();
    ASSERT_FALSE(copyFile().empty());
    fs::remove_all(folder / "gone");
    int failures = 0;
    Application::saveChangedWorkbooks([&](const FailedSave& failed) {
      ++failures;
      if (givenUp) failed.giveUp();
    });
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(copyFile().empty(), givenUp);
    Application::reset();
    fs::remove_all(recoveryFolder());
  }
}

// A large workbook's copies would keep the engineer waiting at every change.
TEST_F(RecoveryTest, ACopyThatTakesLongerThanHalfASecondIsTakenAtMostOnceAMinute) {
  const FileIdentity read = FileIdentity::of(file).value();
  const auto slowly = [] {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    return std::string("slow");
  };
  const auto quickly = [] { return std::string("quick"); };
  const auto unchecked = [](const std::string&) {};
  auto slow = RecoveryCopy::make(file, read);
  auto quick = RecoveryCopy::make(file, read);
  EXPECT_TRUE(slow->due(1));
  slow->write(1, slowly, unchecked);
  quick->write(1, quickly, unchecked);
  EXPECT_FALSE(slow->due(2));
  EXPECT_TRUE(quick->due(2));
  EXPECT_FALSE(quick->due(1));
}

// A program that ended before its first copy leaves only the lock file, which goes.
TEST_F(RecoveryTest, ALockFileWithoutACopyIsClearedAway) {
  RecoveryCopy::make(file, FileIdentity::of(file).value());
  EXPECT_THAT(recoveryFiles(), SizeIs(1));
  EXPECT_THAT(RecoveryCopy::leftFor(file), IsEmpty());
  EXPECT_THAT(recoveryFiles(), IsEmpty());
}

}  // namespace
}  // namespace platform::sheet
