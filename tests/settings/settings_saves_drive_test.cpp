#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/sheet/sheet.h"
#include "tests/settings/form2_workbook.h"
#include "tests/support/drive_runner.h"

// Settings saves that must never leave the engineer's settings half-written, driven from
// outside: a window is either filled and saved whole, or the workbook stays as it was.
namespace {

using platform::CellValue;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

struct Saved {
  DriveRun run;
  std::unique_ptr<platform::sheet::Workbook> workbook;
};

Saved driveOn(const std::string& cells, std::vector<std::string> actions) {
  DriveFolder folder;
  actions.insert(actions.begin(), {"--save-workbook", "saved.xlsx"});
  Saved saved{folder.driveOn(CellsText{cells}, actions), nullptr};
  EXPECT_EQ(saved.run.status, 0) << saved.run.errors;
  saved.workbook = folder.savedWorkbook("saved.xlsx");
  return saved;
}

std::vector<std::string> messages(const DriveRun& run) {
  return linesWith(run.log, R"("event":"message")");
}

TEST(SettingsSavesDrive, Form2WhoseFillingFailsIsHiddenAgainWithTheFailureNamingItsPlace) {
  struct Case {
    std::string cells;
    std::string named;
  };
  // Worksheet 14 missing altogether; a beam cover that cannot be shown in millimetres.
  std::string unreadableCover = kDesignedCells;
  unreadableCover.replace(unreadableCover.find("14!N14 = 5"), 10, "14!N14 = \"four\"");
  for (const Case& c : {Case{"sheets 13\n13!AP15 = \"v9\"\n13!BE14 = 50\n", "no worksheet 14"},
                        Case{unreadableCover, "Worksheet 14, cell N14"}}) {
    const Saved saved = driveOn(c.cells, {"menu:tools/column and beam"});
    EXPECT_THAT(linesWith(saved.run.log, R"("window":"Form2")"),
                ElementsAre(R"({"event":"show","window":"Form2"})",
                            R"({"event":"hide","window":"Form2"})"));
    ASSERT_THAT(messages(saved.run), SizeIs(1));
    EXPECT_THAT(messages(saved.run)[0], HasSubstr(c.named));
    EXPECT_EQ(saved.workbook->worksheet(13).range("BE14").value(), CellValue::number(50));
  }
}

TEST(SettingsSavesDrive, AHiddenBoxThatHoldsNoNumberNamesTheCellItCameFrom) {
  std::string cells = kDesignedCells;
  cells.erase(cells.find("14!N12 = 18\n"), 12);
  const Saved saved = driveOn(cells, {"menu:tools/column and beam", "click:Form2.Command3"});
  EXPECT_THAT(messages(saved.run),
              ElementsAre(R"({"event":"message","title":"Zendavo","text":"Worksheet 14, cell N12: )"
                          R"(The diameter of the additional bars is not a number: \"\"",)"
                          R"("buttons":"OK","answer":"OK"})"));
  EXPECT_EQ(saved.workbook->worksheet(14).range("D18").value(), CellValue());
}

TEST(SettingsSavesDrive, ADialogBoxThatHoldsNoNumberStopsTheSaveBeforeAnyCellIsWritten) {
  struct Case {
    std::string opener, box, save, message;
    std::vector<std::string> cells;  // of worksheet 14, written before the box when saved
  };
  const Case cases[] = {
      {"Form2.Command5",
       "Form11.Text69",
       "Form11.Command1",
       "2 more boxes are refused as well.",
       {"W3", "W2", "V5", "Y2"}},
      {"Form2.Command7",
       "Form13.Text11",
       "Form13.Command1",
       "15 more boxes are refused as well.",
       {"S25", "S24", "D29", "D30"}},
  };
  for (const Case& c : cases) {
    const Saved saved = driveOn(kDesignedCells, {"menu:tools/column and beam", "click:" + c.opener,
                                                 "type:" + c.box + "=3 0", "click:" + c.save});
    // One message, which names the first boxes refused and counts the rest, the box typed
    // among them: the others of the fixture are empty.
    ASSERT_THAT(messages(saved.run), SizeIs(1)) << c.box;
    EXPECT_THAT(messages(saved.run)[0], HasSubstr(c.message)) << c.box;
    const std::string window = c.box.substr(0, c.box.find('.'));
    EXPECT_THAT(linesWith(saved.run.log, R"({"event":"hide","window":")" + window), IsEmpty());
    for (const std::string& cell : c.cells)
      EXPECT_EQ(saved.workbook->worksheet(14).range(cell).value(), CellValue()) << cell;
  }
}

// Every settings, dialog and wall window opened and saved as it stands.
const std::vector<std::string> kEveryWindowSaved = {
    "menu:tools/column and beam", "click:Form2.Command1",
    "click:Form3.Command1",  // starter-bar heights
    "click:Form2.Command2",
    "click:Form4.Command1",  // slab thicknesses
    "click:Form2.Option2",
    "click:Form5.Command1",  // beam stirrup spacings by hand
    "click:Form2.Option1",        "click:Form2.Command8",
    "click:Form6.Command1",  // X-direction beam plan
    "click:Form2.Command5",
    "click:Form11.Command1",  // beam bars
    "click:Form2.Command6",
    "click:Form12.Command1",  // column drawing options
    "click:Form2.Command7",
    "click:Form13.Command1",  // more settings, text heights
    "click:Form2.Command3",       "click:Form1.Command8",   "click:frmWallDrawing.Command2",
    "click:frmwall.Command3",     "click:frmwall.Command4", "click:frmWallDrawing.Command1",
    "click:frmSecWall.Command1",
};

TEST(SettingsSavesDrive, EveryWindowSavesTheSampleBuildingAsShippedWithoutAMessage) {
  DriveFolder folder;
  std::vector<std::string> actions = {"--save-workbook", "saved.xlsx"};
  actions.insert(actions.end(), kEveryWindowSaved.begin(), kEveryWindowSaved.end());
  const DriveRun run = folder.driveOn(kSampleBuilding, actions);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_THAT(messages(run), IsEmpty());
  EXPECT_THAT(linesWith(run.log, R"("event":"failure")"), IsEmpty());
  for (const char* window : {"Form3", "Form4", "Form5", "Form6", "Form11", "Form12", "Form13",
                             "Form2", "frmwall", "frmSecWall"})
    EXPECT_THAT(linesWith(run.log, std::string(R"({"event":"hide","window":")") + window + "\"}"),
                SizeIs(1))
        << window;

  // What the sample holds comes back as it was: numbers as numbers, typed texts as texts.
  const auto saved = folder.savedWorkbook("saved.xlsx");
  auto& settings = saved->worksheet(14);
  EXPECT_EQ(settings.range("D13").value(), CellValue::number(10));
  EXPECT_EQ(settings.range("N14").value(), CellValue::number(4));
  EXPECT_EQ(settings.range("Y3").value(), CellValue::number(0.25));
  EXPECT_EQ(settings.range("D31").value(), CellValue::number(0.11));
  EXPECT_EQ(saved->worksheet(13).range("BE14").value(), CellValue::number(50));
}

// openpyxl_check.py, the independent reader, run on `arguments`: whether it agrees.
bool openpyxlAgrees(const std::string& arguments) {
  const std::string command =
      "/usr/bin/python3 " ZENDAVO_SOURCE_DIR "/tests/sheet/openpyxl_check.py " + arguments;
  return std::system(command.c_str()) == 0;
}

// The engineer's own formulas sum and compare the cells that the windows save: a session
// that saves every window, ended as the engineer ends it, leaves each number they use a
// number, and a cell formatted as Text the text typed.
TEST(SettingsSavesDrive, EveryWindowKeepsTheNumbersThatTheEngineersFormulasUse) {
  DriveFolder folder;
  const auto workbook = folder.path() / "tower.xlsm";
  const auto used = folder.path() / "used.json";
  ASSERT_TRUE(openpyxlAgrees("formulas " ZENDAVO_BINARY_DIR "/examples/zendavo.xlsm " +
                             workbook.string() + " " + used.string()));
  std::vector<std::string> actions = kEveryWindowSaved;
  actions.push_back("menu:File/exit");
  const DriveRun run = folder.driveOn(workbook, actions);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_THAT(messages(run), IsEmpty());
  EXPECT_TRUE(openpyxlAgrees("used " + workbook.string() + " " + used.string()));
}

}  // namespace
