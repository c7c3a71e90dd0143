#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "drawings/drawings.h"
#include "platform/cad/cad.h"
#include "platform/runtime/failure.h"
#include "tests/drawings/drawing_fixture.h"

namespace cad = platform::cad;
using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pointwise;

namespace {

using Cells = std::map<std::string, std::string>;

// One column row (row 2, mark 7) with one storey of section C3, 30 by 40 cm with 20 mm bars
// and 10 mm ties, drawn at 1:100 in slot 1 (AJ1 empty: at x = 0). The storey's top is at
// -5, its joint band 0.5 m deep and its clear height 2.7 m: code spacing 15, confinement
// length 45, four ties covering 50 cm at each end, two joint ties at 10 cm.
const Cells base = {
    {"13!S1", "1"},       {"13!AO2", "\"7\""},     {"13!T2", "\"C3\""},  {"13!Q2", "4"},
    {"13!AU15", "100"},   {"13!AW8", "\"1:100\""}, {"13!AQ2", "60"},     {"13!AQ3", "3.2"},
    {"13!AR3", "0"},      {"13!AQ4", "40"},        {"13!AQ9", "0.5"},    {"13!AQ16", "2.7"},
    {"13!AQ11", "\"+\""}, {"13!AQ12", "3.2"},      {"13!AR11", "\"+\""}, {"13!AR12", "0"},
    {"13!AQ13", "100"},   {"13!AS8", "10"},        {"13!JH2", "20"},     {"13!HL2", "2"},
    {"13!IB2", "10"},     {"13!AY8", "40"},        {"13!BE14", "50"},    {"14!D29", "0.15"},
    {"14!D30", "0.11"},   {"14!D31", "0.11"},      {"14!D32", "0.11"},   {"14!D33", "0.11"},
    {"14!D34", "0.13"},   {"14!D35", "0.13"},      {"6!S1", "1"},        {"6!S2", "\"C3\""},
    {"6!P2", "20"},       {"6!Q2", "20"},          {"6!X2", "8"},        {"6!AC2", "0.3"},
    {"6!AD2", "0.4"},
};

// The same column over two storeys: storey 2 (section C4, 40 by 40) below storey 1.
const Cells twoStoreys = {
    {"13!Q1", "1"},      {"13!U2", "\"C4\""}, {"13!AR2", "70"},   {"13!AR4", "40"},
    {"13!AR9", "0.4"},   {"13!AR16", "2.6"},  {"13!AR13", "90"},  {"13!AS3", "-3"},
    {"13!AS11", "\"\""}, {"13!AS12", "-3"},   {"13!JI2", "20"},   {"13!HM2", "2"},
    {"13!IC2", "10"},    {"6!S1", "2"},       {"6!S3", "\"C4\""}, {"6!P3", "20"},
    {"6!Q3", "20"},      {"6!X3", "12"},      {"6!AC3", "0.4"},   {"6!AD3", "0.4"},
};

std::string workbook(std::initializer_list<Cells> layers) {
  Cells cells;
  for (const Cells& layer : layers) {
    for (const auto& [cell, value] : layer) {
      if (value.empty()) {
        cells.erase(cell);
      } else {
        cells[cell] = value;
      }
    }
  }
  std::string out;
  for (const auto& [cell, value] : cells) out += cell + " = " + value + "\n";
  return out;
}

class ColumnDetailsTest : public DrawingTest {
 protected:
  void draw(std::initializer_list<Cells> layers,
            std::unique_ptr<cad::Document> document =
                cad::Document::fromTemplate(drawings::drawingTemplate())) {
    install(workbook(layers), std::move(document));
    drawings::drawColumnDetails();
  }

  template <class E>
  std::vector<const E*> entitiesOn(std::string_view layer) {
    std::vector<const E*> out;
    for (const auto& entity : drawing().entities()) {
      if (const auto* e = dynamic_cast<const E*>(entity.get()); e && e->layer() == layer) {
        out.push_back(e);
      }
    }
    return out;
  }
  std::vector<std::string> textsOn(std::string_view layer) {
    std::vector<std::string> out;
    for (const cad::Text* text : entitiesOn<cad::Text>(layer)) out.push_back(text->text());
    return out;
  }
  const cad::Text* text(std::string_view content) {
    for (const auto& entity : drawing().entities()) {
      if (const auto* t = dynamic_cast<const cad::Text*>(entity.get()); t && t->text() == content) {
        return t;
      }
    }
    ADD_FAILURE() << "no text " << content;
    return nullptr;
  }
  // Heights of the tie ticks, top down.
  std::vector<double> ticks() {
    std::vector<double> ys;
    for (const cad::Polyline* tick : entitiesOn<cad::Polyline>("714")) {
      ys.push_back(tick->vertices()[0].y);
    }
    std::sort(ys.rbegin(), ys.rend());
    return ys;
  }
  // The base points of the scalings, one per distinct point in drawing order.
  std::vector<std::string> scalingBases() {
    std::vector<std::string> bases;
    for (const std::string& call : entityCalls()) {
      if (auto at = call.find(".ScaleEntity("); at != std::string::npos) {
        const size_t start = at + 14;
        std::string base = call.substr(start, call.find(')', start) - start);
        if (bases.empty() || bases.back() != base) bases.push_back(base);
      }
    }
    return bases;
  }
  std::vector<std::string> prompts() { return drawing().prompts(); }
};

TEST_F(ColumnDetailsTest, BannerAloneWhenThereAreNoRows) {
  draw({base, {{"13!S1", ""}}});
  EXPECT_THAT(prompts(), ElementsAre(" Tashvorin ,    "));
  EXPECT_THAT(drawing().entities(), IsEmpty());
}

TEST_F(ColumnDetailsTest, AScaleThatIsNotAPositiveNumberStopsTheDrawingAfterTheBanner) {
  for (const char* scale : {"", "0", "\"abc\""}) {
    SCOPED_TRACE(scale);
    install(workbook({base, {{"13!AU15", scale}}}));
    EXPECT_THROW(drawings::drawColumnDetails(), platform::Failure);
    EXPECT_THAT(prompts(), ElementsAre(" Tashvorin ,    "));
    EXPECT_THAT(drawing().entities(), IsEmpty());
  }
}

TEST_F(ColumnDetailsTest, DetailStandsAtItsSlotAndIsScaledAboutItsAxis) {
  // Scale 1:50 doubles everything about the axis: the detail in slot 1 with AJ1 = 3 has
  // its axis at 5 * 2 * 3 + 0.7 and its top at -10.
  draw({base, {{"13!AU15", "\"50\""}, {"13!AJ1", "3"}}});
  EXPECT_THAT(scalingBases(), ElementsAre("30.7, 0, 0"));
  const auto top = entitiesOn<cad::Polyline>("711").front();
  EXPECT_THAT(top->vertices()[0].x, DoubleNear(30.7 - 1.4, 1e-9));
  EXPECT_THAT(top->vertices()[1].x, DoubleNear(30.7 + 1.4, 1e-9));
  EXPECT_THAT(top->vertices()[0].y, DoubleNear(-10, 1e-9));
  EXPECT_DOUBLE_EQ(text("secC3-C3")->height(), 0.3);
}

TEST_F(ColumnDetailsTest, RowsWithAFilledAkShareTheSlotOfTheRowBefore) {
  // Rows 2 and 3 take AJ1, row 4 takes AJ2.
  draw({base,
        {{"13!S1", "3"},
         {"13!AJ1", "1"},
         {"13!AJ2", "2"},
         {"13!AK3", "\"x\""},
         {"13!AO3", "\"8\""},
         {"13!T3", "\"C3\""},
         {"13!AO4", "\"9\""},
         {"13!T4", "\"C3\""}}});
  EXPECT_THAT(scalingBases(), ElementsAre("5.7, 0, 0", "10.7, 0, 0"));
  EXPECT_THAT(textsOn("717"),
              ElementsAre("%%UC-7", "scale 1:100", "NO = 4", "%%UC-8", "scale 1:100",
                          "NO = ", "%%UC-9", "scale 1:100", "NO = "));
}

TEST_F(ColumnDetailsTest, StoreyCountDecidesHowManyStoreysAreDrawn) {
  struct Case {
    const char* storeyCount;
    size_t sections;
  };
  for (const Case& c : std::vector<Case>{{"", 1}, {"0", 1}, {"1", 2}, {"2", 2}, {"7", 2}}) {
    SCOPED_TRACE(c.storeyCount);
    draw({base, twoStoreys, {{"13!Q1", c.storeyCount}}});
    EXPECT_EQ(entitiesOn<cad::Text>("715").size(), 2 * c.sections);  // label and size text
  }
}

TEST_F(ColumnDetailsTest, AStoreyBelowStartsWhereTheOneAboveEnds) {
  draw({base, twoStoreys});
  // Storey 2's top at -5 - 2.7 - 0.5; its level mark shows its own level, the foot the
  // level below it.
  EXPECT_THAT(textsOn("716"), testing::IsSupersetOf({"+320", "+0", "-300"}));
  EXPECT_THAT(text("+0")->insertion().y, DoubleNear(-8.2 + 0.27, 1e-9));
  // Only storey 1 gets the top line; storey 2 gets the bars reaching 60 cm into storey 1.
  const auto bars = entitiesOn<cad::Polyline>("712");
  const auto lapped = std::find_if(
      bars.begin(), bars.end(), [](const cad::Polyline* p) { return p->vertices().size() == 4; });
  ASSERT_NE(lapped, bars.end());
  EXPECT_THAT((*lapped)->vertices()[0].y, DoubleNear(-8.2 + 0.6, 1e-9));
  EXPECT_THAT(textsOn("711"), testing::IsSupersetOf({"L=365", "L=360", "L=90"}));
}

TEST_F(ColumnDetailsTest, StoreyWithoutSectionIsSkippedButStillMovesTheNextOneDown) {
  draw({base, twoStoreys, {{"13!T2", ""}}});
  EXPECT_THAT(textsOn("715"), ElementsAre("secC4-C4", "40X40"));
  // Storey 2 begins the column: it has the top line at its own top.
  const auto top = entitiesOn<cad::Polyline>("711").front();
  EXPECT_THAT(top->vertices()[0].y, DoubleNear(-5 - 2.7 - 0.5, 1e-9));
  EXPECT_EQ(top->vertices().size(), 2u);
}

TEST_F(ColumnDetailsTest, RowWithoutMarkDrawsNothingButCountsItsSlot) {
  draw({base,
        {{"13!S1", "2"},
         {"13!AO2", ""},
         {"13!AJ1", "1"},
         {"13!AJ2", "2"},
         {"13!AO3", "\"8\""},
         {"13!T3", "\"C3\""}}});
  EXPECT_THAT(scalingBases(), ElementsAre("10.7, 0, 0"));
  EXPECT_THAT(textsOn("717").front(), "%%UC-8");
  EXPECT_THAT(entitiesOn<cad::Polyline>("711").front()->vertices()[0].y, DoubleNear(-5, 1e-9));
}

TEST_F(ColumnDetailsTest, SectionLookupTakesTheLastMatchAndCallsOutCornerBarsApart) {
  struct Case {
    const char* name;
    Cells cells;
    std::string callout, size;
  };
  // A second section row named `name`, 35 by 35 with six 16 mm bars.
  const auto secondRow = [](const char* name) {
    return Cells{{"6!S1", "2"}, {"6!S3", name},    {"6!P3", "16"},   {"6!Q3", "16"},
                 {"6!X3", "6"}, {"6!AC3", "0.35"}, {"6!AD3", "0.35"}};
  };
  const std::vector<Case> cases = {
      {"one bar size", {}, "8%%C20 ", "30X40"},
      {"corner bars apart", {{"6!Q2", "25"}, {"6!X2", "12"}}, "8%%C20+4%%C25", "30X40"},
      {"the lower of two matching rows", secondRow("\"C3\""), "6%%C16 ", "35X35"},
      {"no letter case folding", {{"6!S2", "\"c3\""}}, "%%C", "X"},
      {"a name that is an error value matches, its test failing", secondRow("#N/A"), "6%%C16 ",
       "35X35"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    draw({base, c.cells});
    EXPECT_THAT(textsOn("711").front(), c.callout);
    EXPECT_THAT(textsOn("715")[1], c.size);
  }
}

TEST_F(ColumnDetailsTest, AStoreyWhoseSectionIsNotFoundKeepsTheLastFoundOne) {
  draw({base, twoStoreys, {{"13!U2", "\"C9\""}}});
  EXPECT_THAT(textsOn("715"), ElementsAre("secC3-C3", "30X40", "secC9-C9", "30X40"));
  const std::vector<std::string> callouts = textsOn("711");
  EXPECT_EQ(std::count(callouts.begin(), callouts.end(), "8%%C20 "), 3);  // and at the foot
}

TEST_F(ColumnDetailsTest, AnEmptyStarterBarLengthStillDrawsItsDimensionLine) {
  draw({base, {{"13!AQ2", ""}}});
  const auto marks = entitiesOn<cad::Polyline>("713");
  const auto starter = std::find_if(marks.begin(), marks.end(), [](const cad::Polyline* p) {
    return p->vertices().size() == 4 && p->vertices()[0].x == 0.1;
  });
  ASSERT_NE(starter, marks.end());
  std::vector<double> ys;
  for (const cad::Vertex& v : (*starter)->vertices()) ys.push_back(v.y);
  EXPECT_THAT(ys, Pointwise(DoubleNear(1e-9), std::vector<double>{-8.2, -8.1, -8.3, -8.2}));
  EXPECT_EQ(textsOn("716").front(), "");
}

TEST_F(ColumnDetailsTest, TheBarLeaderRunsFurtherWithTwoBarSizes) {
  for (const auto& [corner, runEnd] :
       std::vector<std::pair<const char*, double>>{{"20", 1.53}, {"25", 2.03}}) {
    draw({base, {{"6!Q2", corner}}});
    const auto marks = entitiesOn<cad::Polyline>("713");
    const auto leader = std::find_if(marks.begin(), marks.end(), [](const cad::Polyline* p) {
      return p->vertices().size() == 4 && p->vertices()[0].x == 0.83;
    });
    ASSERT_NE(leader, marks.end());
    EXPECT_THAT((*leader)->vertices()[3].x, DoubleNear(runEnd, 1e-9));
    EXPECT_EQ((*leader)->vertices()[0].endWidth, 0.05);
  }
}

TEST_F(ColumnDetailsTest, TicksOfTheJointBandConfinementZonesMiddleAndFoundation) {
  draw({base, {{"13!AY14", "20"}}});
  const std::vector<double> expected = {
      -5.05,  -5.15,                 // joint band: half a spacing, then 10 cm
      -5.55,  -5.7,   -5.85, -6.0,   // upper zone, mirrored from the lower one
      -6.75,  -6.95,                 // middle: one middle spacing about mid-height
      -7.7,   -7.85,  -8.0,  -8.15,  // lower zone: 5 cm, then 15 cm apart
      -8.275, -8.425,                // foundation: 20 cm at 15 cm, two ties
  };
  EXPECT_THAT(ticks(), Pointwise(DoubleNear(1e-9), expected));
}

TEST_F(ColumnDetailsTest, JointTieLabelFollowsItsTwoOptionCells) {
  struct Case {
    const char* bc15;
    const char* be15;
    size_t marks;  // connector, slashes and leader
    std::vector<std::string> texts;
    double leaderEnd;
  };
  const std::vector<Case> cases = {
      {"", "1", 0, {}, 0},
      {"1", "1", 4, {"2%%c10@10"}, 2.2},
      {"1", "0", 4, {"2%%c10"}, 1.85},
      // The option is asked whether it is 0: an error value passes that test.
      {"#N/A", "1", 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bc15) + "/" + c.be15);
    draw({base, {{"13!BC15", c.bc15}, {"13!BE15", c.be15}}});
    std::vector<const cad::Polyline*> band;
    for (const cad::Polyline* p : entitiesOn<cad::Polyline>("713")) {
      if (p->vertices()[0].y > -5.3 && p->vertices()[0].y < -5) band.push_back(p);
    }
    EXPECT_EQ(band.size(), c.marks);
    std::vector<std::string> jointTexts;
    for (const cad::Text* t : entitiesOn<cad::Text>("713")) {
      if (t->insertion().x == 1.5) jointTexts.push_back(t->text());
    }
    EXPECT_EQ(jointTexts, c.texts);
    const auto leader = std::find_if(
        band.begin(), band.end(), [](const cad::Polyline* p) { return p->vertices().size() == 3; });
    if (c.marks > 0) {
      ASSERT_NE(leader, band.end());
      EXPECT_THAT((*leader)->vertices()[2].x, DoubleNear(c.leaderEnd, 1e-9));
    }
  }
}

TEST_F(ColumnDetailsTest, FractionalOrMissingJointTieCounts) {
  draw({base, {{"13!HL2", "3.5"}, {"13!BC15", "1"}, {"13!BE15", "1"}}});
  EXPECT_EQ(ticks().size(), 3u + 4 + 2 + 4 + 1);
  EXPECT_NE(text("3.5%%c10@10"), nullptr);
  draw({base, {{"13!HL2", ""}, {"13!BC15", "1"}}});
  EXPECT_EQ(ticks().size(), 4u + 2 + 4 + 1);
}

TEST_F(ColumnDetailsTest, MiddleCalloutWritesTheCountWhenAsked) {
  struct Case {
    const char* name;
    Cells cells;
    const char* callout;
    std::vector<double> middleTicks;  // from the top
  };
  const std::vector<Case> cases = {
      {"AX17 empty", {{"13!AX17", ""}}, "%%c10@20", {-6.75, -6.95}},
      {"AX17 0", {{"13!AX17", "0"}}, "%%c10@20", {-6.75, -6.95}},
      {"AX17 1", {{"13!AX17", "1"}}, "8%%c10@20", {-6.75, -6.95}},
      // The option is asked whether it is 0: an error value passes that test.
      {"AX17 an error value", {{"13!AX17", "#N/A"}}, "%%c10@20", {-6.75, -6.95}},
      // The workbook's spacing is written as it holds it; with none, no count can be worked
      // out and none has been before.
      {"no middle spacing", {{"13!AX17", "1"}, {"13!JH2", ""}}, "%%c10@", {-6.85, -6.85}},
      // A spacing that is no number places no middle tick: both keep where none was yet.
      {"a spacing that is no number", {{"13!JH2", "\"abc\""}}, "%%c10@abc", {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    draw({base, c.cells});
    EXPECT_NE(text(c.callout), nullptr);
    EXPECT_NE(text("4%%c10@15"), nullptr);
    std::vector<double> middle;
    for (double y : ticks()) {
      if ((y > -7.0 && y < -6.7) || y == 0) middle.push_back(y);
    }
    EXPECT_THAT(middle, Pointwise(DoubleNear(1e-9), c.middleTicks));
  }
}

TEST_F(ColumnDetailsTest, FoundationTiesByLengthOrByTable) {
  struct Case {
    const char* name;
    Cells cells;
    std::vector<double> belowFoot;  // cm
    const char* callout;
  };
  // Confinement spacing 10 (AQ8 on, AQ6 10) and the call-out on.
  const Cells spacing10 = {{"13!AQ8", "1"}, {"13!AQ6", "10"}, {"13!AW15", "1"}};
  const std::vector<Case> cases = {
      {"nothing set: one tie", {}, {5}, "1%%C10@10"},
      {"40 cm at the spacing", {{"13!AY14", "40"}}, {5, 15, 25, 35, 45}, "5%%C10@10"},
      {"40 cm spread evenly",
       {{"13!AY14", "40"}, {"13!BA14", "1"}},
       {5, 13.8, 22.6, 31.4, 40.2},
       "5%%C10@8.8"},
      {"45 cm gives six ties", {{"13!AY14", "45"}}, {5, 15, 25, 35, 45, 55}, "6%%C10@10"},
      {"45 cm spread evenly",
       {{"13!AY14", "45"}, {"13!BA14", "1"}},
       {5, 13, 21, 29, 37, 45},
       "6%%C10@8"},
      {"one tie spread evenly keeps the confinement spacing",
       {{"13!AY14", "3"}, {"13!BA14", "1"}},
       {5},
       "1%%C10@10"},
      {"by table",
       {{"13!AU14", "1"}, {"13!AW14", "15"}, {"13!BC14", "4"}},
       {5, 20, 35, 50},
       "4%%C10@15"},
      {"by table, a fractional count",
       {{"13!AU14", "1"}, {"13!AW14", "15"}, {"13!BC14", "3.5"}},
       {5, 20, 35},
       "3.5%%C10@15"},
      {"by table, no count", {{"13!AU14", "1"}, {"13!AW14", "15"}}, {}, "%%C10@15"},
      // Both options are asked whether they are 0: an error value passes that test.
      {"rule option an error value",
       {{"13!AU14", "#N/A"}, {"13!AY14", "40"}, {"13!AW14", "15"}, {"13!BC14", "4"}},
       {5, 15, 25, 35, 45},
       "5%%C10@10"},
      {"spreading option an error value",
       {{"13!AY14", "40"}, {"13!BA14", "#N/A"}},
       {5, 15, 25, 35, 45},
       "5%%C10@10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    draw({base, spacing10, c.cells});
    std::vector<double> foundation;
    for (double y : ticks()) {
      if (y < -8.2) foundation.push_back(std::round((-8.2 - y) * 1000) / 10);
    }
    EXPECT_EQ(foundation, c.belowFoot);
    EXPECT_NE(text(c.callout), nullptr);
  }
}

TEST_F(ColumnDetailsTest, FoundationTieCalloutOnlyWhenAsked) {
  for (const auto& [option, marks] :
       std::vector<std::pair<const char*, long>>{{"", 0}, {"0", 0}, {"1", 4}, {"#N/A", 4}}) {
    SCOPED_TRACE(option);
    draw({base, {{"13!AW15", option}, {"13!AY14", "20"}}});
    // Below the foot only the starter bars' run (from x 0.76) is not one of the marks.
    const auto lines = entitiesOn<cad::Polyline>("713");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const cad::Polyline* p) {
                              return p->vertices()[0].y < -8.2 && p->vertices()[0].x < 0.76;
                            }),
              marks);
    const std::vector<std::string> callouts = textsOn("713");
    EXPECT_EQ(std::count(callouts.begin(), callouts.end(), "2%%C10@15"), marks > 0 ? 1 : 0);
  }
}

TEST_F(ColumnDetailsTest, TheFootIsDrawnWhereTheColumnLineEnds) {
  struct Case {
    const char* name;
    Cells cells;
    size_t titles;
  };
  const std::vector<Case> cases = {
      {"storey 1 alone", {}, 1},
      {"storeys 1 and 2", twoStoreys, 1},
      {"a third storey below", {{"13!Q1", "1"}, {"13!U2", "\"C4\""}, {"13!V2", "\"C4\""}}, 0},
      {"storey 2 named but not drawn", {{"13!U2", "\"C4\""}}, 0},
      // The cell below is asked whether it names anything: an error value passes that test.
      {"an error value below", {{"13!U2", "#N/A"}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    draw({base, twoStoreys, {{"13!Q1", ""}, {"13!U2", ""}}, c.cells});
    EXPECT_EQ(entitiesOn<cad::Text>("717").size(), 3 * c.titles);
  }
}

TEST_F(ColumnDetailsTest, TitleBlockStandsBelowTheFooting) {
  draw({base});
  // Footing 45 cm below the foot at -8.2.
  const double footing = -8.65;
  EXPECT_THAT(text("%%UC-7")->insertion().y, DoubleNear(footing - 0.4, 1e-9));
  EXPECT_THAT(text("scale 1:100")->insertion().y, DoubleNear(footing - 0.62, 1e-9));
  EXPECT_THAT(text("NO = 4")->insertion().y, DoubleNear(footing - 0.8, 1e-9));
  EXPECT_EQ(text("%%UC-7")->insertion().x, 0.29);
  EXPECT_EQ(text("%%UC-7")->height(), 0.25);
}

TEST_F(ColumnDetailsTest, LevelTextsAndWhatIsLeftWhenALevelIsNoNumber) {
  draw({base, {{"13!AQ12", ""}, {"13!AR12", ""}}});
  // The storey's empty level counts as 0; the foot's empty level leaves arrow and line only.
  const std::vector<std::string> levels = textsOn("716");
  EXPECT_THAT(levels, testing::Contains("+0"));
  EXPECT_EQ(std::count_if(levels.begin(), levels.end(),
                          [](const std::string& t) { return t.starts_with("+"); }),
            1);
  const auto lines = entitiesOn<cad::Polyline>("716");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const cad::Polyline* p) { return p->vertices().size() == 2; }),
            2);
  const auto arrows = entitiesOn<cad::Polyline>("713");
  EXPECT_EQ(std::count_if(arrows.begin(), arrows.end(),
                          [](const cad::Polyline* p) { return p->vertices()[0].x == -1.1; }),
            2);
}

TEST_F(ColumnDetailsTest, MissingLayersAndStylesLeaveTheCurrentOnes) {
  draw({base}, cad::Document::bare());
  EXPECT_FALSE(drawing().entities().empty());
  for (const auto& entity : drawing().entities()) EXPECT_EQ(entity->layer(), "0");
  EXPECT_NE(text("secC3-C3"), nullptr);
}

TEST_F(ColumnDetailsTest, EachEntityIsSetUpInItsOwnOrderAndMirroredAfterItsScaling) {
  draw({base, {{"13!AU15", "50"}}});
  // About the column's axis: the top bar and the outline; the top line is drawn once.
  EXPECT_THAT(callsFrom("ModelSpace", 15),
              ElementsAre("ModelSpace.AddLightWeightPolyline([0, -5, 1.4, -5]) -> #1",
                          "Polyline#1.ScaleEntity((0.7, 0, 0), 2)", "Polyline#1.Layer(\"711\")",
                          "ModelSpace.AddLightWeightPolyline([0.07, -5.05, 0.57, -5.05, 0.57, "
                          "-8.2]) -> #2",
                          "Polyline#2.ScaleEntity((0.7, 0, 0), 2)", "Polyline#2.Layer(\"712\")",
                          "Polyline#2.Mirror((0.7, 0, 0), (0.7, -5.725, 0)) -> #3",
                          "ModelSpace.AddLightWeightPolyline([0, -5.5, 0.5, -5.5, 0.5, -8.2, 0, "
                          "-8.2]) -> #4",
                          "Polyline#4.ScaleEntity((0.7, 0, 0), 2)", "Polyline#4.Layer(\"711\")",
                          "Polyline#4.Mirror((0.7, 0, 0), (0.7, -5.725, 0)) -> #5",
                          "ModelSpace.AddText(\"secC3-C3\", (2.345, -6.85, 0), 0.15) -> #6",
                          "Text#6.ScaleEntity((0.7, 0, 0), 2)", "Text#6.Layer(\"715\")",
                          "Text#6.StyleName(\"511\")"));
  // About the scaled mid-height: the confinement zone's dimension line goes to the top.
  EXPECT_THAT(callsFrom("ModelSpace.AddLightWeightPolyline([0.41", 6),
              ElementsAre("ModelSpace.AddLightWeightPolyline([0.41, -8.2, 0.41, -8.1, 0.41, -7.8, "
                          "0.41, -7.7]) -> #9",
                          "Polyline#9.SetWidth(0, 0, 0.035)", "Polyline#9.SetWidth(2, 0.035, 0)",
                          "Polyline#9.Layer(\"713\")", "Polyline#9.ScaleEntity((0.7, 0, 0), 2)",
                          "Polyline#9.Mirror((0.7, -13.7, 0), (0.8, -13.7, 0)) -> #10"));
}

TEST_F(ColumnDetailsTest, AnUnusableCellSkipsOnlyWhatNeedsIt) {
  // A tie text height that is no number: no tie call-out, everything else.
  draw({base, {{"14!D33", "\"abc\""}}});
  EXPECT_THAT(textsOn("713"), IsEmpty());
  EXPECT_EQ(ticks().size(), 2u + 4 + 2 + 4 + 1);
  EXPECT_NE(text("secC3-C3"), nullptr);

  // A joint tie count beyond the tie counter draws no joint tie.
  draw({base, {{"13!HL2", "1e9"}}});
  EXPECT_EQ(ticks().size(), 4u + 2 + 4 + 1);

  // An error value as column mark: its test fails, so the row is drawn, but the title
  // that would show it is not.
  draw({base, {{"13!AO2", "#N/A"}}});
  EXPECT_THAT(textsOn("717"), ElementsAre("scale 1:100", "NO = 4"));
}

TEST_F(ColumnDetailsTest, ACoordinateThatCannotBeWorkedOutKeepsThatPointsEarlierPlace) {
  // Storey 2's starter-bar length is no number: the upper end of its dimension line and its
  // text stay where storey 1 had them, the text still shows the cell; the starter bar at the
  // foot, never placed before, keeps 0 for that vertex.
  draw({base, twoStoreys, {{"13!AR2", "\"abc\""}}});
  std::vector<const cad::Polyline*> starterLines;
  for (const cad::Polyline* p : entitiesOn<cad::Polyline>("713")) {
    if (p->vertices().size() == 4 && p->vertices()[0].x == 0.1) starterLines.push_back(p);
  }
  ASSERT_EQ(starterLines.size(), 2u);
  std::vector<double> ys;
  for (const cad::Vertex& v : starterLines[1]->vertices()) ys.push_back(v.y);
  EXPECT_THAT(ys, Pointwise(DoubleNear(1e-9), std::vector<double>{-11.2, -11.1, -7.7, -7.6}));
  EXPECT_THAT(text("abc")->insertion().y, DoubleNear(text("60")->insertion().y, 1e-12));
  const auto bars = entitiesOn<cad::Polyline>("712");
  const auto foot = std::find_if(bars.begin(), bars.end(), [](const cad::Polyline* p) {
    return p->vertices().size() == 3 && p->vertices()[0].x == 0.14;
  });
  ASSERT_NE(foot, bars.end());
  EXPECT_EQ((*foot)->vertices()[2].y, 0);
  EXPECT_THAT((*foot)->vertices()[0].y, DoubleNear(-11.2 - 0.4, 1e-9));

  // The bar call-out height places the section-cut label and mark: none of them moves from
  // where no storey has put it, while the label, with a height of its own, is still drawn.
  draw({base, {{"13!AJ1", "1"}, {"14!D34", "\"abc\""}}});
  EXPECT_EQ(text("secC3-C3")->insertion().x, 0);
  const auto cut = entitiesOn<cad::Polyline>("715");
  ASSERT_EQ(cut.size(), 1u);
  for (const cad::Vertex& v : cut.front()->vertices()) EXPECT_EQ(v.x, 0);

  // A footing depth that is no number: the footing line and the title block keep their
  // earlier height, 0 before the first foot.
  draw({base, {{"13!AY8", "\"abc\""}}});
  for (const cad::Vertex& v : entitiesOn<cad::Polyline>("711").back()->vertices()) {
    EXPECT_EQ(v.y, 0);
  }
  for (const cad::Text* title : entitiesOn<cad::Text>("717")) EXPECT_EQ(title->insertion().y, 0);

  // A joint tie spacing that is no number: the label shows it, and the band's ticks stay
  // where no storey has put them.
  draw({base, {{"13!IB2", "\"abc\""}, {"13!BC15", "1"}, {"13!BE15", "1"}}});
  EXPECT_EQ(text("2%%c10@abc")->insertion().y, 0);
  const std::vector<double> band = ticks();
  EXPECT_EQ(std::count(band.begin(), band.end(), 0.0), 2);

  // A foundation tie spacing that is no number: no tie of the foundation can be placed, so
  // every tick stays where no foot has put one; the call-out still shows the cell.
  draw({base, {{"13!AU14", "1"}, {"13!AW14", "\"abc\""}, {"13!BC14", "3"}, {"13!AW15", "1"}}});
  const std::vector<double> foundation = ticks();
  EXPECT_EQ(std::count(foundation.begin(), foundation.end(), 0.0), 3);
  EXPECT_EQ(text("3%%C10@abc")->insertion().y, 0);
}

TEST_F(ColumnDetailsTest, BarLengthTextIsEmptyUntilItsRuleFirstSucceeds) {
  draw({base, {{"13!AQ3", "\"abc\""}}});
  EXPECT_THAT(textsOn("711"), testing::Contains("L="));
  EXPECT_THAT(textsOn("711"), testing::Not(testing::Contains("L=0")));
}

TEST_F(ColumnDetailsTest, ConfinementCalloutsShowTheSpacingAsHeldAndNothingBeforeItIsWorkedOut) {
  // An override that is no number: the call-outs show it, the one tie that the failing test
  // for the covered length adds, and no covered length; nothing that needs the spacing's
  // number moves from where no storey has put it.
  draw({base, {{"13!AQ8", "1"}, {"13!AQ6", "\"abc\""}, {"13!AW15", "1"}}});
  const std::vector<std::string> callouts = textsOn("713");
  EXPECT_EQ(std::count(callouts.begin(), callouts.end(), "1%%c10@abc"), 2);
  EXPECT_EQ(text("1%%c10@abc")->insertion().y, 0);
  const std::vector<std::string> lengths = textsOn("716");
  EXPECT_EQ(std::count(lengths.begin(), lengths.end(), ""), 2);
  // The foundation's ties take the spacing as held; their count cannot be worked out.
  EXPECT_NE(text("%%C10@abc"), nullptr);

  // A tie size that is no number: the code spacing is never worked out, so no spacing is
  // written, not 0.
  draw({base, {{"13!AS8", "\"T10\""}, {"13!AW15", "1"}}});
  const std::vector<std::string> empty = textsOn("713");
  EXPECT_EQ(std::count(empty.begin(), empty.end(), "1%%cT10@"), 2);
  EXPECT_NE(text("%%CT10@"), nullptr);
}

TEST_F(ColumnDetailsTest, AnErrorValueInTheTieSizeSkipsItsTextsWithoutEndingTheDrawing) {
  EXPECT_NO_THROW(draw({base, {{"13!AS8", "#N/A"}, {"13!BC15", "1"}, {"13!BE15", "1"}}}));
  EXPECT_THAT(textsOn("717"), ElementsAre("%%UC-7", "scale 1:100", "NO = 4"));
}

TEST_F(ColumnDetailsTest, AFractionalStoreyCountIsMadeWholeAsCountsAre) {
  struct Case {
    const char* storeyCount;
    size_t sections;
  };
  // Q1 + 1 goes to the even neighbour; a sum that comes out as 3 or more still draws two.
  for (const Case& c : std::vector<Case>{
           {"0.5", 2}, {"0.4", 1}, {"-0.5", 0}, {"1.6", 2}, {"2.5", 2}, {"\"0.5\"", 2}}) {
    SCOPED_TRACE(c.storeyCount);
    draw({base, twoStoreys, {{"13!Q1", c.storeyCount}}});
    EXPECT_EQ(entitiesOn<cad::Text>("715").size(), 2 * c.sections);  // label and size text
  }
}

TEST_F(ColumnDetailsTest, TheStoreyBelowLosesTheClearHeightAndTheJointDepthOneByOne) {
  // A cell of storey 1 that is no number leaves out only its own step: storey 2's top is
  // -5 - 2.7 - 0.5 when both are numbers.
  struct Case {
    const char* name;
    Cells cells;
    double top;
  };
  const std::vector<Case> cases = {
      {"both numbers", {}, -8.2},
      {"a text clear height", {{"13!AQ16", "\"abc\""}}, -5.5},
      {"a text joint depth", {{"13!AQ9", "\"abc\""}}, -7.7},
      {"an error value in both", {{"13!AQ16", "#N/A"}, {"13!AQ9", "#N/A"}}, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    draw({base, twoStoreys, c.cells});
    EXPECT_THAT(text("+0")->insertion().y, DoubleNear(c.top + 0.27, 1e-9));
  }
}

TEST_F(ColumnDetailsTest, TheLevelBelowTheFootIsTakenAsTextAndAnErrorValueKeepsTheStoreyBefores) {
  // Storey 1 reads the level below it as "+" and 0; the foot of storey 2 reads "" and -3.
  struct Case {
    const char* name;
    Cells cells;
    const char* footLevel;
  };
  const std::vector<Case> cases = {
      {"both as they should be", {}, "-300"},
      {"an error value as level", {{"13!AS12", "#N/A"}}, "0"},
      {"an error value as prefix", {{"13!AS11", "#DIV/0!"}}, "+-300"},
      {"a level typed as text", {{"13!AS12", "\"-3\""}}, "-300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    draw({base, twoStoreys, c.cells});
    const std::vector<std::string> levels = textsOn("716");
    const auto foot = std::find_if(levels.begin(), levels.end(),
                                   [&](const std::string& t) { return t == c.footLevel; });
    ASSERT_NE(foot, levels.end());
    EXPECT_THAT(text(c.footLevel)->insertion().y, DoubleNear(-11.2 + 0.27, 1e-9));
  }
}

TEST_F(ColumnDetailsTest, OneBarSizeTypedAsTextSetsTheCodeSpacingByTheFaceBars) {
  // Bars of 18 mm typed as texts: eight diameters give 14.4, below half the smaller side.
  draw({base, {{"6!P2", "\"18\""}, {"6!Q2", "\"18\""}}});
  const std::vector<std::string> callouts = textsOn("713");
  EXPECT_EQ(std::count(callouts.begin(), callouts.end(), "4%%c10@14.4"), 2);
  EXPECT_THAT(textsOn("711"), testing::Contains("8%%C18 "));
}

TEST_F(ColumnDetailsTest, AClearHeightOrJointDepthThatIsNoNumberLeavesThePointsItPlaces) {
  // Storey 2 (its top at -8.2) with a clear height or a joint depth that is no number: every
  // coordinate worked out from it keeps storey 1's value, the others are storey 2's own; the
  // tie rules fail on the same cell and keep storey 1's middle tie count.
  struct Case {
    const char* name;
    Cells cells;
    std::vector<double> outline;  // y of the storey outline's four vertices
    double labelY;                // the section-cut label, at mid-height
    const char* middleCallout;    // storey 2's
  };
  const std::vector<Case> cases = {
      {"a text clear height",
       {{"13!AR16", "\"abc\""}},
       {-8.6, -8.6, -8.2, -8.2},
       -6.85,
       "8%%c10@20"},
      {"a text joint depth", {{"13!AR9", "\"abc\""}}, {-5.5, -5.5, -8.2, -8.2}, -6.85, "7%%c10@20"},
      {"numbers", {}, {-8.6, -8.6, -11.2, -11.2}, -9.9, "7%%c10@20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    draw({base, twoStoreys, {{"13!AX17", "1"}}, c.cells});
    std::vector<const cad::Polyline*> outlines;
    for (const cad::Polyline* p : entitiesOn<cad::Polyline>("711")) {
      if (p->vertices().size() == 4 && p->vertices()[0].x == 0) outlines.push_back(p);
    }
    ASSERT_EQ(outlines.size(), 2u);
    std::vector<double> ys;
    for (const cad::Vertex& v : outlines[1]->vertices()) ys.push_back(v.y);
    EXPECT_THAT(ys, Pointwise(DoubleNear(1e-9), c.outline));
    EXPECT_THAT(text("secC4-C4")->insertion().y, DoubleNear(c.labelY, 1e-9));
    const std::vector<std::string> callouts = textsOn("713");
    std::vector<std::string> middle;
    std::copy_if(callouts.begin(), callouts.end(), std::back_inserter(middle),
                 [](const std::string& t) { return t.ends_with("@20"); });
    EXPECT_THAT(middle, ElementsAre("8%%c10@20", c.middleCallout));
    EXPECT_THAT(textsOn("717"), ElementsAre("%%UC-7", "scale 1:100", "NO = 4"));
  }
}

}  // namespace
