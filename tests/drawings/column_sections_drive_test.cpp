#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QJsonObject>
#include <string>

#include "tests/drawings/dxf_read_back.h"
#include "tests/driver/drive_runner.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

TEST(ColumnSectionsDriveTest, SampleBuildingSectionsAreWrittenAsADrawingThatEzdxfAuditsClean) {
  DriveFolder folder;
  const DriveRun run =
      folder.drive({"--workbook", ZENDAVO_SOURCE_DIR "/examples/sample-building.cells",
                    "--save-drawing", "sections.dxf", "menu:File/section"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_THAT(linesWith(run.log, "\"failure\""), IsEmpty());
  EXPECT_THAT(linesWith(run.log, "\"message\""), IsEmpty());
  EXPECT_THAT(linesWith(run.log, "Form10"), ElementsAre(R"({"event":"show","window":"Form10"})"));

  const QJsonObject drawing = readBack(folder.path() / "sections.dxf");
  ASSERT_FALSE(drawing.isEmpty()) << "ezdxf could not read the drawing";
  EXPECT_EQ(drawing["errors"].toInt(-1), 0);
  // Three sections: 8, 14 and 18 bars; ties and hoops on 718; the one corner call-out.
  const QJsonObject entities = drawing["entities"].toObject();
  EXPECT_EQ(entities["LWPOLYLINE@712"].toInt(), 8 + 14 + 18);
  EXPECT_EQ(entities["LWPOLYLINE@711"].toInt(), 3 + 3);  // outlines and underlines
  EXPECT_EQ(entities["LWPOLYLINE@803"].toInt(), 3 * 6);  // dimensions drawn by hand
  EXPECT_GE(entities["LWPOLYLINE@718"].toInt(), 3 * 3);  // at least the hoops
  EXPECT_EQ(entities["CIRCLE@719"].toInt(), 1);
  EXPECT_THAT(textsOn(drawing, "803"), ElementsAre("section1-1", "section2-2", "section3-3"));
  EXPECT_THAT(textsOn(drawing, "711"), ElementsAre("8%%c20", "4%%c25 ", "10%%c20", "18%%c22"));
  EXPECT_THAT(textsOn(drawing, "719"), ElementsAre("scale 1:50", "scale 1:50", "scale 1:50"));
  EXPECT_EQ(textsOn(drawing, "715").size(), 3u * 6);
}

}  // namespace
