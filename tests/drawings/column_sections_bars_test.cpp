/*
 * Draws column cross-sections from small sets of worksheet cells and checks the bars, ties,
 * leaders and labels that come out. A test passes its cell changes to draw(), then reads the
 * result back either as entities picked by layer and vertex count or as recorded drawing calls.
 * Sections are drawn at 1:50, where entities are scaled by 2, so coordinates read from finished
 * entities are twice the metres of the section, while those in the recorded Add calls are still
 * unscaled. Because each draw() installs a full set of cells, the table-driven cases do not build
 * on each other.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "drawings/drawings.h"
#include "platform/ui/ui.h"
#include "tests/drawings/column_sections_fixture.h"

namespace cad = platform::cad;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Bulges = std::vector<std::pair<double, double>>;

namespace {

// Helpers for reading bars and ties back. On layer 712 a ring with four vertices is a bottom bar
// between the corners, and one with three vertices is another bar, which is how the tests tell
// them apart.
class SectionBarsTest : public SectionsTest {
 protected:
  // The centre of a ring drawn at scale 1:50, back in metres.
  static cad::Point ringCentre(const cad::Polyline& ring) {
    // The first two vertices lie one above the other, on opposite sides of the centre. A bar at
    // (0.25, 0.05) has them at y 0.055 and 0.045, doubled to 0.11 and 0.09, so x is 0.5 / 2 and y
    // is 0.2 / 4: one half undoes the scale, the other takes the mean.
    const auto& v = ring.vertices();
    return {v[0].x / 2, (v[0].y + v[1].y) / 4};
  }
  // The sign of the first bulge tells the two directions apart: side ties, which run across the
  // section, have positive bulges, and face ties, which run from top to bottom, have negative
  // ones.
  static size_t countWhere(const Bulges& bulges, bool faceTies) {
    return static_cast<size_t>(std::count_if(
        bulges.begin(), bulges.end(), [&](const auto& b) { return (b.first < 0) == faceTies; }));
  }
};

TEST_F(SectionBarsTest, BarsAndTiesFollowTheCountsAndThePitchOfEachFace) {
  // Column L holds the bars along the top and bottom faces and M the rows up the sides. The outer
  // bars sit 0.05 inside the outline, so a side of 0.5 with three bars has a pitch of (0.5 - 0.1)
  // / 2 = 0.2, and one of 0.7 with five bars has exactly 0.15.
  const struct {
    const char* what;
    std::map<std::string, std::string> changes;
    // The two ring counts add up to the bars of the section. Twenty bars by twenty rows make 2 *
    // 20 + 2 * 18 = 76, of which 18 are bottom bars between the corners and 58 are the rest.
    size_t bottomRings, otherRings, sideTies, faceTies;
  } cases[] = {
      {"no bars", {{"6!L2", "0"}, {"6!M2", "0"}}, 0, 0, 0, 0},
      {"one bar a face", {{"6!L2", "1"}, {"6!M2", "1"}}, 0, 2, 0, 0},
      {"more bars than a counter holds", {{"6!L2", "40000"}}, 0, 4, 0, 0},
      {"a bar count that is no number", {{"6!L2", "\"many\""}, {"6!M2", "#N/A"}}, 0, 0, 0, 0},
      {"corner bars only", {}, 0, 4, 0, 0},
      {"three close together",
       {{"6!D2", "0.3"}, {"6!C2", "0.3"}, {"6!L2", "3"}, {"6!M2", "3"}},
       1,
       7,
       0,
       0},
      {"three wide apart",
       {{"6!D2", "0.5"}, {"6!C2", "0.5"}, {"6!L2", "3"}, {"6!M2", "3"}},
       1,
       7,
       1,
       1},
      {"six rows 0.12 apart: ties at the third and fifth",
       {{"6!C2", "0.7"}, {"6!M2", "6"}},
       0,
       12,
       2,
       0},
      {"twenty close together: eight ties a face at most",
       {{"6!D2", "2"}, {"6!C2", "2"}, {"6!L2", "20"}, {"6!M2", "20"}},
       18,
       58,
       8,
       8},
      {"exactly 0.15 apart counts as wide",
       {{"6!D2", "0.7"}, {"6!C2", "0.7"}, {"6!L2", "5"}, {"6!M2", "5"}},
       3,
       13,
       3,
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    draw(c.changes);
    EXPECT_EQ(polylines("712", 4).size(), c.bottomRings);
    EXPECT_EQ(polylines("712", 3).size(), c.otherRings);
    // The bulges come from the recorded calls and the line counts from the finished entities, so
    // the two views check each other.
    const Bulges ties = tieBulges();
    EXPECT_EQ(countWhere(ties, false), c.sideTies);
    EXPECT_EQ(countWhere(ties, true), c.faceTies);
    // Each tie is drawn twice, the second line one tie diameter off.
    EXPECT_EQ(polylines("718", 6).size(), 2 * ties.size());
  }
}

TEST_F(SectionBarsTest, TieHookStyleComesFromTheSettingsWindow) {
  // Two sections with three side ties and three face ties each.
  std::map<std::string, std::string> twoRows = {{"6!S1", "2"}};
  // Both rows get the same section: sides of 0.9 with five bars leave a pitch of (0.9 - 0.1) / 4 =
  // 0.2, wide enough for a tie at each of the three inner bars in both directions.
  for (const char* row : {"2", "3"}) {
    for (const auto& [column, value] : std::map<std::string, std::string>{{"C", "0.9"},
                                                                          {"D", "0.9"},
                                                                          {"L", "5"},
                                                                          {"M", "5"},
                                                                          {"P", "20"},
                                                                          {"Q", "20"},
                                                                          {"V", "0.03"}}) {
      twoRows["6!" + column + row] = value;
    }
  }
  // The pairs are the bulges at the two ends of a tie, 0.35 for a 90-degree hook and 0.7 for a
  // 135-degree one. Neighbouring ties swap ends. The swapping starts afresh with the face ties;
  // had it run on from the third side tie, the fourth pair would begin with -0.7.
  const Bulges alternating = {{0.35, 0.7},   {0.7, 0.35},   {0.35, 0.7},
                              {-0.35, -0.7}, {-0.7, -0.35}, {-0.35, -0.7}};
  // With hooks of 135 degrees at both ends there is nothing to swap, so the ties differ only in
  // sign between the two directions.
  const Bulges hooked135 = {{0.7, 0.7},   {0.7, 0.7},   {0.7, 0.7},
                            {-0.7, -0.7}, {-0.7, -0.7}, {-0.7, -0.7}};
  const struct {
    // A null option leaves the settings untouched, which must give the same hooks as Option5.
    const char* option;
    Bulges row;
  } cases[] = {
      {nullptr, alternating}, {"Form2.Option5", alternating}, {"Form2.Option6", hooked135}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option ? c.option : "neither option");
    draw(twoRows, c.option);
    // The second section repeats the whole sequence, side ties first, so the expected list is the
    // row twice over.
    Bulges expected = c.row;
    expected.insert(expected.end(), c.row.begin(), c.row.end());
    EXPECT_THAT(tieBulges(), ElementsAreArray(expected));
    // Reading the options of a window never opened loads it, but does not show it.
    EXPECT_TRUE(platform::ui::isLoaded("Form2"));
    EXPECT_FALSE(platform::ui::window("Form2").visible());
  }
}

TEST_F(SectionBarsTest, TiesWrapTheirBarsWithHooksAndEndCaps) {
  // 50 by 50 with three bars a face 0.2 apart; bars and ties of 10 mm, at 1:50.
  const std::map<std::string, std::string> section = {{"6!D2", "0.5"}, {"6!C2", "0.5"},
                                                      {"6!L2", "3"},   {"6!M2", "3"},
                                                      {"6!P2", "20"},  {"6!Q2", "20"}};
  // The bar centres lie at 0.05, 0.25 and 0.45 both ways. A tie is six calls: the line, its layer,
  // its scaling, two bulges and the offset copy. Each end cap adds three, which gives the 12 calls
  // compared below. The copy is made after the scaling, so its distance is 0.02 for a tie of 0.01.
  // The bend point 0.457071 is 0.45 + 0.01 * cos 45°.
  draw(section);
  // The side tie of the middle row: its 90-degree hook at the left bar.
  EXPECT_THAT(unnumberedFrom("AddLightWeightPolyline([0.0385", 12),
              ElementsAre("AddLightWeightPolyline([0.0385, 0.31, 0.0385, 0.25, 0.0485, 0.24, "
                          "0.45, 0.24, 0.457071, 0.257071, 0.42, 0.28])",
                          "Layer(\"718\")", "ScaleEntity((0, 0, 0), 2)", "SetBulge(1, 0.35)",
                          "SetBulge(3, 0.7)", "Offset(0.02)",
                          "AddLightWeightPolyline([0.0385, 0.31, 0.0285, 0.31])", "Layer(\"718\")",
                          "ScaleEntity((0, 0, 0), 2)",
                          "AddLightWeightPolyline([0.42, 0.28, 0.424125, 0.289125])",
                          "Layer(\"718\")", "ScaleEntity((0, 0, 0), 2)"));
  // The face tie of the middle bars: its 90-degree hook at the top bar, then the leaders
  // and the two rings.
  EXPECT_THAT(
      unnumberedFrom("AddLightWeightPolyline([0.19, 0.4615", 25),
      ElementsAre("AddLightWeightPolyline([0.19, 0.4615, 0.25, 0.4615, 0.26, 0.45, 0.26, 0.05, "
                  "0.242929, 0.042929, 0.22, 0.08])",
                  "Layer(\"718\")", "ScaleEntity((0, 0, 0), 2)", "SetBulge(1, -0.35)",
                  "SetBulge(3, -0.7)", "Offset(-0.02)",
                  "AddLightWeightPolyline([0.22, 0.08, 0.210875, 0.075875])", "Layer(\"718\")",
                  "ScaleEntity((0, 0, 0), 2)",
                  "AddLightWeightPolyline([0.19, 0.4615, 0.19, 0.4715])", "Layer(\"718\")",
                  "ScaleEntity((0, 0, 0), 2)", "AddLightWeightPolyline([0.25, 0.45, 0.28, 0.2])",
                  "Layer(\"719\")", "ScaleEntity((0, 0, 0), 2)",
                  "AddLightWeightPolyline([0.25, 0.05, 0.28, 0.2])", "Layer(\"719\")",
                  "ScaleEntity((0, 0, 0), 2)",
                  "AddLightWeightPolyline([0.25, 0.055, 0.25, 0.045, 0.25, 0.055, 0.25, 0.045])",
                  "Layer(\"712\")", "SetWidth(1, 0.04, 0.04)", "SetBulge(1, 1)",
                  "SetWidth(2, 0.04, 0.04)", "SetBulge(2, 1)", "ScaleEntity((0, 0, 0), 2)"));

  // Style 2: hooks of 135 degrees at both bars.
  draw(section, "Form2.Option6");
  // The tie now starts with a slanted hook end at (0.22, 0.42), mirroring the one at the bottom
  // bar, instead of the straight end at (0.19, 0.4615). The search text has to change with it,
  // since it picks the tie by its first point.
  EXPECT_THAT(unnumberedFrom("AddLightWeightPolyline([0.22, 0.42", 12),
              ElementsAre("AddLightWeightPolyline([0.22, 0.42, 0.242929, 0.457071, 0.26, 0.45, "
                          "0.26, 0.05, 0.242929, 0.042929, 0.22, 0.08])",
                          "Layer(\"718\")", "ScaleEntity((0, 0, 0), 2)", "SetBulge(1, -0.7)",
                          "SetBulge(3, -0.7)", "Offset(-0.02)",
                          "AddLightWeightPolyline([0.22, 0.08, 0.210875, 0.075875])",
                          "Layer(\"718\")", "ScaleEntity((0, 0, 0), 2)",
                          "AddLightWeightPolyline([0.22, 0.42, 0.210875, 0.424125])",
                          "Layer(\"718\")", "ScaleEntity((0, 0, 0), 2)"));
}

// Column P gives the diameter of the ordinary bars and Q that of the corner bars. When they
// differ, the four corner bars leave the main count, 8 becoming 4, and are named either in a
// second half of the label or in a call-out of their own.
TEST_F(SectionBarsTest, BarLabelAndCornerCalloutFollowTheDiametersAndTheSetting) {
  const struct {
    const char* what;
    std::map<std::string, std::string> changes;
    const char* label;
    // Both are in section units, before the scaling. A label that also names the corner bars is
    // set smaller, 0.035 instead of 0.04, and its leader runs on to 0.84 instead of 0.69.
    double height, leaderEnd;
    std::vector<std::string> callout;
    // Nine leaders are one for each of the eight bars and one for the label itself. With a
    // separate call-out only six are left.
    size_t leaders;
  } cases[] = {
      {"equal diameters", {{"14!D24", "1"}}, "8%%c20", 0.04, 0.69, {}, 9},
      {"separate corner call-out",
       {{"14!D24", "1"}, {"6!Q2", "25"}, {"14!D25", "\"T\""}},
       "4%%c20",
       0.04,
       0.69,
       {"4%%c25 T"},
       6},
      {"corner bars in the label, setting never written",
       {{"6!Q2", "25"}},
       "4%%c20+4%%c25 ",
       0.035,
       0.84,
       {},
       9},
      {"a setting that cannot be compared counts as set for the label, not for the corners",
       {{"14!D24", "#N/A"}, {"6!Q2", "25"}},
       "4%%c20",
       0.04,
       0.69,
       {},
       9},
      {"corner bars in the label with a suffix",
       {{"14!D24", "0"}, {"6!Q2", "12.5"}, {"14!D25", "\"T\""}},
       "4%%c20+4%%c12.5 T",
       0.035,
       0.84,
       {},
       9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Three bars by three rows make 2 * 3 + 2 * 1 = 8 bars, matching the count in X2. The changes
    // of a case are laid over these cells and may replace them.
    std::map<std::string, std::string> changes = {
        {"6!D2", "0.5"}, {"6!C2", "0.5"}, {"6!L2", "3"}, {"6!M2", "3"}, {"6!X2", "8"}};
    for (const auto& [cell, value] : c.changes) changes[cell] = value;
    draw(changes);
    // The corner call-out comes with the bottom bars, before the bar label.
    const auto labels = texts("711");
    // This has to stop the test on a mismatch, because the lines below index into the list and
    // take its last element.
    ASSERT_EQ(labels.size(), 1 + c.callout.size());
    EXPECT_EQ(labels.back()->text(), c.label);
    EXPECT_DOUBLE_EQ(labels.back()->height(), 2 * c.height);
    if (!c.callout.empty()) {
      EXPECT_EQ(labels[0]->text(), c.callout[0]);
      EXPECT_DOUBLE_EQ(labels[0]->height(), 2 * 0.035);
    }
    const auto leaders = polylines("719", 2);
    EXPECT_EQ(leaders.size(), c.leaders);
    // The bar label's leader starts at the label point (0.28, 0.2), where the others end.
    const auto barLeader = std::find_if(leaders.begin(), leaders.end(), [](const auto* line) {
      // The label point is doubled here, to (0.56, 0.4), and compared with a tolerance because the
      // scaled coordinates are floating-point results.
      return std::abs(line->vertices()[0].x - 0.56) < 1e-9 &&
             std::abs(line->vertices()[0].y - 0.4) < 1e-9;
    });
    ASSERT_NE(barLeader, leaders.end());
    EXPECT_NEAR((*barLeader)->vertices()[1].x / 2, c.leaderEnd, 1e-12);
  }
}

TEST_F(SectionBarsTest, CornerRingsMoveIntoTheHoopCornersWhenTheirSizeDiffers) {
  // Bars at 0.04 from the outline; rows 0.4 apart; the right bars 0.3 right of the left.
  const struct {
    const char* corner;
    double radius;
    // Shifts are measured from where a bar of the corner diameter would sit with its edge 0.04
    // inside the outline. With 25 mm bars the left column starts at 0.04 + 0.0125 = 0.0525. With
    // 20 mm, the size of the other bars, nothing moves.
    std::vector<cad::Point> shifts;  // bottom left, bottom right, top left, top right
  } cases[] = {
      {"25", 0.0125, {{0, 0}, {-0.005, 0}, {-0.000125, -0.005}, {-0.005, -0.005}}},
      {"16", 0.008, {{0.0005, 0.0005}, {0.004, 0.001}, {0.0003, 0.0034}, {0.0034, 0.0034}}},
      {"20", 0.01, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.corner);
    draw({{"6!Q2", c.corner}});
    const auto rings = polylines("712", 3);
    ASSERT_EQ(rings.size(), 4u);
    // Rings come row by row from the bottom, left before right, so i % 2 picks the column and i /
    // 2 the row, in the same order as the shifts.
    for (size_t i = 0; i < 4; ++i) {
      const cad::Point centre = ringCentre(*rings[i]);
      EXPECT_NEAR(centre.x, 0.04 + c.radius + (i % 2) * 0.3 + c.shifts[i].x, 1e-12) << i;
      EXPECT_NEAR(centre.y, 0.04 + c.radius + (i / 2) * 0.4 + c.shifts[i].y, 1e-12) << i;
      // The two vertices are half a bar diameter apart in the section, and the doubling makes that
      // the full diameter: 0.025 for a 25 mm bar.
      EXPECT_NEAR(rings[i]->vertices()[0].y - rings[i]->vertices()[1].y, 2 * c.radius, 1e-12);
    }
  }
}

// One row leaves two rings, left and right. The right one moves by (-0.005, -0.005), the top right
// shift for 25 mm, not by the bottom right shift of (-0.005, 0).
TEST_F(SectionBarsTest, ASingleBarRowTakesTheTopShiftsAndStillGetsTheCornerCallout) {
  draw({{"6!M2", "1"}, {"6!Q2", "25"}, {"14!D24", "1"}});
  const auto rings = polylines("712", 3);
  ASSERT_EQ(rings.size(), 2u);
  const cad::Point right = ringCentre(*rings[1]);
  EXPECT_NEAR(right.x, 0.3525 - 0.005, 1e-12);
  EXPECT_NEAR(right.y, 0.0525 - 0.005, 1e-12);
  // Circles have no helper in the fixture, so they are picked from the drawing by type. The
  // call-out is expected to be the only one, centred on the shifted right bar.
  const auto circles = [&] {
    std::vector<const cad::Circle*> out;
    for (const auto& entity : drawing().entities()) {
      if (const auto* circle = dynamic_cast<const cad::Circle*>(entity.get()))
        out.push_back(circle);
    }
    return out;
  }();
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_NEAR(circles[0]->centre().x / 2, right.x, 1e-12);
  EXPECT_NEAR(circles[0]->centre().y / 2, right.y, 1e-12);
  EXPECT_NEAR(circles[0]->radius() / 2, 0.025, 1e-12);
  EXPECT_EQ(circles[0]->layer(), "719");
}

TEST_F(SectionBarsTest, ARowWithoutSideBarsKeepsThePreviousBarCountInItsLabel) {
  // Cells of the second section, without M3, which each case sets for itself. S1 is raised to 2 so
  // that both rows are drawn.
  const std::map<std::string, std::string> second = {
      {"6!S1", "2"},  {"6!C3", "0.5"},  {"6!D3", "0.4"}, {"6!L3", "2"},     {"6!P3", "20"},
      {"6!Q3", "20"}, {"6!V3", "0.03"}, {"6!X3", "12"},  {"6!AA3", "\"3\""}};
  const struct {
    const char* what;
    std::map<std::string, std::string> changes;
    // In the first case no earlier count exists, so the label starts straight with the diameter.
    // In the second, the 12 of X3 is passed over for the 4 of the first row. In the third, "-"
    // removes X3, and the four corner bars taken from no count give -4.
    std::vector<std::string> labels;
  } cases[] = {
      {"first row without side bars", {{"6!M2", "0"}, {"6!M3", "2"}}, {"%%c20", "12%%c20"}},
      {"second row without side bars", {{"6!M3", "0"}}, {"4%%c20", "4%%c20"}},
      {"no bar count with corner bars of another size",
       {{"6!M3", "2"}, {"6!X3", "-"}, {"6!Q3", "25"}, {"14!D24", "1"}},
       {"4%%c20", "-4%%c20"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, std::string> changes = second;
    for (const auto& [cell, value] : c.changes) changes[cell] = value;
    draw(changes);
    std::vector<std::string> labels;
    for (const auto* text : texts("711")) {
      // The corner call-out of the third case shares layer 711 and would otherwise be counted as a
      // bar label.
      if (!text->text().starts_with("4%%c25")) labels.push_back(text->text());
    }
    EXPECT_THAT(labels, ElementsAreArray(c.labels));
  }
}

TEST_F(SectionBarsTest, BarCountsAreWholeNumbersAndOneThatCannotBeReadKeepsThePreviousRows) {
  // The first section has five bars a face; the second, as wide, takes its counts from L and
  // M: halves go to the even neighbour, and a count that is no number stays at five.
  const std::map<std::string, std::string> second = {
      {"6!S1", "2"},  {"6!L2", "5"},  {"6!M2", "5"},    {"6!C3", "0.5"}, {"6!D3", "0.4"},
      {"6!P3", "20"}, {"6!Q3", "20"}, {"6!V3", "0.03"}, {"6!X3", "12"},  {"6!AA3", "\"3\""}};
  const struct {
    const char* l;
    const char* m;
    // Expected for the second section alone. 3.5 rounds to 4, which leaves two bars between the
    // corners, 2.5 rounds to 2 and leaves none, and 40000 keeps the earlier five and leaves three.
    // The text "4" still counts as a number.
    size_t bottomRings, sideRows;
  } cases[] = {
      {"3.5", "#N/A", 2, 5},
      {"2.5", "\"many\"", 0, 5},
      {"\"4\"", "4.5", 2, 4},
      {"40000", "6", 3, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.l) + " by " + c.m);
    std::map<std::string, std::string> changes = second;
    changes["6!L3"] = c.l;
    changes["6!M3"] = c.m;
    draw(changes);
    // The first section's own: three bars between the corners of each face, ten side bars.
    const auto bottom = polylines("712", 4);
    EXPECT_EQ(bottom.size(), 3 + c.bottomRings);
    // Three top bars and ten side bars belong to the first section. The second adds as many top
    // bars between the corners as it has at the bottom, and two bars for each row.
    EXPECT_EQ(polylines("712", 3).size(), 3 + 10 + c.bottomRings + 2 * c.sideRows);
    // Indexes 0 to 2 are the first section's bottom bars, so 3 and 4 are the first two of the
    // second. The pitch is 0.3 / 3 = 0.1, doubled to 0.2.
    if (c.bottomRings == 2) {
      // 0.3 between the outer bars over three pitches, at 1:50.
      EXPECT_NEAR(bottom[4]->vertices()[0].x - bottom[3]->vertices()[0].x, 0.2, 1e-9);
    }
  }
}

}  // namespace
