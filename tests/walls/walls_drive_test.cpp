/*
 * Runs zendavo-drive on the sample building with a list of clicks and typed texts, then checks the
 * exit status, the event log and, in the first test, the saved workbook. Log lines are compared as
 * whole strings or searched for a part, so the helpers build them in the exact form in which the
 * program writes them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/sheet/sheet.h"
#include "tests/support/drive_runner.h"

// The shear-wall road on the sample building, driven from outside with zendavo-drive.
namespace {

using platform::CellValue;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Log = std::vector<std::string>;

// The order of the keys and the lack of spaces count, because the result is compared with a log
// line character by character.
std::string event(const std::string& kind, const std::string& window) {
  return R"({"event":")" + kind + R"(","window":")" + window + "\"}";
}
const std::string kNoCad =
    R"({"event":"message","title":"Zendavo","text":"lotfan autocad ra baz konid","buttons":"OK","answer":"OK"})";

std::string controlText(const Log& log, const std::string& name) {
  const Log lines = linesWith(log, R"("name":")" + name + "\"");
  // A control missing from the log gives an empty string, so the matcher fails with a message
  // instead of front() being called on an empty list.
  return lines.empty() ? "" : lines.front();
}

TEST(WallsDriveTest, WallDetailsNumbersTheWallsAndApplyWritesTheSecondWall) {
  DriveFolder folder;
  const DriveRun run = folder.driveOn(
      kSampleBuilding,
      {"--save-workbook", "walls.xlsx", "--controls", "frmwall", "click:Form1.Command8",
       "click:frmWallDrawing.Command2", "click:frmwall.Command1", "type:frmwall.Text1=18",
       "click:frmwall.Check1", "click:frmwall.Option1", "click:frmwall.Command3"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const Log wait = {event("show", "Form14"), event("hide", "Form14")};
  Log expected = {event("show", "Form1"), event("show", "frmWallDrawing"), event("show", "Form14"),
                  event("show", "frmwall"), event("hide", "Form14")};
  // One notice pair belongs to Next Wall and the other to Apply. Opening the wall window has its
  // own pair, with the showing of frmwall inside it.
  expected.insert(expected.end(), {wait[0], wait[1], wait[0], wait[1]});
  EXPECT_EQ(without(run.log, {"control"}), expected);
  EXPECT_THAT(controlText(run.log, "Label1"), HasSubstr(R"("text":"Wall- 2")"));
  EXPECT_THAT(controlText(run.log, "Label21"), HasSubstr(R"("text":"W2")"));
  // Applied: the spacing typed shows as the one applied.
  EXPECT_THAT(controlText(run.log, "Label22"), HasSubstr(R"("text":"18")"));

  auto book = folder.savedWorkbook("walls.xlsx");
  platform::sheet::Worksheet& walls = book->worksheet(22);
  for (long row = 8; row <= 19; ++row) {
    // The twelve rows repeat walls 1, 2 and 3, so row 9 gives (9 - 8) % 3 + 1 = 2 and wall 2 has
    // rows 9, 12, 15 and 18.
    EXPECT_EQ(walls.range("AQ" + std::to_string(row)).value(),
              CellValue::number(double((row - 8) % 3 + 1)))
        << row;
    const bool secondWall = (row - 8) % 3 == 1;
    // The sample holds its bars as texts; the number typed is stored as a number.
    EXPECT_EQ(walls.range("CI" + std::to_string(row)).value(),
              secondWall ? CellValue::number(18) : CellValue::text(row >= 14 ? "15" : "20"))
        << row;
  }
  EXPECT_EQ(walls.range("AQ7").value(), CellValue::number(2));
  // Apply marks a row of the current wall in AR and leaves row 8, which belongs to wall 1,
  // unmarked.
  EXPECT_EQ(walls.range("AR9").value(), CellValue::number(1));
  EXPECT_TRUE(walls.range("AR8").value().isEmpty());
  EXPECT_EQ(book->worksheet(20).range("PK1").value(), CellValue::number(1));
}

TEST(WallsDriveTest, WithoutTheCadApplicationEachWallCommandAsksForItAndGoesOn) {
  DriveFolder folder;
  const DriveRun run = folder.driveOn(
      kSampleBuilding, {"--cad", "none", "click:Form1.Command8", "click:frmWallDrawing.Command2",
                        "click:frmwall.Command1", "click:frmwall.Command2",
                        "click:frmwall.Command3", "click:frmWallDrawing.Command6"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_THAT(linesWith(run.log, "failure"), IsEmpty());
  // Wall Details, Next Wall, Back Wall and reset ask; Apply does not look for it.
  EXPECT_EQ(linesWith(run.log, "lotfan"), Log(4, kNoCad));
  // The window is shown once and stays open through all the commands. The frmWallDrawing lines do
  // not count here, since that name has a capital W.
  EXPECT_THAT(linesWith(run.log, "frmwall"), ElementsAre(event("show", "frmwall")));
}

}  // namespace
