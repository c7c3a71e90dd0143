#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonObject>

#include "tests/drawings/dxf_read_back.h"
#include "tests/driver/drive_runner.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::IsSupersetOf;

namespace {

TEST(ColumnPlanDriveTest, SampleBuildingPlanIsWrittenAsADrawingThatEzdxfAuditsClean) {
  DriveFolder folder;
  const DriveRun run =
      folder.drive({"--workbook", ZENDAVO_SOURCE_DIR "/examples/sample-building.cells",
                    "--save-drawing", "plan.dxf", "menu:File/column"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_THAT(linesWith(run.log, "\"failure\""), IsEmpty());
  EXPECT_THAT(linesWith(run.log, "Zendavo! "),
              ElementsAre(R"({"event":"prompt","text":" Zendavo! "})"));

  const QJsonObject drawing = readBack(folder.path() / "plan.dxf");
  ASSERT_FALSE(drawing.isEmpty()) << "ezdxf could not read the drawing";
  EXPECT_EQ(drawing["errors"].toInt(-1), 0);
  // Four vertical and three horizontal grid lines with their bubbles; nine filled columns.
  const QJsonObject entities = drawing["entities"].toObject();
  EXPECT_EQ(entities["LWPOLYLINE@801"].toInt(), 7);
  EXPECT_EQ(entities["CIRCLE@802"].toInt(), 7);
  EXPECT_GE(entities["LWPOLYLINE@803"].toInt(), 9);
  EXPECT_THAT(textsOn(drawing, "715"), IsSupersetOf({"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8",
                                                     "C9", "C10", "C11", "C12"}));
  EXPECT_THAT(textsOn(drawing, "717"), IsSupersetOf({"column plan"}));
  EXPECT_THAT(textsOn(drawing, "804"), ElementsAre("Scale  1:100"));
}

}  // namespace
