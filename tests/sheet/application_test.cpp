/*
 * Exercises the one running application: how it comes into being, opens workbooks by name below a
 * drive root, and writes changed ones back to their files. Tests save small workbooks into a
 * folder of their own, open them through the application and then check cells, messages or the
 * bytes on disk. The running application and the environment belong to the whole process, so both
 * are put back around each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/runtime/failure.h"
#include "platform/sheet/sheet.h"
#include "tests/sheet/test_files.h"

namespace platform::sheet {
namespace {

using namespace testing;

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An application left running would make the first check for none fail, so the state is
    // cleared before as well as after each test.
    Application::reset();
    root = freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    setenv("ZENDAVO_DRIVE_ROOT", root.c_str(), 1);
  }
  void TearDown() override {
    Application::reset();
    unsetenv("ZENDAVO_DRIVE_ROOT");
  }

  // The marker in AP15 of sheet 13 tells a test which of several workbooks is the active one.
  void makeWorkbook(const std::string& name, const char* marker) {
    auto book = Workbook::fromCells(std::string("13!AP15 = \"") + marker + "\"");
    book->saveAs(root / name);
  }

  std::filesystem::path root;
};

TEST_F(ApplicationTest, NoneRunsUntilStartedOrInstalled) {
  EXPECT_EQ(Application::running(), nullptr);
  Application& started = Application::start();
  EXPECT_EQ(Application::running(), &started);
  EXPECT_FALSE(started.visible());
  // A started application has no workbook yet, so even sheet 1 is refused; an installed one brings
  // its workbook along and is visible at once.
  EXPECT_THROW(started.worksheet(1), Failure);

  Application::reset();
  Application& installed = Application::install(Workbook::fromCells("sheets 2\n2!B2 = 7"));
  EXPECT_EQ(Application::running(), &installed);
  EXPECT_TRUE(installed.visible());
  EXPECT_EQ(installed.worksheet(2).range("b2").value(), CellValue::number(7));
  try {
    installed.worksheet(13);
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_STREQ(failure.what(), "The workbook has no worksheet 13");
  }
}

TEST_F(ApplicationTest, OpensANameWithOneBackslashFromTheDriveRoot) {
  makeWorkbook("zendavo.xlsm", "first");
  makeWorkbook("zendhavo.xlsm", "second");
  Application& application = Application::start();
  // The reference is kept while a second workbook is opened; the later address comparison shows
  // that reopening the name yields the same object, not a second load.
  Workbook& first = application.open("\\zendavo.xlsm");
  EXPECT_EQ(first.file(), root / "zendavo.xlsm");
  EXPECT_EQ(application.worksheet(13).range("AP15").value(), CellValue::text("first"));
  application.open("\\zendhavo.xlsm");
  EXPECT_EQ(application.worksheet(13).range("AP15").value(), CellValue::text("second"));
  EXPECT_EQ(&application.open("\\zendavo.xlsm"), &first) << "an open workbook is activated";
  EXPECT_EQ(&application.activeWorkbook(), &first);
}

TEST_F(ApplicationTest, OpeningFailsInPlainWords) {
  writeText(root / "broken.xlsm", "not a workbook");
  Application& application = Application::start();
  // The messages are built from the test's folder at run time, hence std::string and not a
  // literal.
  const std::pair<const char*, std::string> cases[] = {
      {"\\zendavo.xlsm", "The design workbook \\zendavo.xlsm could not be opened: no file " +
                             (root / "zendavo.xlsm").string()},
      {"\\broken.xlsm", "The design workbook \\broken.xlsm could not be opened: " +
                            (root / "broken.xlsm").string() + " is not a zip archive"},
  };
  for (const auto& [name, message] : cases) {
    try {
      application.open(name);
      // Records the failure and goes on, so the remaining names are still tried; FAIL would leave
      // the test here.
      ADD_FAILURE() << name;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.what(), message);
    }
  }
  // Neither failed open may leave a workbook behind as the active one.
  EXPECT_THROW(application.activeWorkbook(), Failure);
}

TEST_F(ApplicationTest, TheDriveRootIsTheFileSystemRootUnlessSet) {
  unsetenv("ZENDAVO_DRIVE_ROOT");
  try {
    Application::start().open("\\zendavo-surely-absent.xlsm");
    FAIL();
  } catch (const Failure& failure) {
    // With the variable unset the backslash becomes the leading slash of the path. Only this part
    // of the message is compared.
    EXPECT_NE(std::string(failure.what()).find("no file /zendavo-surely-absent.xlsm"),
              std::string::npos);
  }
}

TEST_F(ApplicationTest, ChangedWorkbooksAreWrittenBackAtTheEnd) {
  makeWorkbook("zendavo.xlsm", "v9");
  makeWorkbook("zendhavo.xlsm", "v9");
  const std::string untouched = readText(root / "zendhavo.xlsm");
  Application& application = Application::start();
  application.open("\\zendhavo.xlsm");
  // Opened last, this workbook is the active one, so the write to PK1 goes here and the other
  // stays unchanged.
  application.open("\\zendavo.xlsm");
  application.worksheet(20).range("PK1").setValue(CellValue::number(1));
  // Installing another workbook must not drop those opened earlier: the change to PK1 still has to
  // reach its file below.
  Application::install(Workbook::fromCells("1!A1 = 1")).worksheet(1).range("A2").clear();

  Application::saveChangedWorkbooks();
  EXPECT_EQ(readText(root / "zendhavo.xlsm"), untouched);
  // A backup appears only beside a file that was written over, so its absence confirms that the
  // unchanged workbook was skipped.
  EXPECT_FALSE(std::filesystem::exists(root / "zendhavo.xlsm.bak"));
  EXPECT_TRUE(std::filesystem::exists(root / "zendavo.xlsm.bak"));
  EXPECT_EQ(Workbook::load(root / "zendavo.xlsm")->worksheet(20).range("PK1").value(),
            CellValue::number(1));
}

TEST_F(ApplicationTest, AtStartUpTheUsersWorkbookIsOpenAndIsWrittenBackToItsOwnFile) {
  // Clears a value inherited from the caller's environment; without one, start-up leaves no
  // application running.
  unsetenv("ZENDAVO_WORKBOOK");
  startUp();
  EXPECT_EQ(Application::running(), nullptr);

  const std::filesystem::path folder = root / "elsewhere";
  std::filesystem::create_directories(folder);
  Workbook::fromCells("13!AP15 = \"own\"")->saveAs(folder / "tower.xlsx");
  const std::string original = readText(folder / "tower.xlsx");
  setenv("ZENDAVO_WORKBOOK", (folder / "tower.xlsx").c_str(), 1);
  startUp();
  // Unset before the first assertion, because ASSERT_NE may leave the test early and TearDown
  // clears only the drive root.
  unsetenv("ZENDAVO_WORKBOOK");
  Application* application = Application::running();
  ASSERT_NE(application, nullptr);
  EXPECT_TRUE(application->visible());
  EXPECT_EQ(application->activeWorkbook().file(), folder / "tower.xlsx");

  application->worksheet(13).range("AQ15").setValue(CellValue::text("drawn"));
  Application::saveChangedWorkbooks();
  // The backup must hold the bytes from before the save, while the file itself holds both the old
  // cell and the new one.
  EXPECT_EQ(readText(folder / "tower.xlsx.bak"), original);
  const auto written = Workbook::load(folder / "tower.xlsx");
  EXPECT_EQ(written->worksheet(13).range("AP15").value(), CellValue::text("own"));
  EXPECT_EQ(written->worksheet(13).range("AQ15").value(), CellValue::text("drawn"));
}

TEST_F(ApplicationTest, AStartUpWorkbookThatCannotBeReadFailsInPlainWords) {
  setenv("ZENDAVO_WORKBOOK", (root / "missing.xlsm").c_str(), 1);
  try {
    startUp();
    FAIL();
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()),
              "The workbook file " + (root / "missing.xlsm").string() + " does not exist");
  }
  unsetenv("ZENDAVO_WORKBOOK");
  // A failed start-up must leave no half-made application running.
  EXPECT_EQ(Application::running(), nullptr);
}

TEST_F(ApplicationTest, CopiesPassBetweenWorkbooksThroughTheOneClipboard) {
  Application& application = Application::install(Workbook::fromCells("1!A1 = \"moved\""));
  application.worksheet(1).range("A1").copy();
  auto other = Workbook::blank(1);
  // This workbook was never given to the application, yet the paste finds the copied cell, so the
  // clipboard is shared by all workbooks.
  other->worksheet(1).range("C3").pasteSpecialValues();
  EXPECT_EQ(other->worksheet(1).cell(3, 3), CellValue::text("moved"));
  // Resetting the application also empties the clipboard, and pasting from an empty one throws.
  Application::reset();
  EXPECT_THROW(other->worksheet(1).range("C3").pasteSpecialValues(), Failure);
}

}  // namespace
}  // namespace platform::sheet
