#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "tests/cad/cad_fixture.h"

namespace {

using namespace platform::cad;

constexpr double kEps = 1e-9;
constexpr double kPi = std::numbers::pi;

void expectVertices(const Polyline& p, const std::vector<Vertex>& expected) {
  ASSERT_EQ(p.vertices().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("vertex " + std::to_string(i));
    const Vertex& v = p.vertices()[i];
    EXPECT_NEAR(v.x, expected[i].x, kEps);
    EXPECT_NEAR(v.y, expected[i].y, kEps);
    EXPECT_NEAR(v.bulge, expected[i].bulge, kEps);
    EXPECT_NEAR(v.startWidth, expected[i].startWidth, kEps);
    EXPECT_NEAR(v.endWidth, expected[i].endWidth, kEps);
  }
}

void expectPoint(const Point& p, double x, double y, double z = 0) {
  EXPECT_NEAR(p.x, x, kEps);
  EXPECT_NEAR(p.y, y, kEps);
  EXPECT_NEAR(p.z, z, kEps);
}

// ---------------------------------------------------------------- scaling

TEST_F(CadTest, ScalingByHundredOverFiftyDoublesEverySizeAboutTheBase) {
  const Point base{1, 1, 0};
  Polyline& bar = polyline({1, 1, 2, 1, 2, 3});
  bar.setWidth(0, 0.04, 0.02);
  bar.setBulge(1, 0.4);
  Text& label = space().addText("%%c12", {2, 2, 0}, 0.035);
  Circle& ring = space().addCircle({3, 1, 0}, 0.25);
  Box& box = space().addBox({1, 1, 1}, 0.4, 0.6, 2);

  for (Entity* e : std::initializer_list<Entity*>{&bar, &label, &ring, &box}) {
    e->scaleEntity(base, 100.0 / 50);
  }

  expectVertices(bar, {{1, 1, 0, 0.08, 0.04}, {3, 1, 0.4}, {3, 5}});
  EXPECT_NEAR(label.height(), 0.07, kEps);
  expectPoint(label.insertion(), 3, 3);
  EXPECT_NEAR(ring.radius(), 0.5, kEps);
  expectPoint(ring.centre(), 5, 1);
  const auto& c = box.corners();
  EXPECT_NEAR(c[1].x - c[0].x, 0.8, kEps);
  EXPECT_NEAR(c[2].y - c[1].y, 1.2, kEps);
  EXPECT_NEAR(c[4].z - c[0].z, 4, kEps);
  expectPoint(box.centre(), 1, 1, 2);
}

TEST_F(CadTest, ScalingByNoFactorOrOneThatIsNotANumberFailsAndChangesNothing) {
  Polyline& bar = polyline({1, 1, 2, 1});
  bar.setWidth(0, 0.04, 0.04);
  const std::vector<Vertex> before = bar.vertices();
  for (const double factor :
       {0.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_THROW(bar.scaleEntity({}, factor), platform::Failure) << factor;
    EXPECT_EQ(bar.vertices(), before);
    EXPECT_TRUE(journal().calls().back().failed);
  }
}

// A transform is refused like an argument when its result would not be a finite number;
// the entity stays as it was and no copy is added.
TEST_F(CadTest, ATransformWhoseResultWouldNotBeFiniteFailsAndChangesNothing) {
  Polyline& bar = polyline({1e300, 1, 2e300, 1});
  Text& label = space().addText("A", {1e300, 0, 0}, 0.1);
  Circle& ring = space().addCircle({0, 0, 0}, 1e300);
  Dimension& dim = space().addDimAligned({-1e308, 0, 0}, {0, 0, 0}, {0, 1, 0});
  Box& box = space().addBox({1e300, 0, 0}, 1, 1, 1);
  const std::vector<Vertex> bars = bar.vertices();
  const std::size_t entities = document().entities().size();

  EXPECT_THROW(bar.scaleEntity({}, 1e10), platform::Failure);
  EXPECT_THROW(label.scaleEntity({}, 1e10), platform::Failure);
  EXPECT_THROW(ring.scaleEntity({}, 1e10), platform::Failure);
  EXPECT_THROW(box.scaleEntity({}, 1e10), platform::Failure);
  EXPECT_THROW(dim.mirror({1e308, 0, 0}, {1e308, 1, 0}), platform::Failure);
  EXPECT_THROW(bar.rotate({-1.7e308, 0, 0}, kPi), platform::Failure);
  EXPECT_TRUE(journal().calls().back().failed);

  EXPECT_EQ(bar.vertices(), bars);
  expectPoint(label.insertion(), 1e300, 0);
  EXPECT_EQ(label.height(), 0.1);
  EXPECT_EQ(ring.radius(), 1e300);
  EXPECT_EQ(box.corners()[0].x, 1e300 - 0.5);
  EXPECT_EQ(document().entities().size(), entities);

  // A dimension whose length would not be finite is not made either.
  EXPECT_THROW(space().addDimAligned({-1e308, 0, 0}, {1e308, 0, 0}, {}), platform::Failure);
  EXPECT_EQ(document().entities().size(), entities);
}

// What the drawing derives from an entity must be finite too: its box, a text's reach along
// its characters, the edges of a wide segment, the circle of an arc, a dimension's drawn
// block. A call that would make one that is not is refused like a bad argument.
TEST_F(CadTest, AnEntityWhoseDrawnNumbersWouldNotBeFiniteIsNotMadeOrChanged) {
  const double huge = 1.6e308;
  const std::vector<Vertex> line{{0, 0}, {1, 0}};
  Polyline& wide = polyline({huge, 0, huge, 1});
  Polyline& bar = polyline({0, 0, 1, 0});
  Text& label = space().addText("A", {}, 1e307);
  const std::size_t entities = document().entities().size();

  // A ten-character text a tenth of the largest number high would reach past it.
  EXPECT_THROW(space().addText("column one", {}, 0.1 * huge), platform::Failure);
  EXPECT_THROW(space().addCircle({huge, 0, 0}, 1e308), platform::Failure);
  // The dimension line through a third point that far away lies beyond the largest number.
  EXPECT_THROW(space().addDimAligned({huge, 0, 0}, {huge, 1, 0}, {-huge, 0, 0}), platform::Failure);
  EXPECT_THROW(wide.setWidth(0, 1e308, 1e308), platform::Failure);
  // The circle of a nearly straight or a nearly full arc is larger than any number.
  EXPECT_THROW(bar.setBulge(0, 1e-320), platform::Failure);
  EXPECT_THROW(bar.setBulge(0, 1e200), platform::Failure);
  EXPECT_THROW(label.scaleEntity({}, 10), platform::Failure);
  EXPECT_TRUE(journal().calls().back().failed);

  EXPECT_EQ(document().entities().size(), entities);
  expectVertices(wide, {{huge, 0}, {huge, 1}});
  expectVertices(bar, line);
  EXPECT_EQ(label.height(), 1e307);

  // What stays within the largest number is made as before.
  space().addCircle({huge, 0, 0}, 1e307);
  wide.setWidth(0, 1e307, 1e307);
  bar.setBulge(0, 1e-300);
  EXPECT_EQ(document().entities().size(), entities + 1);
}

// ---------------------------------------------------------------- mirroring

TEST_F(CadTest, MirroredPolylineIsACopyWhoseArcsTurnTheOtherWay) {
  Polyline& hook = polyline({0.5, 0, 0.6, 0, 0.6, 0.2});
  hook.setLayer("718");
  hook.setBulge(0, 0.7);
  hook.setWidth(1, 0.01, 0.03);

  Entity& copy = hook.mirror({0.7, 0, 0}, {0.7, 1, 0});

  ASSERT_EQ(copy.kind(), EntityKind::Polyline);
  EXPECT_NE(&copy, &hook);
  EXPECT_EQ(copy.layer(), "718");
  expectVertices(static_cast<Polyline&>(copy),
                 {{0.9, 0, -0.7}, {0.8, 0, 0, 0.01, 0.03}, {0.8, 0.2}});
  expectVertices(hook, {{0.5, 0, 0.7}, {0.6, 0, 0, 0.01, 0.03}, {0.6, 0.2}});
  EXPECT_EQ(document().entities().size(), 2u);
}

TEST_F(CadTest, MirroredTextStaysReadableInTheMirroredPlace) {
  Text& text = space().addText("C1", {1, 2, 0}, 0.2);
  text.setStyleName("413");

  auto& acrossUpright = static_cast<Text&>(text.mirror({3, 0, 0}, {3, 1, 0}));
  EXPECT_EQ(acrossUpright.alignment(), Text::Alignment::Right);
  EXPECT_EQ(acrossUpright.baseline(), Text::Baseline::Bottom);
  EXPECT_NEAR(acrossUpright.rotation(), 0, kEps);
  expectPoint(acrossUpright.insertion(), 5, 2);
  EXPECT_EQ(acrossUpright.styleName(), "413");

  auto& acrossLevel = static_cast<Text&>(text.mirror({0, 1, 0}, {1, 1, 0}));
  EXPECT_EQ(acrossLevel.alignment(), Text::Alignment::Left);
  EXPECT_EQ(acrossLevel.baseline(), Text::Baseline::Top);
  EXPECT_NEAR(acrossLevel.rotation(), 0, kEps);
  expectPoint(acrossLevel.insertion(), 1, 0);
}

TEST_F(CadTest, MirrorAboutALineOfOnePointFails) {
  Circle& c = space().addCircle({1, 1, 0}, 1);
  EXPECT_THROW(c.mirror({2, 2, 0}, {2, 2, 0}), platform::Failure);
  EXPECT_EQ(document().entities().size(), 1u);
}

// ---------------------------------------------------------------- rotation

TEST_F(CadTest, RotationTurnsPointsAndTextAngles) {
  Text& text = space().addText("A", {2, 1, 0}, 0.2);
  Polyline& line = polyline({1, 1, 2, 1});
  Dimension& dim = space().addDimAligned({1, 1, 0}, {3, 1, 0}, {2, 1.5, 0});

  for (Entity* e : std::initializer_list<Entity*>{&text, &line, &dim})
    e->rotate({1, 1, 0}, kPi / 2);

  expectPoint(text.insertion(), 1, 2);
  EXPECT_NEAR(text.rotation(), kPi / 2, kEps);
  expectVertices(line, {{1, 1}, {1, 2}});
  expectPoint(dim.secondPoint(), 1, 3);
  expectPoint(dim.textPosition(), 0.5, 2);
  EXPECT_NEAR(dim.measurement(), 2, kEps);
}

// ---------------------------------------------------------------- offset

// A tie: down a leg, round the bottom bar, up, over the top bar, down the other leg;
// drawn near the origin and far from it, where rounding must not break the joints.
TEST_F(CadTest, OffsetOfATieWithTwoArcsFollowsItsArcs) {
  for (const double shift : {0.0, 98765.4321}) {
    SCOPED_TRACE(shift);
    const double x = shift, y = shift / 3;
    Polyline& tie = polyline({x, y + 2, x, y, x + 1, y, x + 1, y + 2, x + 2, y + 2, x + 2, y});
    tie.setLayer("718");
    tie.setWidth(2, 0.01, 0.01);
    tie.setBulge(1, 1);
    tie.setBulge(3, -1);

    std::vector<Polyline*> copies = tie.offset(0.1);

    ASSERT_EQ(copies.size(), 1u);
    const Polyline& copy = *copies[0];
    EXPECT_EQ(copy.layer(), "718");
    EXPECT_FALSE(copy.closed());
    // Right of travel: outside the bottom arc (radius 0.6), inside the top one (0.4).
    expectVertices(copy, {{x - 0.1, y + 2},
                          {x - 0.1, y, 1},
                          {x + 1.1, y, 0, 0.01, 0.01},
                          {x + 1.1, y + 2, -1},
                          {x + 1.9, y + 2},
                          {x + 1.9, y}});
    EXPECT_EQ(journal().calls().back().text(), "Polyline#" + std::to_string(tie.number()) +
                                                   ".Offset(0.1) -> #" +
                                                   std::to_string(copy.number()));
  }
}

TEST_F(CadTest, OffsetJoinsSegmentsThatMeetAtAnAngle) {
  // A slanted leg that meets its hook's arc at an angle; the arc runs on into a straight leg.
  Polyline& hook = polyline({0.3, 2, 0, 0, 1, 0, 1, 1});
  hook.setBulge(1, 1);
  const Polyline& copy = *hook.offset(-0.05)[0];

  ASSERT_EQ(copy.vertices().size(), 4u);
  const Vertex& joint = copy.vertices()[1];
  // On the offset leg (0.05 to its left) and on the arc about (0.5, 0) shrunk to 0.45.
  const double legX = 0.3, legY = 2, dx = -0.3, dy = -2, len = std::hypot(dx, dy);
  EXPECT_NEAR(std::abs(((joint.x - legX) * dy - (joint.y - legY) * dx) / len), 0.05, kEps);
  EXPECT_NEAR(std::hypot(joint.x - 0.5, joint.y), 0.45, kEps);
  // The arc shrunk to 0.45 runs on into the straight leg, moved left of travel to x = 0.95.
  expectVertices(copy, {copy.vertices()[0], joint, {0.95, 0}, {0.95, 1}});
  EXPECT_GT(copy.vertices()[1].bulge, 0);
}

TEST_F(CadTest, PositiveOffsetOfACounterClockwiseClosedShapeGrowsIt) {
  Polyline& square = polyline({0, 0, 1, 0, 1, 1, 0, 1});
  square.setClosed(true);

  const Polyline& outer = *square.offset(0.1)[0];
  const Polyline& inner = *square.offset(-0.1)[0];

  EXPECT_TRUE(outer.closed());
  expectVertices(outer, {{-0.1, -0.1}, {1.1, -0.1}, {1.1, 1.1}, {-0.1, 1.1}});
  expectVertices(inner, {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}});
}

TEST_F(CadTest, OffsetThatCannotBeMadeFailsAndAddsNothing) {
  Polyline& arc = polyline({0, 0, 1, 0});
  arc.setBulge(0, 1);  // radius 0.5, counter-clockwise: its inside is left of travel
  EXPECT_THROW(arc.offset(0), platform::Failure);
  EXPECT_THROW(arc.offset(-0.5), platform::Failure);
  EXPECT_EQ(document().entities().size(), 1u);
}

// ---------------------------------------------------------------- indexes, layers, styles

TEST_F(CadTest, VertexAndSegmentIndexesOutOfRangeFail) {
  Polyline& p = polyline({0, 0, 1, 0, 1, 1});
  EXPECT_THROW(p.setBulge(-1, 0.4), platform::Failure);
  EXPECT_THROW(p.setBulge(3, 0.4), platform::Failure);
  EXPECT_THROW(p.setWidth(3, 0.01, 0.01), platform::Failure);
  EXPECT_THROW(p.setWidth(0, -0.01, 0.01), platform::Failure);
  p.setBulge(2, 0.4);  // the last vertex: its bulge shapes the closing segment
  EXPECT_NEAR(p.vertices()[2].bulge, 0.4, kEps);
}

TEST_F(CadTest, LayerOrStyleThatTheDrawingLacksFailsAndLeavesTheCurrentOne) {
  open(Document::bare());
  Polyline& grid = polyline({0, 0, 10, 0});
  Text& label = space().addText("A", {0, 0, 0}, 0.3);
  Dimension& dim = space().addDimAligned({0, 0, 0}, {5, 0, 0}, {2.5, 1, 0});

  EXPECT_THROW(grid.setLayer("801"), platform::Failure);
  EXPECT_THROW(label.setStyleName("413"), platform::Failure);
  EXPECT_THROW(dim.setStyleName("913"), platform::Failure);

  EXPECT_EQ(grid.layer(), "0");
  EXPECT_EQ(label.styleName(), "Standard");
  EXPECT_EQ(dim.styleName(), "Standard");
  EXPECT_EQ(journal().calls().back().text(), "Dimension#3.StyleName(\"913\") failed");
}

template <class Entry>
std::vector<std::string> namesOf(const std::vector<Entry>& table) {
  std::vector<std::string> names;
  for (const Entry& entry : table) names.push_back(entry.name);
  return names;
}

// The drawing's own layer "0" and styles "Standard" come first, the template's after them.
TEST_F(CadTest, DrawingFromATemplateHoldsItsLayersAndStylesAfterTheDefaults) {
  std::vector<std::string> layers{"0"}, textStyles{"Standard"}, dimensionStyles{"Standard"};
  std::ranges::copy(namesOf(kTemplate.layers), std::back_inserter(layers));
  std::ranges::copy(namesOf(kTemplate.textStyles), std::back_inserter(textStyles));
  std::ranges::copy(namesOf(kTemplate.dimensionStyles), std::back_inserter(dimensionStyles));
  EXPECT_EQ(namesOf(document().layers()), layers);
  EXPECT_EQ(namesOf(document().textStyles()), textStyles);
  EXPECT_EQ(namesOf(document().dimensionStyles()), dimensionStyles);
  EXPECT_EQ(document().findLayer("718")->colour, 30);
  EXPECT_EQ(document().findTextStyle("STANDARD")->name, "Standard");  // letter case does not count
  EXPECT_EQ(document().findDimensionStyle("913")->textStyle, "413");
  EXPECT_EQ(document().findLayer("720"), nullptr);
  EXPECT_EQ(document().findTextStyle("414"), nullptr);

  open(Document::bare());
  EXPECT_EQ(namesOf(document().layers()), std::vector<std::string>{"0"});
  EXPECT_EQ(namesOf(document().textStyles()), std::vector<std::string>{"Standard"});
  EXPECT_EQ(namesOf(document().dimensionStyles()), std::vector<std::string>{"Standard"});
}

// ---------------------------------------------------------------- adding

TEST_F(CadTest, AddingWhatTheApplicationRefusesFailsAndAddsNothing) {
  const std::vector<double> oddCoordinates{0, 0, 1};
  const std::vector<double> oneVertex{0, 0};
  EXPECT_THROW(space().addLightWeightPolyline(oddCoordinates), platform::Failure);
  EXPECT_THROW(space().addLightWeightPolyline(oneVertex), platform::Failure);
  EXPECT_THROW(space().addText("A", {}, 0), platform::Failure);
  EXPECT_THROW(space().addCircle({}, -1), platform::Failure);
  EXPECT_THROW(space().addDimAligned({1, 1, 0}, {1, 1, 0}, {}), platform::Failure);
  EXPECT_THROW(space().addBox({}, 0.4, 0, 2), platform::Failure);
  EXPECT_THROW(space().addCircle({std::numeric_limits<double>::quiet_NaN(), 0, 0}, 1),
               platform::Failure);
  EXPECT_TRUE(document().entities().empty());
  EXPECT_FALSE(document().changed());
}

TEST_F(CadTest, NewEntitiesTakeTheCurrentLayerAndStyles) {
  Text& text = space().addText("A", {}, 0.2);
  Dimension& dim = space().addDimAligned({}, {1, 0, 0}, {0.5, 0.5, 0});
  EXPECT_EQ(text.layer(), "0");
  EXPECT_EQ(text.styleName(), "Standard");
  EXPECT_EQ(dim.styleName(), "Standard");
  EXPECT_TRUE(document().changed());
}

}  // namespace
