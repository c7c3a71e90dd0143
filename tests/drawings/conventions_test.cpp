/*
 * Checks how a drawing goes on after a step that fails. Regime is tried alone first: while off it
 * lets a platform::Failure through, and once switched on it absorbs the failure. The DrawingRun
 * tests then put the same switch behind entity creation and chained set-up, and compare the CAD
 * journal with the entities left in the drawing. A separate test looks for the template's fonts on
 * the machine.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "drawings/conventions.h"
#include "links/links.h"
#include "platform/cad/cad.h"
#include "platform/runtime/failure.h"
#include "tests/drawings/drawing_fixture.h"

namespace cad = platform::cad;
using drawings::DrawingRun;
using drawings::Regime;
using ::testing::ElementsAre;

namespace {

// The int return type lets one function stand for a value, a condition or, through a cast, a
// radius.
int failing() {
  throw platform::Failure("cannot be read");
}

TEST(RegimeTest, FailuresEndTheDrawingUntilTheRegimeIsSwitchedOn) {
  Regime regime;
  int target = 1;
  EXPECT_THROW(regime.run([] { failing(); }), platform::Failure);
  EXPECT_THROW(regime.assign(target, failing), platform::Failure);
  EXPECT_THROW(regime.test(failing), platform::Failure);
  EXPECT_THROW(regime.value(failing), platform::Failure);
  EXPECT_EQ(regime.value([] { return 4; }), 4);

  regime.switchOn();
  bool ranOn = false;
  regime.run([&] {
    failing();
    ranOn = true;
  });
  // The failure abandons the rest of the step, not just the statement that threw.
  EXPECT_FALSE(ranOn);
  regime.assign(target, failing);
  EXPECT_EQ(target, 1);
  regime.assign(target, [] { return 2; });
  EXPECT_EQ(target, 2);
  // A condition that cannot be read counts as true, whereas value gives nullopt.
  EXPECT_TRUE(regime.test(failing));
  EXPECT_FALSE(regime.test([] { return false; }));
  EXPECT_EQ(regime.value(failing), std::nullopt);
}

// scripts/install-deps installs the file of every text style of the template: a style whose
// file the desk lacks would draw in another face.
TEST(DrawingTemplateTest, EveryTextStylesFontFileIsInstalled) {
  std::set<std::string> installed;
  // Only file names are compared, so a font may sit in any subfolder, but its name must match
  // exactly.
  for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/share/fonts"))
    installed.insert(entry.path().filename().string());
  for (const cad::TextStyle& style : drawings::drawingTemplate().textStyles)
    EXPECT_TRUE(installed.contains(style.font)) << style.name << ": " << style.font;
}

class DrawingRunTest : public DrawingTest {
 protected:
  cad::Application& cad() { return *cad::Application::running(links::cadRelease()); }
};

TEST_F(DrawingRunTest, FailedCreationSkipsItsSetUpAndTouchesNoOtherEntity) {
  install("");
  DrawingRun run(cad());
  run.switchOnSkipping();
  run.addText("kept", {1, 1}, 0.2).style(drawings::gridLabelStyle);
  run.addText([]() -> std::string { throw platform::Failure("#N/A"); }, {2, 2}, 0.2)
      .style(drawings::columnSizeStyle)
      .layer(drawings::columnLabelLayer)
      .rotate({0, 0}, 1);
  run.addCircle({3, 3}, [] { return double(failing()); }).layer(drawings::gridBubbleLayer);
  // These arguments can all be computed, so the call reaches the CAD application and is journalled
  // as failed; the text and circle above fail earlier and leave no call.
  run.addBox({0, 0}, 0, 1, 2).rotate({0, 0}, 1);

  EXPECT_THAT(entityCalls(), ElementsAre("ModelSpace.AddText(\"kept\", (1, 1, 0), 0.2) -> #1",
                                         "Text#1.StyleName(\"413\")",
                                         "ModelSpace.AddBox((0, 0, 0), 0, 1, 2) failed"));
  ASSERT_EQ(drawing().entities().size(), 1u);
  const auto& kept = dynamic_cast<const cad::Text&>(*drawing().entities()[0]);
  EXPECT_EQ(kept.styleName(), "413");
  // The failed text's rotate and layer must not land on the entity made before it.
  EXPECT_EQ(kept.rotation(), 0);
  EXPECT_EQ(kept.layer(), drawing().currentLayer());
}

TEST_F(DrawingRunTest, WithTheRegimeOffAFailingSetUpEndsTheDrawing) {
  // The bare document lacks the grid line layer, so the polyline is made and its set-up is what
  // throws.
  install("", cad::Document::bare());
  DrawingRun run(cad());
  EXPECT_THROW(run.addPolyline({{0, 0}, {1, 0}}).layer(drawings::gridLineLayer), platform::Failure);
}

TEST_F(DrawingRunTest, PointKeepsACoordinateThatCannotBeComputed) {
  install("");
  DrawingRun run(cad());
  run.switchOnSkipping();
  cad::Point point{5, 6};
  // x becomes 1, while y cannot be computed and stays 6.
  run.place(point, 1, [] { return double(failing()); });
  EXPECT_EQ(point, (cad::Point{1, 6, 0}));
}

}  // namespace
