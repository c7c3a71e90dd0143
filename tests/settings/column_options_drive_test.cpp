#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sheet/sheet.h"
#include "tests/settings/dialog_fixture.h"
#include "tests/support/drive_runner.h"

// The column drawing options end to end: opened from the settings window, changed as a
// user would, saved, and read back from the workbook that the run leaves.
namespace dialogtest {
namespace {

using platform::sheet::Workbook;
using Strings = std::vector<std::string>;

constexpr const char* kWorkbook = R"(
13!AP15 = "v9"
14!D14 = 50
14!D22 = 0
14!D23 = "0.3"
14!D24 = 0
13!AU14 = 0
13!AY14 = 40
13!BA14 = 0
13!AW14 = 10
13!BC14 = 2
13!BC15 = 1
13!BE15 = 1
)";

TEST(ColumnOptionsDrive, OpenedFromTheSettingsWindowChangedAndSaved) {
  DriveFolder folder;
  const DriveRun run = folder.driveOn(
      CellsText{kWorkbook},
      {"--save-workbook", "out.xlsx", "--controls", "Form12", "menu:tools/column and beam",
       "click:Form2.Command6", "click:Form12.Check1", "type:Form12.Text1=0.45",
       "click:Form12.Check5", "click:Form12.Check9", "click:Form12.Option9", "type:Form12.Text3=20",
       "type:Form12.Text4=3", "click:Form12.Command1"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(linesWith(run.log, "\"failure\""), Strings{});
  // 20 cm x 3 ties do not fit the footing of 50 cm that the settings window shows.
  EXPECT_EQ(linesWith(run.log, "\"message\""),
            Strings{R"({"event":"message","title":"Zendavo","text":"zekhamate pey javabgo nist",)"
                    R"("buttons":"OK","answer":"OK"})"});
  EXPECT_EQ(linesWith(run.log, "\"window\":\"Form12\"").front(),
            R"({"event":"show","window":"Form12"})");
  EXPECT_EQ(linesWith(run.log, R"("name":"Check9")").size(), 1u);
  EXPECT_NE(linesWith(run.log, R"("name":"Check9")").front().find(R"("value":1)"),
            std::string::npos);

  auto book = folder.savedWorkbook("out.xlsx");
  struct Expected {
    int sheet;
    const char* a1;
    CellValue value;
  };
  const Expected expected[] = {
      {14, "D22", num(1)},   {14, "D23", num(0.45)}, {14, "D24", num(1)},   {13, "BC15", num(1)},
      {13, "BE15", num(0)},  {13, "AU14", num(1)},   {13, "AW14", num(20)}, {13, "BC14", num(3)},
      {13, "AY14", num(40)}, {13, "BA14", num(0)},   {13, "BA15", num(0)},  {13, "AZ17", num(0)},
  };
  for (const Expected& cell : expected)
    EXPECT_EQ(book->worksheet(cell.sheet).range(cell.a1).value(), cell.value)
        << cell.sheet << "!" << cell.a1;
}

// The other two picture buttons of the settings window open their dialogs as well.
TEST(ColumnOptionsDrive, TheBeamDialogsOpenFromTheSettingsWindowToo) {
  DriveFolder folder;
  const DriveRun run = folder.driveOn(
      // The hooked-bar parameters, the bars of all storeys and the bars added, which "ok"
      // takes only as numbers.
      CellsText{"13!AP15 = \"v9\"\n14!Y3 = 0.1\n14!S24 = 0.8\n14!S25 = 0.7\n14!S26 = 1\n"
                "14!S27 = 1\n14!S28 = 25\n14!S29 = 0.65\n14!S30 = 400\n14!S31 = 0.85\n"
                "14!Z5 = 16\n14!X5 = 3\n14!Y5 = 3\n14!Y2 = 2\n14!Z2 = 2\n"},
      {"--save-workbook", "out.xlsx", "menu:tools/column and beam", "click:Form2.Command7",
       "click:Form13.Command3", "click:Form13.Command1", "click:Form2.Command5",
       "type:Form11.Text1=16", "type:Form11.Text69=30", "click:Form11.Command1"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(linesWith(run.log, "\"failure\""), Strings{});
  auto book = folder.savedWorkbook("out.xlsx");
  Worksheet& settings = book->worksheet(14);
  EXPECT_EQ(settings.range("D29").value(), num(0.15));
  EXPECT_EQ(settings.range("N32").value(), num(0.35));
  EXPECT_EQ(settings.range("V5").value(), num(16));
  EXPECT_EQ(settings.range("Y3").value(), num(0.3));
}

}  // namespace
}  // namespace dialogtest
