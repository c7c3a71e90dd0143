/*
 * Runs zendavo-drive on the sample building to take typed section values through Next and OK into
 * a saved workbook, then opens that workbook and reads the cells. The log has to show one opening
 * and one closing of the designer and no failure.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/sheet/sheet.h"
#include "tests/support/drive_runner.h"

namespace {

using platform::CellValue;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The sample building's wall sections from the shear-wall window: typed on page 1, carried
// forward by "Next >>", typed on page 2 and written by "OK"; the saved workbook holds it all.
TEST(DesignerDriveTest, TypedValuesReachTheSavedWorkbookThroughNextAndOk) {
  DriveFolder folder;
  // The order of the actions decides the rows: texts typed before Command3 go to page 1 (rows 7 to
  // 14), later ones to page 2 (rows 15 to 22). Text1 ends in GF7, Text73 in GJ11 and Text14 in
  // GF16.
  const DriveRun run = folder.driveOn(kSampleBuilding, {
                                                           "--save-workbook",
                                                           "out.xlsx",
                                                           "--controls",
                                                           "frmSecWall",
                                                           "click:Form1.Command8",
                                                           "click:frmWallDrawing.Command1",
                                                           "type:frmSecWall.Text1=6",
                                                           "type:frmSecWall.Text73= 10 ",
                                                           "click:frmSecWall.Command3",
                                                           "type:frmSecWall.Text14=25",
                                                           "type:frmSecWall.Text47=under no name",
                                                           "click:frmSecWall.Command1",
                                                       });
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_THAT(linesWith(run.log, "\"failure\""), IsEmpty());
  // The closing brace in the pattern selects the window events, which end with the window's name.
  EXPECT_THAT(linesWith(run.log, "frmSecWall\"}"),
              ElementsAre(R"({"event":"show","window":"frmSecWall"})",
                          R"({"event":"hide","window":"frmSecWall"})"));
  // The headers still show page 2 after OK, with the names of rows 15 and 16.
  EXPECT_THAT(linesWith(run.log, R"("name":"Label1")"),
              ElementsAre(testing::HasSubstr(R"("text":"WS9")")));
  EXPECT_THAT(linesWith(run.log, R"("name":"Label2")"),
              ElementsAre(testing::HasSubstr(R"("text":"WS10")")));

  auto book = folder.savedWorkbook("out.xlsx");
  platform::sheet::Worksheet& walls = book->worksheet(22);
  // Next stored page 2, and OK writes the page without changing its number.
  EXPECT_EQ(walls.range("GD7").value(), CellValue::number(2));
  EXPECT_EQ(walls.range("GF7").value(), CellValue::number(6));
  // Nothing was typed for GG7 or GF15, so they show that boxes left alone are written back with
  // the values they were loaded with.
  EXPECT_EQ(walls.range("GG7").value(), CellValue::number(2));
  EXPECT_EQ(walls.range("GJ11").value(), CellValue::number(10));
  EXPECT_EQ(walls.range("GF15").value(), CellValue::number(4));
  EXPECT_EQ(walls.range("GF16").value(), CellValue::number(25));
  // The text typed under no name is not written, so its row stays empty.
  EXPECT_EQ(walls.range("GF22").value(), CellValue());
  EXPECT_EQ(walls.range("GE16").value(), CellValue::text("WS10"));
}

}  // namespace
