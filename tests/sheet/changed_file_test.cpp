#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "platform/sheet/archive.h"
#include "platform/sheet/file_snapshot.h"
#include "platform/sheet/sheet.h"
#include "tests/sheet/test_files.h"

// A workbook is written back only over the very file it was read from; otherwise it goes
// beside it under a name of its own.
namespace platform::sheet {
namespace {

namespace fs = std::filesystem;
using testing::num;
using testing::text;

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Writes into the file itself, as a plain copy over it does, and gives it back the
// modification time it had.
void rewriteInPlace(const fs::path& file, const std::string& bytes) {
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// The same bytes with one changed in the data of the package's first part.
std::string withFirstPartChanged(std::string bytes) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const std::size_t data = 30 + (at(26) | at(27) << 8) + (at(28) | at(29) << 8);
  bytes[data + 1] = static_cast<char>(bytes[data + 1] ^ 0x5a);
  return bytes;
}

class ChangedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testing::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    Workbook::fromCells("13!AP15 = \"v9\"\n2!B2 = 1\n")->saveAs(file());
    original = bytesOf(file());
  }
  fs::path file() const { return folder / "tower.xlsm"; }
  std::unique_ptr<Workbook> loadedAndChanged() const {
    auto book = Workbook::load(file());
    book->worksheet(2).range("B2").setValue(num(2));
    return book;
  }
  // The file that a save that left the workbook's file alone wrote, checked for the change.
  fs::path besideChecked(const std::string& notice) const {
    const std::regex besideName(".*saved beside it as (" + folder.string() +
                                "/tower \\(Zendavo 20[0-9][0-9]-[01][0-9]-[0-3][0-9] "
                                "[0-2][0-9]\\.[0-5][0-9]( [0-9]+)?\\)\\.xlsm)");
    std::smatch found;
    EXPECT_TRUE(std::regex_match(notice, found, besideName)) << notice;
    EXPECT_NE(notice.find("The workbook " + file().string() + " "), std::string::npos);
    const fs::path beside = found[1].str();
    const auto again = Workbook::load(beside);
    EXPECT_EQ(again->worksheet(2).range("B2").value(), num(2));
    EXPECT_EQ(again->worksheet(13).range("AP15").value(), text("v9"));
    const Archive before(std::string(original), "before"), after(beside);
    EXPECT_EQ(after.parts(), before.parts());
    EXPECT_EQ(after.read("xl/styles.xml"), before.read("xl/styles.xml"));
    return beside;
  }

  fs::path folder;
  std::string original;
};

TEST_F(ChangedFileTest, TheVeryFileReadIsOverwrittenKeepingABackup) {
  auto book = loadedAndChanged();
  EXPECT_EQ(book->save(), "");
  EXPECT_EQ(Workbook::load(file())->worksheet(2).range("B2").value(), num(2));
  EXPECT_TRUE(bytesOf(fs::path(file()) += ".bak") == original);
}

// A workbook with a second name: the save replaces the file at the workbook's name and says
// that the other name still holds the version before.
TEST_F(ChangedFileTest, AnotherNameOfTheWorkbookKeepsThePreviousVersionAndTheSaveSaysSo) {
  const fs::path other = folder / "tower-copy.xlsm";
  ASSERT_EQ(::link(file().c_str(), other.c_str()), 0);
  auto book = loadedAndChanged();
  EXPECT_EQ(book->save(), "The workbook " + file().string() +
                              " was saved, but its other name (a hard link) still holds the "
                              "version from before this save.");
  EXPECT_TRUE(bytesOf(other) == original);
  EXPECT_EQ(Workbook::load(file())->worksheet(2).range("B2").value(), num(2));
}

TEST_F(ChangedFileTest, AFileChangedSinceItWasReadIsLeftAsTheOtherProgramWroteIt) {
  const struct {
    const char* how;
    void (*change)(const fs::path& file, const std::string& bytes);
    bool left;  // a file stays at the workbook's name
  } cases[] = {
      {"rewritten in place, of the same size and time, one part changed",
       [](const fs::path& file, const std::string& bytes) {
         rewriteInPlace(file, withFirstPartChanged(bytes));
       },
       true},
      {"replaced by another file",
       [](const fs::path& file, const std::string& bytes) {
         const fs::path other = fs::path(file) += ".other";
         std::ofstream(other, std::ios::binary) << withFirstPartChanged(bytes);
         fs::rename(other, file);
       },
       true},
      {"removed", [](const fs::path& file, const std::string&) { fs::remove(file); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    SetUp();
    auto book = loadedAndChanged();
    c.change(file(), original);
    const std::string theirs = bytesOf(file());
    const fs::path beside = besideChecked(book->save());
    EXPECT_EQ(fs::exists(file()), c.left);
    EXPECT_TRUE(bytesOf(file()) == theirs);
    EXPECT_FALSE(fs::exists(fs::path(file()) += ".bak"));
    EXPECT_EQ(book->file(), beside) << "the workbook is the file it went to from now on";
  }
}

// Where the folder for temporary files cannot be written, the private copy goes to the user's
// data folder, and where that cannot be written either, to memory: a rewrite in place by
// another program still costs no edit.
TEST_F(ChangedFileTest, WithoutATemporaryFolderTheCopyIsKeptElsewhere) {
  // No file can be made in /proc, whoever runs the test.
  const struct {
    const char* where;
    const char* temporary;
    const char* data;
  } cases[] = {{"in the data folder", "/proc", nullptr}, {"in memory", "/proc", "/proc"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    SetUp();
    const fs::path data = folder / "data";
    ::setenv("TMPDIR", c.temporary, 1);
    ::setenv("XDG_DATA_HOME", c.data ? c.data : data.c_str(), 1);
    auto book = loadedAndChanged();
    ::unsetenv("TMPDIR");
    ::unsetenv("XDG_DATA_HOME");
    rewriteInPlace(file(), withFirstPartChanged(original));
    const std::string theirs = bytesOf(file());
    besideChecked(book->save());
    EXPECT_TRUE(bytesOf(file()) == theirs);
    if (!c.data) {
      EXPECT_TRUE(fs::is_empty(data / "zendavo")) << "the copy has no name";
    }
  }
}

// The copy is read through its descriptor: a process that sees no /proc reads it as well.
TEST_F(ChangedFileTest, TheCopyIsReadWithoutProc) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", "/proc", "tmpfs", 0, "size=16k") != 0)
      ::_exit(2);
    try {
      ::_exit(Workbook::load(file())->worksheet(2).range("B2").value() == num(1) ? 0 : 1);
    } catch (...) {
      ::_exit(1);
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 2) GTEST_SKIP() << "/proc cannot be hidden here";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(ChangedFileTest, WhereNoCopyCanBeKeptTheSnapshotSaysWhy) {
  ::setenv("TMPDIR", "/proc", 1);
  ::setenv("XDG_DATA_HOME", "/proc", 1);
  const FileSnapshot none = FileSnapshot::of(file(), 16, file().string());
  ::unsetenv("TMPDIR");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(none.archive, nullptr);
  EXPECT_NE(none.whyNone.find("too large to be held in memory"), std::string::npos) << none.whyNone;
}

// Gigabytes that are no workbook (a file chosen by mistake) are not copied before they are
// refused: no copy is tried at all, where one could not have been kept either.
TEST_F(ChangedFileTest, AFileThatIsNoZipArchiveIsNotCopied) {
  const fs::path large = folder / "large.xlsx";
  std::ofstream(large) << "PK";
  fs::resize_file(large, std::uintmax_t{4} << 30);
  ::setenv("TMPDIR", "/proc", 1);
  ::setenv("XDG_DATA_HOME", "/proc", 1);
  const FileSnapshot none = FileSnapshot::of(large, 16, large.string());
  ::unsetenv("TMPDIR");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(none.archive, nullptr);
  EXPECT_EQ(none.whyNone, "");
}

TEST_F(ChangedFileTest, AWorkbookHeldElsewhereGoesBesideItEachCopyToANameOfItsOwn) {
  auto first = loadedAndChanged();
  auto second = loadedAndChanged();
  first->keepFileAsItIs("is in use by engineer on drafting-pc since 17.12.2026 21:45");
  second->keepFileAsItIs("is in use by engineer on drafting-pc since 17.12.2026 21:45");
  const std::string notice = first->save();
  EXPECT_NE(notice.find(" is in use by engineer on drafting-pc since 17.12.2026 21:45: it was "
                        "left as it is"),
            std::string::npos)
      << notice;
  const fs::path one = besideChecked(notice), two = besideChecked(second->save());
  EXPECT_NE(one, two);
  EXPECT_TRUE(bytesOf(file()) == original);
}

}  // namespace
}  // namespace platform::sheet
