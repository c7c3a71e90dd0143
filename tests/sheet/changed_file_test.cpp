#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>

#include "platform/sheet/archive.h"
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
