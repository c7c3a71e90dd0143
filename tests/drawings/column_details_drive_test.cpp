#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/dxf_read_back.h"

using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

namespace {

TEST(ColumnDetailsDriveTest, SampleBuildingDetailSheetsAreWrittenOnTheirLayers) {
  const auto [run, drawing] = drawSampleBuilding("menu:File/column");
  ASSERT_FALSE(drawing.empty()) << "ezdxf could not read the drawing";
  EXPECT_THAT(linesWith(run.log, "Tashvorin"),
              ElementsAre(R"({"event":"prompt","text":" Tashvorin ,    "})"));

  for (const char* layer : {"711", "712", "713", "714", "715", "716"}) {
    EXPECT_GT(entityCount(drawing, "LWPOLYLINE", layer), 0) << layer;
  }
  // C3 over two storeys with its foot below the second; C5 over one storey.
  EXPECT_THAT(textsOn(drawing, "717"),
              IsSupersetOf({"%%UC-3", "scale 1:50", "NO = 3", "%%UC-5", "NO = 2"}));
  EXPECT_THAT(textsOn(drawing, "715"),
              IsSupersetOf({"sec1-1", "40X40", "sec3-3", "60X80", "sec2-2", "50X60"}));
  EXPECT_THAT(textsOn(drawing, "711"), IsSupersetOf({"8%%C20 ", "L=365", "18%%C22 ", "L=380",
                                                     "L=120", "10%%C20+4%%C25", "L=110"}));
  EXPECT_THAT(textsOn(drawing, "716"), IsSupersetOf({"+960", "+640", "+320"}));
  // Joint, confinement and middle ties of C3's two storeys, and the ties in its foundation.
  EXPECT_THAT(textsOn(drawing, "713"),
              IsSupersetOf({"3%%c10@16.7", "4%%c10@15", "8%%c10@20", "4%%c10@12.5", "6%%c10@15",
                            "5%%c10@20", "4%%C10@15"}));
}

}  // namespace
