#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/drive_runner.h"

// File dialogs start where the engineer's work is: beside the drawing's file or in the
// workbook's folder, where new drawings go; after a failed save, in the home folder when the
// workbook's folder cannot be written.
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::SizeIs;

std::vector<std::string> fileDialogs(const DriveRun& run) {
  return linesWith(run.log, R"({"event":"file dialog")");
}

// A file dialog's log line: its title and the file it offers.
auto offers(const std::string& title, const fs::path& file) {
  return HasSubstr(R"("title":")" + title + R"(","offered":")" + file.string() + "\"");
}

TEST(DialogsDrive, TheCadWindowsDialogsStartBesideTheDrawingOrInTheWorkbooksFolder) {
  DriveFolder folder;
  const fs::path work = folder.path() / "tower", plans = folder.path() / "plans";
  fs::create_directories(work);
  fs::create_directories(plans);
  const fs::path workbook = work / "tower.xlsx";
  ASSERT_EQ(folder.driveOn(CellsText{"13!A1 = 1\n"}, {"--save-workbook", workbook.string()}).status,
            0);

  const DriveRun run = folder.driveOn(
      workbook, {"--cad-window", "cad:File/Export as PNG...=" + (folder.path() / "a.png").string(),
                 "cad:File/Save As...=" + (plans / "plan.dxf").string(),
                 "cad:File/Export as PDF...=" + (folder.path() / "a.pdf").string(),
                 "cad:File/Save As...=" + (plans / "plan.dxf").string()});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_THAT(fileDialogs(run), ElementsAre(offers("Export as PNG", work / "Drawing1.png"),
                                            offers("Save Drawing As", work / "Drawing1.dxf"),
                                            offers("Export as PDF", plans / "plan.pdf"),
                                            offers("Save Drawing As", plans / "plan.dxf")));
}

// A workbook whose save fails at the end: its file read-only, or its folder too.
class SaveElsewhereDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    const CellsText oneColumn{
        "13!AP15 = \"v9\"\n13!AU15 = 50\n14!H11 = 50\n13!S1 = 1\n13!A2 = \"C1\"\n"};
    fs::create_directories(root);
    fs::create_directories(home);
    ASSERT_EQ(folder.driveOn(oneColumn, {"--save-workbook", workbook.string()}).status, 0);
    const char* given = std::getenv("HOME");
    homeBefore = given ? given : "";
    ::setenv("HOME", home.c_str(), 1);
  }
  void TearDown() override {
    ::setenv("HOME", homeBefore.c_str(), 1);
    fs::permissions(root, fs::perms::owner_all);
  }

  // The column command changes the workbook; at the end its save fails and the engineer
  // saves it elsewhere.
  DriveRun changeThenSaveElsewhere() const {
    return folder.driveUnprivileged({"--no-spreadsheet", "--drive-root", root.string(), "--answer",
                                     "elsewhere=" + elsewhere.string(), "menu:File/column",
                                     "menu:File/exit"});
  }

  DriveFolder folder;
  const fs::path root = folder.path() / "root", home = folder.path() / "home";
  const fs::path workbook = root / "zendavo.xlsm", elsewhere = folder.path() / "elsewhere.xlsm";
  std::string homeBefore;
};

TEST_F(SaveElsewhereDrive, StartsAtTheWorkbookOrInTheHomeFolderWhereItsFolderCannotBeWritten) {
  constexpr fs::perms kReadOnly =
      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  constexpr fs::perms kOpen =
      kReadOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  const struct {
    const char* what;
    fs::perms folder;
    fs::path offered;
  } cases[] = {{"a read-only workbook in a folder that can be written", fs::perms::all, workbook},
               {"a folder that cannot be written", kOpen, home / "zendavo.xlsm"}};
  for (const auto& given : cases) {
    SCOPED_TRACE(given.what);
    fs::permissions(root, fs::perms::all);
    fs::permissions(workbook, kReadOnly);
    fs::permissions(root, given.folder);
    fs::remove(elsewhere);
    const DriveRun run = changeThenSaveElsewhere();
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_THAT(fileDialogs(run),
                ElementsAre(offers("Save the workbook zendavo.xlsm as", given.offered)));
    EXPECT_TRUE(fs::exists(elsewhere));
  }
}

}  // namespace
