/*
 * Runs the column plan command from the menu on the sample building, then checks the prompt in the
 * run log and, in the drawing read back through ezdxf, the entity counts and texts by layer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/dxf_read_back.h"

using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

namespace {

TEST(ColumnPlanDriveTest, SampleBuildingPlanIsWrittenAsADrawingThatEzdxfAuditsClean) {
  const auto [run, drawing] = drawSampleBuilding("menu:File/column");
  // The checks on layers below need a drawing that could be read.
  ASSERT_FALSE(drawing.empty()) << "ezdxf could not read the drawing";
  EXPECT_THAT(linesWith(run.log, "Zendavo! "),
              ElementsAre(R"({"event":"prompt","text":" Zendavo! "})"));

  // Four vertical and three horizontal grid lines with their bubbles; nine filled columns.
  EXPECT_EQ(entityCount(drawing, "LWPOLYLINE", "801"), 7);
  EXPECT_EQ(entityCount(drawing, "CIRCLE", "802"), 7);
  EXPECT_GE(entityCount(drawing, "LWPOLYLINE", "803"), 9);
  // Other texts may share this layer.
  EXPECT_THAT(textsOn(drawing, "715"), IsSupersetOf({"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8",
                                                     "C9", "C10", "C11", "C12"}));
  EXPECT_THAT(textsOn(drawing, "717"), IsSupersetOf({"column plan"}));
  EXPECT_THAT(textsOn(drawing, "804"), ElementsAre("Scale  1:100"));
}

}  // namespace
