#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "drawings/drawings.h"
#include "links/links.h"
#include "platform/runtime/failure.h"
#include "platform/sheet/sheet.h"
#include "platform/ui/messages.h"
#include "tests/drawings/column_sections_fixture.h"

namespace cad = platform::cad;
using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Pointwise;

namespace {

// Where each section's outline starts, in drawing units.
std::vector<double> outlineStarts(const std::vector<const cad::Polyline*>& outlines) {
  std::vector<double> xs;
  for (const cad::Polyline* outline : outlines) {
    if (outline->closed()) xs.push_back(outline->vertices()[0].x);
  }
  return xs;
}

class ColumnSectionsTest : public SectionsTest {};

TEST_F(ColumnSectionsTest, OneSectionIsDrawnEntityByEntityInTheSheetsOrder) {
  draw();
  const std::string dot =
      "Polyline: Layer 712, SetWidth, SetBulge, SetWidth, SetBulge, ScaleEntity";
  const std::string leader = "Polyline: Layer 719, ScaleEntity";
  const std::string dimensionLine = "Polyline: Layer 803, ScaleEntity";
  const std::string dimensionText = "Text: Layer 715, StyleName 413, ScaleEntity";
  const std::string hoopLine =
      "Polyline: Closed, Layer 718, SetBulge, SetBulge, SetBulge, SetBulge, ScaleEntity";
  std::vector<std::string> expected = {dot,
                                       dot,
                                       leader,
                                       leader,
                                       dot,
                                       dot,
                                       leader,
                                       leader,
                                       "Text: Layer 711, StyleName 413, ScaleEntity",
                                       "Text: Layer 803, StyleName 413, ScaleEntity",
                                       leader};
  for (int dimension = 0; dimension < 6; ++dimension) {
    expected.push_back(dimensionLine);
    expected.push_back(dimensionText);
  }
  expected.insert(
      expected.end(),
      {"Text: Layer 719, StyleName 413, ScaleEntity", "Polyline: Layer 711, Closed, ScaleEntity",
       "Polyline: Layer 711, ScaleEntity", hoopLine, hoopLine, "Polyline: Layer 718, ScaleEntity"});
  EXPECT_THAT(entitySteps(), ElementsAreArray(expected));
}

TEST_F(ColumnSectionsTest, AnnotationsOutlineAndHoopStandWhereTheSectionPutsThem) {
  draw();
  EXPECT_THAT(unnumberedFrom("AddText(\"4%%c20\"", 4),
              ElementsAre("AddText(\"4%%c20\", (0.44, 0.21, 0), 0.04)", "Layer(\"711\")",
                          "StyleName(\"413\")", "ScaleEntity((0, 0, 0), 2)"));
  EXPECT_THAT(unnumberedFrom("AddText(\"sectionA-A\"", 1),
              ElementsAre("AddText(\"sectionA-A\", (0, -0.2, 0), 0.07)"));
  EXPECT_THAT(unnumberedFrom("AddLightWeightPolyline([0.22, 0.2, 0.59", 1),
              ElementsAre("AddLightWeightPolyline([0.22, 0.2, 0.59, 0.2])"));
  // The width dimension above the section and the cover dimension at its top-left corner
  // along the depth.
  EXPECT_THAT(unnumberedFrom("AddLightWeightPolyline([0, 0.52", 3),
              ElementsAre("AddLightWeightPolyline([0, 0.52, 0, 0.54, 0, 0.53, 0.01, 0.54, -0.01, "
                          "0.52, 0, 0.53, 0.4, 0.53, 0.4, 0.52, 0.4, 0.54, 0.4, 0.53, 0.41, "
                          "0.54, 0.39, 0.52])",
                          "Layer(\"803\")", "ScaleEntity((0, 0, 0), 2)"));
  EXPECT_THAT(unnumberedFrom("AddText(\"40\"", 1),
              ElementsAre("AddText(\"40\", (0.17, 0.535, 0), 0.04)"));
  EXPECT_THAT(unnumberedFrom("AddLightWeightPolyline([-0.08, 0.47", 2),
              ElementsAre("AddLightWeightPolyline([-0.08, 0.47, -0.06, 0.47, -0.07, 0.47, -0.06, "
                          "0.48, -0.08, 0.46, -0.07, 0.47, -0.07, 0.5, -0.08, 0.5, -0.06, 0.5, "
                          "-0.07, 0.5, -0.08, 0.49, -0.06, 0.51])",
                          "Layer(\"803\")"));
  EXPECT_THAT(unnumberedFrom("AddText(\"scale 1:50\"", 1),
              ElementsAre("AddText(\"scale 1:50\", (0.1, -0.255, 0), 0.04)"));
  EXPECT_THAT(unnumberedFrom("AddLightWeightPolyline([0, 0, 0.4, 0", 1),
              ElementsAre("AddLightWeightPolyline([0, 0, 0.4, 0, 0.4, 0.5, 0, 0.5])"));
  EXPECT_THAT(unnumberedFrom("AddLightWeightPolyline([0.05, 0.03", 1),
              ElementsAre("AddLightWeightPolyline([0.05, 0.03, 0.35, 0.03, 0.37, 0.05, 0.37, "
                          "0.45, 0.35, 0.47, 0.05, 0.47, 0.03, 0.45, 0.03, 0.05])"));
  EXPECT_THAT(unnumberedFrom("AddLightWeightPolyline([0.05, 0.04", 6),
              ElementsAre("AddLightWeightPolyline([0.05, 0.04, 0.35, 0.04, 0.36, 0.05, 0.36, "
                          "0.431, 0.32, 0.397857142857143, 0.312857142857143, 0.407857142857143, "
                          "0.36, 0.445, 0.36, 0.45, 0.35, 0.46, 0.05, 0.46, 0.04, 0.45, 0.04, "
                          "0.05])",
                          "Closed(True)", "Layer(\"718\")", "SetBulge(1, 0.4)", "SetBulge(7, 0.4)",
                          "SetBulge(9, 0.4)"));
  EXPECT_THAT(unnumberedFrom("AddLightWeightPolyline([0.345, 0.46", 1),
              ElementsAre("AddLightWeightPolyline([0.345, 0.46, 0.305, 0.42, 0.297857142857143, "
                          "0.427142857142857, 0.331, 0.46])"));
}

TEST_F(ColumnSectionsTest, SectionsFollowOneAnotherByThePreviousWidthAndTheGap) {
  // Three sections 0.5, 0.6 and 0.7 wide, a metre apart; D1 and the D of the row before
  // decide where each one starts.
  const std::map<std::string, std::string> three = {
      {"6!S1", "3"},     {"6!D1", "-"},      {"6!D2", "0.5"},    {"6!D3", "0.6"},  {"6!D4", "0.7"},
      {"6!C3", "0.5"},   {"6!C4", "0.5"},    {"6!L3", "2"},      {"6!L4", "2"},    {"6!M3", "2"},
      {"6!M4", "2"},     {"6!P3", "20"},     {"6!P4", "20"},     {"6!Q3", "20"},   {"6!Q4", "20"},
      {"14!H11", "100"}, {"6!AA3", "\"3\""}, {"6!AA4", "\"3\""}, {"6!V3", "0.03"}, {"6!V4", "0.03"},
  };
  const struct {
    const char* what;
    std::map<std::string, std::string> changes;
    std::vector<double> starts;
  } cases[] = {
      {"D1 empty", {}, {-9, -7.5, -5.9}},
      {"D1 holding a width", {{"6!D1", "0.25"}}, {-10.75, -9.25, -7.65}},
      {"an empty D before the third", {{"6!D3", "-"}}, {-9, -7.5, -4.5}},
      {"a text in the D before the third", {{"6!D3", "\"wide\""}}, {-9, -7.5, -7.5}},
      {"an error value in the D before the third", {{"6!D3", "#N/A"}}, {-9, -7.5, -4.5}},
      {"a numeric text in the D before the third", {{"6!D3", "\"0.6\""}}, {-9, -7.5, -5.9}},
      {"scale 1:20", {{"14!H11", "20"}}, {-45, -37.5, -29.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, std::string> changes = three;
    for (const auto& [cell, value] : c.changes) changes[cell] = value;
    draw(changes);
    const std::vector<double> starts = outlineStarts(polylines("711", 4));
    ASSERT_EQ(starts.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(starts[i], c.starts[i], 1e-9) << i;
  }
}

TEST_F(ColumnSectionsTest, CoverComesFromTheHandCellTheKColumnOrTheVColumn) {
  // Cover by hand 5 cm; K 4.5 cm; V 3 cm; the label column AA says "3".
  const std::map<std::string, std::string> covers = {
      {"6!AF3", "0.05"}, {"6!K2", "0.045"}, {"6!V2", "0.03"}, {"6!AA2", "\"3\""}};
  const struct {
    const char* what;
    const char* coverByHand;
    const char* coverSourceFlag;
    double cover;
    const char* label;
    double labelCover;
  } cases[] = {
      {"by hand, even with the flag set", "1", "\"x\"", 0.05, "3", 0.03},
      {"by hand from an untestable cell", "#N/A", "-", 0.05, "3", 0.03},
      {"from K when the flag is set", "0", "\"x\"", 0.045, "4.5", 0.045},
      {"from V when the flag is empty", "0", "-", 0.03, "3", 0.03},
      {"from V when the flag is the empty text", "-", "\"\"", 0.03, "3", 0.03},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, std::string> changes = covers;
    changes["14!D19"] = c.coverByHand;
    changes["20!KB3"] = c.coverSourceFlag;
    draw(changes);
    // The cover dimension at the top-left corner spans the cover (before the factor 2).
    const auto dimensions = polylines("803", 12);
    ASSERT_EQ(dimensions.size(), 6u);
    const auto& line = dimensions[1]->vertices();
    EXPECT_NEAR((line[6].x - line[5].x) / 2, c.cover, 1e-12);
    // The one at the top-right corner starts where the label puts it and spans the cover;
    // the one at the bottom-left spans the cover, the one at the top-left along the depth
    // spans the label's cover down from the corner (section 0.4 by 0.5 at the origin).
    const auto& topRight = dimensions[2]->vertices();
    EXPECT_NEAR(topRight[5].x / 2, 0.4 - c.labelCover, 1e-12);
    EXPECT_NEAR((topRight[6].x - topRight[5].x) / 2, c.cover, 1e-12);
    const auto& bottomLeft = dimensions[4]->vertices();
    EXPECT_NEAR((bottomLeft[6].y - bottomLeft[5].y) / 2, c.cover, 1e-12);
    const auto& topLeft = dimensions[5]->vertices();
    EXPECT_NEAR(topLeft[5].y / 2, 0.5 - c.labelCover, 1e-12);
    EXPECT_NEAR(topLeft[6].y / 2, 0.5, 1e-12);
    const auto labels = texts("715");
    ASSERT_EQ(labels.size(), 6u);
    EXPECT_EQ(labels[1]->text(), c.label);
    EXPECT_EQ(labels[5]->text(), c.label);
  }
}

TEST_F(ColumnSectionsTest, NoSectionCountDrawsNothingAndAnUnreadableOneEndsTheCommand) {
  for (const char* count : {"-", "0"}) {
    SCOPED_TRACE(count);
    draw({{"6!S1", count}});
    EXPECT_THAT(entityCalls(), IsEmpty());
  }
  // The last row is the count and one, to the even neighbour when halfway: 1.5 gives row 2
  // alone, 2.5 gives rows 2 to 4.
  for (const auto& [count, sections] : {std::pair{"1.5", 1u}, std::pair{"2.5", 3u}}) {
    SCOPED_TRACE(count);
    draw({{"6!S1", count}});
    EXPECT_EQ(outlineStarts(polylines("711", 4)).size(), sections);
  }
  for (const char* count : {"\"many\"", "#N/A", "40000"}) {
    SCOPED_TRACE(count);
    install(sectionCells({{"6!S1", count}}));
    try {
      drawings::drawColumnSections();
      ADD_FAILURE() << "drawn with a section count of " << count;
    } catch (const platform::Failure& failure) {
      EXPECT_THAT(failure.what(), ::testing::StartsWith("Worksheet 6, cell S1: "));
    }
    EXPECT_THAT(entityCalls(), IsEmpty());
  }
}

TEST_F(ColumnSectionsTest, AWorkbookLackingASheetItReadsEndsTheCommandBeforeDrawing) {
  // The flag sheet is the last of the three taken, and only read for the cover.
  install("sheets 19\n" + sectionCells());
  EXPECT_THROW(drawings::drawColumnSections(), platform::Failure);
  EXPECT_THAT(entityCalls(), IsEmpty());
}

TEST_F(ColumnSectionsTest, WithNoDrawingOpenNothingIsDrawnAndNothingReported) {
  std::vector<std::string> messages;
  platform::ui::setMessageSink([&](const platform::ui::Message& message) {
    messages.push_back(message.text);
    return platform::ui::Answer::Ok;
  });
  install(sectionCells({{"6!L2", "3"}, {"6!M2", "3"}}), nullptr);
  EXPECT_NO_THROW(drawings::drawColumnSections());
  EXPECT_THAT(entityCalls(), IsEmpty());
  EXPECT_THAT(messages, IsEmpty());
}

TEST_F(ColumnSectionsTest, MissingLayersAndStylesLeaveEntitiesOnTheCurrentOnes) {
  install(sectionCells(), cad::Document::bare());
  EXPECT_NO_THROW(drawings::drawColumnSections());
  const auto& entities = drawing().entities();
  ASSERT_EQ(entities.size(), 29u);
  for (const auto& entity : entities) {
    EXPECT_EQ(entity->layer(), drawing().currentLayer());
    if (const auto* text = dynamic_cast<const cad::Text*>(entity.get())) {
      EXPECT_EQ(text->styleName(), drawing().currentTextStyle());
    }
  }
  // Each entity is still scaled: the outline is twice its size.
  const auto outline = polylines("0", 4);
  ASSERT_FALSE(outline.empty());
  EXPECT_EQ(outline[0]->vertices()[2].x, 0.8);
}

TEST_F(ColumnSectionsTest, AScaleThatGivesNoFactorLeavesTheSectionAtItsTrueSize) {
  const struct {
    const char* cell;
    const char* note;
  } cases[] = {{"0", "scale 1:0"}, {"\"fifty\"", "scale 1:fifty"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    draw({{"14!H11", c.cell}});
    EXPECT_EQ(drawing().entities().size(), 29u);
    const auto outline = polylines("711", 4);
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(outline[0]->vertices()[2].x, 0.4);
    const auto notes = texts("719");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->text(), c.note);
  }
}

TEST_F(ColumnSectionsTest, EveryEntityIsScaledOnceAboutTheOriginByAHundredOverTheScale) {
  const struct {
    const char* scale;
    const char* call;
  } cases[] = {{"50", "ScaleEntity((0, 0, 0), 2)"},
               {"100", "ScaleEntity((0, 0, 0), 1)"},
               {"20", "ScaleEntity((0, 0, 0), 5)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    draw({{"14!H11", c.scale}});
    const std::vector<std::string> calls = unnumberedCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), c.call), 29);
    EXPECT_EQ(
        std::count_if(calls.begin(), calls.end(),
                      [](const std::string& call) { return call.starts_with("ScaleEntity"); }),
        29);
  }
}

TEST_F(ColumnSectionsTest, HoopCornersFollowTheLargerBarAndTheHookLegTheFaceBar) {
  // Face bars of 20 mm; the bars' outer surface at 0.04 from the outline, at 1:50.
  const struct {
    const char* corner;
    double radius;
  } cases[] = {{"25", 0.0125}, {"16", 0.01}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.corner);
    draw({{"6!Q2", c.corner}});
    const auto outer = polylines("718", 8);
    const auto inner = polylines("718", 12);
    const auto leg = polylines("718", 4);
    ASSERT_EQ(outer.size(), 1u);
    ASSERT_EQ(inner.size(), 1u);
    ASSERT_EQ(leg.size(), 1u);
    EXPECT_NEAR(outer[0]->vertices()[0].x / 2, 0.04 + c.radius, 1e-12);
    EXPECT_NEAR(outer[0]->vertices()[2].y / 2, 0.04 + c.radius, 1e-12);
    EXPECT_NEAR(inner[0]->vertices()[8].x / 2, 0.36 - c.radius, 1e-12);
    EXPECT_NEAR(leg[0]->vertices()[0].x / 2, 0.36 - 0.01 - 0.005, 1e-12);
    EXPECT_TRUE(outer[0]->closed());
    EXPECT_TRUE(inner[0]->closed());
    EXPECT_FALSE(leg[0]->closed());
  }
}

TEST_F(ColumnSectionsTest, AValueThatCannotBeReadKeepsThePreviousRowsValue) {
  // The second section's mark is an error value and its cover label is not a number:
  // its title repeats the first mark, and the two cover dimensions placed by the label keep
  // the first section's coordinates, while those placed by the cover move with it.
  draw({{"6!S1", "2"},
        {"6!C3", "0.5"},
        {"6!D3", "0.4"},
        {"6!L3", "2"},
        {"6!M3", "2"},
        {"6!P3", "20"},
        {"6!Q3", "20"},
        {"6!V3", "0.03"},
        {"6!R3", "#N/A"},
        {"6!AA3", "\"\""}});
  const auto titles = texts("803");
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0]->text(), "sectionA-A");
  EXPECT_EQ(titles[1]->text(), "sectionA-A");
  const auto dimensions = polylines("803", 12);
  ASSERT_EQ(dimensions.size(), 12u);
  // The second section starts 1.4 to the right (0.4 wide, a gap of 1), 2.8 after scaling.
  EXPECT_NEAR(dimensions[7]->vertices()[5].x - dimensions[1]->vertices()[5].x, 2.8, 1e-9);
  EXPECT_EQ(dimensions[8]->vertices()[5].x, dimensions[2]->vertices()[5].x);
  EXPECT_EQ(dimensions[11]->vertices()[5].y, dimensions[5]->vertices()[5].y);
  EXPECT_EQ(texts("715")[8]->text(), "");
}

TEST_F(ColumnSectionsTest, EachVertexOfADimensionIsWorkedOutOnItsOwn) {
  // Three sections whose cover labels are a text, a number and a text again: the vertices'
  // coordinates that follow from the label are never worked out for the first section, so
  // they stay 0, not the end point's 0 moved by a stroke; the third section's keep the
  // second's, while the coordinates that do not follow from the label move with it.
  std::map<std::string, std::string> three = {{"6!S1", "3"}, {"6!AA2", "\"x\""}};
  for (const char* row : {"3", "4"}) {
    for (const auto& [column, value] : std::map<std::string, std::string>{{"C", "0.5"},
                                                                          {"D", "0.4"},
                                                                          {"L", "2"},
                                                                          {"M", "2"},
                                                                          {"P", "20"},
                                                                          {"Q", "20"},
                                                                          {"V", "0.03"}}) {
      three["6!" + column + row] = value;
    }
  }
  three["6!AA3"] = "\"3\"";
  three["6!AA4"] = "\"x\"";
  draw(three);
  // The dimensions as added, before their scaling: the twelve-vertex lines of layer 803.
  std::vector<std::vector<double>> dimensions;
  const auto& calls = cad::Application::journal().calls();
  for (size_t i = 0; i + 1 < calls.size(); ++i) {
    if (calls[i].member != "AddLightWeightPolyline" || calls[i + 1].member != "Layer") continue;
    const auto& xy = std::get<std::vector<double>>(calls[i].arguments[0]);
    if (xy.size() == 24 && std::get<std::string>(calls[i + 1].arguments[0]) == "803") {
      dimensions.push_back(xy);
    }
  }
  ASSERT_EQ(dimensions.size(), 18u);
  auto coordinates = [&](size_t dimension, size_t axis) {
    std::vector<double> out;
    for (size_t i = axis; i < 24; i += 2) out.push_back(dimensions[dimension][i]);
    return out;
  };
  // The top-right cover dimension along x and the top-left one along the depth along y.
  EXPECT_THAT(coordinates(2, 0), ElementsAreArray(std::vector<double>(12, 0)));
  EXPECT_THAT(coordinates(5, 1),
              Pointwise(DoubleNear(1e-12),
                        std::vector<double>{0, 0, 0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 0.49, 0.51}));
  EXPECT_THAT(
      coordinates(2, 1),
      Pointwise(DoubleNear(1e-12), std::vector<double>{0.56, 0.58, 0.57, 0.58, 0.56, 0.57, 0.57,
                                                       0.56, 0.58, 0.57, 0.58, 0.56}));
  EXPECT_EQ(coordinates(14, 0), coordinates(8, 0));
  EXPECT_EQ(coordinates(17, 1), coordinates(11, 1));
  EXPECT_NEAR(coordinates(17, 0)[0] - coordinates(11, 0)[0], 1.4, 1e-9);
}

// The section command draws from the workbook that the spreadsheet has open; with none
// open, the file must be in the current folder before the workbook is opened.
class SectionsWithoutSpreadsheetTest : public SectionsTest {
 protected:
  void SetUp() override {
    SectionsTest::SetUp();
    folder_ =
        std::filesystem::temp_directory_path() / ("zendavo-sections-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    cad::Application::install(links::cadRelease(),
                              cad::Document::fromTemplate(drawings::drawingTemplate()));
    platform::ui::setMessageSink([this](const platform::ui::Message& message) {
      messages_.push_back(message.text + " | " + message.title);
      return platform::ui::Answer::Ok;
    });
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
    SectionsTest::TearDown();
  }

  std::filesystem::path folder_, previous_;
  std::vector<std::string> messages_;
};

TEST_F(SectionsWithoutSpreadsheetTest, AMissingFileIsReportedAndNothingIsDrawn) {
  drawings::drawColumnSections();
  // No title of its own: the program's default, which this test leaves unset.
  EXPECT_THAT(messages_, ElementsAre("File Not Exist | "));
  EXPECT_THAT(entityCalls(), IsEmpty());
  EXPECT_EQ(platform::sheet::Application::running(), nullptr);
}

TEST_F(SectionsWithoutSpreadsheetTest, AFileFoundHereIsStillOpenedFromTheDriveRoot) {
  std::ofstream(folder_ / "zendhavo.xlsm") << "not the workbook";
  ::setenv("ZENDAVO_DRIVE_ROOT", (folder_ / "root").c_str(), 1);
  EXPECT_THROW(drawings::drawColumnSections(), platform::Failure);
  ::unsetenv("ZENDAVO_DRIVE_ROOT");
  EXPECT_THAT(messages_, IsEmpty());
  EXPECT_THAT(entityCalls(), IsEmpty());
}

}  // namespace
