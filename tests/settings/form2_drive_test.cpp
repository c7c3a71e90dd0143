/*
 * Runs the program with a list of steps on its command line and judges the run by its status, its
 * log and the files it leaves. The steps are carried out in the order given: a menu step opens
 * Form2, type and click steps change it, and Command3 saves. The first two tests read the workbook
 * saved at the end, while the last compares the journals of the CAD calls of several runs as whole
 * texts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/sheet/sheet.h"
#include "tests/settings/form2_workbook.h"
#include "tests/support/drive_runner.h"

using platform::CellValue;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// S22 starts at 0, so the 1 found after ticking Check1 must come from the save.
const std::string kSettingsWorkbook = kDesignedCells + "14!S22 = 0\n";

TEST(Form2DriveTest, TypedSettingsAreCheckedAndWrittenToTheSavedWorkbook) {
  DriveFolder folder;
  // Option4 comes before the typing in Text1 because selecting it enables that box. The 30 typed
  // in Text8 is stored in N15 as the fraction 0.3.
  const DriveRun run = folder.driveOn(
      CellsText{kSettingsWorkbook},
      {"--save-workbook", "saved.xlsx", "--controls", "Form2", "menu:tools/column and beam",
       "type:Form2.Text3=12", "type:Form2.Text8=30", "click:Form2.Option4", "type:Form2.Text1=40",
       "click:Form2.Check1", "type:Form2.Text15=25", "click:Form2.Command3"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_THAT(linesWith(run.log, "\"message\""), IsEmpty());
  // The brace in the pattern picks lines whose object ends with the window's name; lines with
  // further fields after it stay out.
  EXPECT_THAT(
      linesWith(run.log, "\"window\":\"Form2\"}"),
      ElementsAre(R"({"event":"show","window":"Form2"})", R"({"event":"hide","window":"Form2"})"));

  auto saved = folder.savedWorkbook("saved.xlsx");
  auto& settings = saved->worksheet(14);
  EXPECT_EQ(settings.range("D13").value(), CellValue::number(12));
  EXPECT_EQ(settings.range("N15").value(), CellValue::number(0.3));
  EXPECT_EQ(settings.range("D18").value(), CellValue::number(4));
  EXPECT_EQ(settings.range("D19").value(), CellValue::number(1));
  EXPECT_EQ(settings.range("S22").value(), CellValue::number(1));
  EXPECT_EQ(settings.range("H11").value(), CellValue::number(25));
  // No step touched the boxes of S21, AU15 and BE14, so these values must come through opening and
  // saving as they were.
  EXPECT_EQ(settings.range("S21").value(), CellValue::number(0.2));
  EXPECT_EQ(saved->worksheet(13).range("AU15").value(), CellValue::number(50));
  EXPECT_EQ(saved->worksheet(13).range("BE14").value(), CellValue::number(50));
}

TEST(Form2DriveTest, AFailedRangeTestKeepsTheWindowOpenAndTheWorkbookAsItWas) {
  DriveFolder folder;
  const DriveRun run = folder.driveOn(
      CellsText{kSettingsWorkbook}, {"--save-workbook", "saved.xlsx", "menu:tools/column and beam",
                                     "type:Form2.Text14=30", "click:Form2.Command3"});
  ASSERT_EQ(run.status, 0) << run.errors;
  // One typed value, 30 where 25 is the most, brings two messages in this order. They are compared
  // to the letter, with the spaces at their ends.
  EXPECT_THAT(
      linesWith(run.log, "\"message\""),
      ElementsAre(
          R"({"event":"message","title":"Zendavo","text":" faseleye khamoot haye sotoon eslah shavad , vahed cm ast ","buttons":"OK","answer":"OK"})",
          R"({"event":"message","title":"Zendavo","text":" fasele ye khamoot haye miyani dar qab khameshi motevaset va vije nemitavanad as 25 cm bishtar bashad","buttons":"OK","answer":"OK"})"));
  EXPECT_THAT(linesWith(run.log, "\"hide\""), IsEmpty());

  // The workbook file is written even though the window refused the save, so it can show that D16
  // kept its 10 and D18 stayed empty.
  auto saved = folder.savedWorkbook("saved.xlsx");
  EXPECT_EQ(saved->worksheet(14).range("D16").value(), CellValue::number(10));
  EXPECT_EQ(saved->worksheet(14).range("D18").value(), CellValue());
}

// The CAD calls of the cross-section sheet drawn after `choice` on the sample building.
std::string sectionsAfter(const std::vector<std::string>& choice) {
  DriveFolder folder;
  std::vector<std::string> arguments = {"--journal", "journal.jsonl"};
  // The choice has to stand before the menu step, since the drawing takes the hook style as it
  // finds it.
  arguments.insert(arguments.end(), choice.begin(), choice.end());
  arguments.push_back("menu:File/section");
  const DriveRun run = folder.driveOn(kSampleBuilding, arguments);
  // EXPECT is used because the ASSERT macros need a function that returns void.
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_THAT(linesWith(run.log, "\"failure\""), IsEmpty());
  return fileContents(folder.path() / "journal.jsonl");
}

TEST(Form2DriveTest, TheHookStyleChosenInTheWindowReachesTheCrossSections) {
  // The run that never opens Form2 is the reference; were its journal empty, the equalities below
  // would prove little.
  const std::string neverOpened = sectionsAfter({});
  ASSERT_FALSE(neverOpened.empty());
  const std::vector<std::string> opened = {"menu:tools/column and beam"};
  auto chosen = [&](std::vector<std::string> steps) {
    steps.insert(steps.begin(), opened.begin(), opened.end());
    return sectionsAfter(steps);
  };
  // Command4 hides the window but keeps its controls, so the drawing still finds Option6. Option5
  // draws the same as no choice at all.
  const std::string bothHooks = chosen({"click:Form2.Option6", "click:Form2.Command4"});
  EXPECT_NE(bothHooks, neverOpened);
  EXPECT_EQ(chosen({"click:Form2.Option5", "click:Form2.Command4"}), neverOpened);
  // The close box discards the choice with the window.
  EXPECT_EQ(chosen({"click:Form2.Option6", "close:Form2"}), neverOpened);
}

}  // namespace
