/*
 * Runs the section command on the sample building, reads the written drawing back and checks the
 * entities and texts found on each layer. Totals are written as sums or products over the three
 * sections, so a failure shows which share is off.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/dxf_read_back.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

TEST(ColumnSectionsDriveTest, SampleBuildingSectionsAreWrittenAsADrawingThatEzdxfAuditsClean) {
  // The run's log shows what happened on screen, and the drawing holds what was read back. An
  // empty drawing stops the test, as the counts below would mean nothing.
  const auto [run, drawing] = drawSampleBuilding("menu:File/section");
  ASSERT_FALSE(drawing.empty()) << "ezdxf could not read the drawing";
  EXPECT_THAT(linesWith(run.log, "\"message\""), IsEmpty());
  EXPECT_THAT(linesWith(run.log, "Form10"), ElementsAre(R"({"event":"show","window":"Form10"})"));

  // Three sections: 8, 14 and 18 bars; ties and hoops on 718; the one corner call-out.
  EXPECT_EQ(entityCount(drawing, "LWPOLYLINE", "712"), 8 + 14 + 18);
  EXPECT_EQ(entityCount(drawing, "LWPOLYLINE", "711"), 3 + 3);  // outlines and underlines
  EXPECT_EQ(entityCount(drawing, "LWPOLYLINE", "803"), 3 * 6);  // dimensions drawn by hand
  EXPECT_GE(entityCount(drawing, "LWPOLYLINE", "718"), 3 * 3);  // at least the hoops
  EXPECT_EQ(entityCount(drawing, "CIRCLE", "719"), 1);
  EXPECT_THAT(textsOn(drawing, "803"), ElementsAre("section1-1", "section2-2", "section3-3"));
  // The second section's 14 bars appear as two texts, four corner bars of 25 and ten others of 20,
  // with the corner call-out first.
  EXPECT_THAT(textsOn(drawing, "711"), ElementsAre("8%%c20", "4%%c25 ", "10%%c20", "18%%c22"));
  EXPECT_THAT(textsOn(drawing, "719"), ElementsAre("scale 1:50", "scale 1:50", "scale 1:50"));
  EXPECT_EQ(textsOn(drawing, "715").size(), 3u * 6);
}

}  // namespace
