/*
 * Checks the column plan by comparing the journal of CAD calls, and in places the resulting
 * entities, with what given workbook cells should produce. A test installs cells and a document,
 * runs the command and reads the calls back. They come in a fixed order of banner, grid rows,
 * column rows and title block, which is why many expectations go by position in the list. Workbook
 * coordinates move by 2 in both directions, so a column at (10, 6) is drawn at (12, 8). After a
 * grid row, an error value in a cell is passed over instead of ending the command.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "drawings/drawings.h"
#include "links/links.h"
#include "platform/cad/cad.h"
#include "platform/runtime/failure.h"
#include "platform/sheet/sheet.h"
#include "tests/drawings/drawing_fixture.h"

namespace cad = platform::cad;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// The settings every grid row reads.
constexpr std::string_view gridSettings = R"(
2!K4 = 20
2!K6 = 12
2!K8 = 0.4
2!K10 = 0.3
)";

// One column at workbook (10, 6), 40 by 60 cm, turned by 30 degrees; `changes` replace
// or add cells of the plan worksheet.
std::string turnedColumn(const std::map<std::string, std::string>& changes = {}) {
  // The map holds one entry per cell, so a change replaces the default instead of writing the cell
  // twice. AA and AB size the box, AC and AD the size texts, and some tests alter one pair without
  // the other. Q1 = 3 makes row 2 the only column row.
  std::map<std::string, std::string> plan = {
      {"Q1", "3"},   {"S2", "10"},  {"T2", "6"},   {"W2", "12"},  {"Y2", "30"},
      {"AA2", "40"}, {"AB2", "60"}, {"AC2", "40"}, {"AD2", "60"},
  };
  for (const auto& [cell, value] : changes) plan[cell] = value;
  std::string out;
  for (const auto& [cell, value] : plan) out += "2!" + cell + " = " + value + "\n";
  return out;
}

// A newline follows each part, so single cells and whole blocks can be mixed without running
// together.
std::string cells(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) (out += part) += '\n';
  return out;
}

// Nine calls for three entities. Tests cut this many off the end of a list to reach what was drawn
// before.
const std::vector<std::string> titleBlock = {
    "ModelSpace.AddLightWeightPolyline([2, 0.75, 11.4, 0.75])",
    "Layer(\"712\")",
    "SetWidth(0, 0.05, 0.05)",
    "ModelSpace.AddText(\"column plan\", (2, 1, 0), 0.46)",
    "StyleName(\"411\")",
    "Layer(\"717\")",
    "ModelSpace.AddText(\"Scale  1:100\", (2, 0.25, 0), 0.36)",
    "StyleName(\"411\")",
    "Layer(\"804\")",
};

// The calls without entity numbers, so that expectations do not depend on what came before.
std::vector<std::string> unnumbered(const std::vector<std::string>& calls) {
  // A call that made an entity loses its trailing number, and a call on an entity loses the name
  // in front: Polyline#1.Layer("801") becomes Layer("801"). The word "failed" at the end of a
  // refused call stays.
  std::vector<std::string> out;
  for (std::string call : calls) {
    if (auto arrow = call.find(" -> #"); arrow != std::string::npos) call.erase(arrow);
    // A # after the opening bracket belongs to an argument, such as a text, and must not cut off
    // the front of the call.
    if (auto hash = call.find('#'); hash != std::string::npos && hash < call.find('(')) {
      call.erase(0, call.find('.') + 1);
    }
    out.push_back(call);
  }
  return out;
}

// Runs the plan and sorts out its calls. drawn() keeps the banner and title block; columnCalls()
// removes both, which leaves the column calls alone as long as the cells place no grid lines.
class ColumnPlanTest : public DrawingTest {
 protected:
  std::vector<std::string> drawn(std::string_view workbookCells) {
    install(workbookCells);
    drawings::drawColumnPlan();
    return unnumbered(entityCalls());
  }
  // What the column rows drew: everything between the banner and the title block.
  std::vector<std::string> columnCalls(std::string_view workbookCells) {
    std::vector<std::string> calls = drawn(workbookCells);
    // Cutting both ends needs at least ten calls, one for the banner and nine for the title block.
    EXPECT_GE(calls.size(), titleBlock.size() + 1);
    return {calls.begin() + 1, calls.end() - static_cast<std::ptrdiff_t>(titleBlock.size())};
  }
  // x of every vertical grid line drawn, in order.
  std::vector<double> verticalLinesX() {
    // Horizontal grid lines share layer 801 and are told apart by having different x values at
    // their two ends.
    std::vector<double> xs;
    for (const auto& entity : drawing().entities()) {
      if (const auto* line = dynamic_cast<const cad::Polyline*>(entity.get());
          line && line->layer() == "801" && line->vertices()[0].x == line->vertices()[1].x) {
        xs.push_back(line->vertices()[0].x);
      }
    }
    return xs;
  }
};

// The full journal is searched because the lookups of the document and its utility object, which
// must come directly before the prompt, are not among the entity calls.
TEST_F(ColumnPlanTest, BannerComesFirstAndAnEmptyPlanStillGetsItsTitleBlock) {
  install("");
  drawings::drawColumnPlan();
  const std::vector<std::string> calls = fullJournal();
  const auto banner = std::find(calls.begin(), calls.end(), "Utility.Prompt(\" Zendavo! \")");
  // The checks below step back two places from the banner, so two calls must precede it.
  ASSERT_GE(banner - calls.begin(), 2);
  EXPECT_EQ(*(banner - 2), "Application.ActiveDocument()");
  EXPECT_EQ(*(banner - 1), "Document.Utility()");
  std::vector<std::string> expected = {"Utility.Prompt(\" Zendavo! \")"};
  expected.insert(expected.end(), titleBlock.begin(), titleBlock.end());
  EXPECT_EQ(unnumbered(entityCalls()), expected);
}

// The active document and its model space are asked for again before each entity, not kept from
// the start. The marked column makes five entities: outline, box, two size texts and label.
TEST_F(ColumnPlanTest, EveryEntityGoesToTheModelSpaceOfTheDocumentActiveThen) {
  install(cells({gridSettings, "2!K1 = 2", "2!L2 = 0", turnedColumn({{"Z2", "\"x\""}})}));
  drawings::drawColumnPlan();
  const std::vector<std::string> calls = fullJournal();
  int added = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    if (!calls[i].starts_with("ModelSpace.Add")) continue;
    ++added;
    ASSERT_GE(i, 2u);
    EXPECT_EQ(calls[i - 2], "Application.ActiveDocument()") << calls[i];
    EXPECT_EQ(calls[i - 1], "Document.ModelSpace()") << calls[i];
  }
  EXPECT_EQ(added, 3 + 5 + 3);  // grid line, bubble, label; the column; the title block
}

// The null document leaves nothing open. The banner's lookup of the active document is the first
// to fail, so the journal ends with that failure and holds no entity call.
TEST_F(ColumnPlanTest, WithNoDrawingOpenTheBannerStopsTheCommand) {
  install(cells({gridSettings, "2!K1 = 2", "2!L2 = 0"}), nullptr);
  try {
    drawings::drawColumnPlan();
    FAIL() << "the plan was drawn without a drawing";
  } catch (const platform::Failure& failure) {
    EXPECT_STRNE(failure.what(), "");
  }
  EXPECT_THAT(entityCalls(), IsEmpty());
  EXPECT_EQ(fullJournal().back(), "Application.ActiveDocument() failed");
}

// The two files differ in AC2, so the width text tells which one was opened: 41 is expected, and
// 99 would mean the other. Half of 0.41 m to the left of 12 gives the x of 11.795.
TEST_F(ColumnPlanTest, WithNoSpreadsheetRunningThePlanIsReadFromZendhavo) {
  // The plan's workbook is the one without the "a", unlike the other commands' workbook.
  const auto root = std::filesystem::path(ZENDAVO_BINARY_DIR) / "tests" / "drawings" / "files" /
                    "plan-workbook-name";
  // Clears what an earlier run left, so that the files read are the ones saved here.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  platform::sheet::Workbook::fromCells(turnedColumn({{"AC2", "41"}}))
      ->saveAs(root / "zendhavo.xlsm");
  platform::sheet::Workbook::fromCells(turnedColumn({{"AC2", "99"}}))
      ->saveAs(root / "zendavo.xlsm");
  setenv("ZENDAVO_DRIVE_ROOT", root.c_str(), 1);
  // Only the CAD side is installed, with no workbook open in a spreadsheet, so the command has to
  // turn to the file under the drive root.
  cad::Application::install(links::cadRelease(),
                            cad::Document::fromTemplate(drawings::drawingTemplate()));
  drawings::drawColumnPlan();
  // The variable belongs to the whole process and would otherwise reach later tests.
  unsetenv("ZENDAVO_DRIVE_ROOT");
  EXPECT_THAT(callsFrom("ModelSpace.AddText(\"4", 1),
              ElementsAre("ModelSpace.AddText(\"41\", (11.795, 8.42, 0), 0.18) -> #1"));
}

// Sheet 14 holds the setting for raised columns, 14!D22, and "sheets 13" leaves it out. The empty
// journal shows that the failure comes before the active document is even looked up.
TEST_F(ColumnPlanTest, WorkbookWithoutTheSettingsSheetStopsTheCommandBeforeTheBanner) {
  // Both worksheets are taken up front, not when a column row first asks for its setting.
  install(cells({"sheets 13", gridSettings, "2!K1 = 2", "2!L2 = 0", turnedColumn()}));
  EXPECT_THROW(drawings::drawColumnPlan(), platform::Failure);
  EXPECT_THAT(fullJournal(), IsEmpty());
}

// The bad bounds are a text, an error value and 32768, one past the largest signed 16-bit integer.
// A grid line and a marked column are filled in, so the lone banner call shows that neither was
// reached.
TEST_F(ColumnPlanTest, GridBoundThatIsNotACountStopsTheCommandAfterTheBanner) {
  for (const char* lastRow : {"2!K1 = \"many\"", "2!K1 = 32768", "2!K1 = #REF!"}) {
    SCOPED_TRACE(lastRow);
    install(cells({gridSettings, lastRow, "2!L2 = 0", turnedColumn({{"Z2", "1"}})}));
    EXPECT_THROW(drawings::drawColumnPlan(), platform::Failure);
    EXPECT_THAT(entityCalls(), ElementsAre("Utility.Prompt(\" Zendavo! \")"));
  }
}

// L and M hold the positions, N and O the labels, P and Q how far the lines reach past their usual
// ends. The vertical line runs from 2 to 2 + 12 + 1 = 15, and its bubble's centre sits one radius
// above, at 15.4. K1 = 2 makes row 2 the last row drawn, yet its spacings still read row 3: x goes
// from 0 + 2 to 5 + 2 and y from 0 + 2 to 4 + 2.
TEST_F(ColumnPlanTest, GridRowPlacesLinesBubblesLabelsAndSpacings) {
  drawn(cells({gridSettings, R"(
2!K1 = 2
2!L2 = 0
2!M2 = 0
2!N2 = "A"
2!O2 = 1
2!P2 = 1
2!Q2 = 1.5
2!L3 = 5
2!M3 = 4
)"}));
  EXPECT_THAT(
      callsFrom("ModelSpace", 16),
      ElementsAre(
          "ModelSpace.AddLightWeightPolyline([2, 2, 2, 15]) -> #1", "Polyline#1.Layer(\"801\")",
          "ModelSpace.AddCircle((2, 15.4, 0), 0.4) -> #2", "Circle#2.Layer(\"802\")",
          "ModelSpace.AddText(\"A\", (1.805, 15.301, 0), 0.3) -> #3", "Text#3.StyleName(\"413\")",
          "ModelSpace.AddLightWeightPolyline([-1.5, 2, 21, 2]) -> #4", "Polyline#4.Layer(\"801\")",
          "ModelSpace.AddCircle((-1.9, 2, 0), 0.4) -> #5", "Circle#5.Layer(\"802\")",
          "ModelSpace.AddText(\"1\", (-2.095, 1.901, 0), 0.3) -> #6", "Text#6.StyleName(\"413\")",
          "ModelSpace.AddDimAligned((-0.5, 2, 0), (-0.5, 6, 0), (-0.5, 2, 0)) -> #7",
          "Dimension#7.StyleName(\"913\")",
          "ModelSpace.AddDimAligned((2, 14.5, 0), (7, 14.5, 0), (2, 14.5, 0)) -> #8",
          "Dimension#8.StyleName(\"913\")"));
}

// Row 2 makes eight calls, six for its line, bubble and label and two for the spacing. Row 3 makes
// six for its vertical line and six for its horizontal one, so the second slice starts at 1 + 8 +
// 6 = 15 and ends before the title block's nine. With P and Q empty, the lines end at 14 and start
// at 0.
TEST_F(ColumnPlanTest, GridLinesAreDrawnWhereTheirCellsAreFilledAndSpacingsJoinTheNextRow) {
  // Row 2: a vertical line at 0 with an empty label and no horizontal line; row 3: both
  // lines; row 4 (read as the last row's next) is empty, so no spacing leaves row 3.
  const std::vector<std::string> calls = drawn(cells({gridSettings, R"(
2!K1 = 3
2!L2 = 0
2!L3 = 5
2!N3 = "B"
2!M3 = 3
2!O3 = "1"
)"}));
  EXPECT_THAT(
      std::vector<std::string>(calls.begin() + 1, calls.begin() + 1 + 8 + 6),
      ElementsAre("ModelSpace.AddLightWeightPolyline([2, 2, 2, 14])", "Layer(\"801\")",
                  "ModelSpace.AddCircle((2, 14.4, 0), 0.4)", "Layer(\"802\")",
                  "ModelSpace.AddText(\"\", (1.805, 14.301, 0), 0.3)", "StyleName(\"413\")",
                  "ModelSpace.AddDimAligned((2, 13.5, 0), (7, 13.5, 0), (2, 13.5, 0))",
                  "StyleName(\"913\")", "ModelSpace.AddLightWeightPolyline([7, 2, 7, 14])",
                  "Layer(\"801\")", "ModelSpace.AddCircle((7, 14.4, 0), 0.4)", "Layer(\"802\")",
                  "ModelSpace.AddText(\"B\", (6.805, 14.301, 0), 0.3)", "StyleName(\"413\")"));
  EXPECT_THAT(
      std::vector<std::string>(calls.begin() + 15, calls.end() - 9),
      ElementsAre("ModelSpace.AddLightWeightPolyline([0, 5, 21, 5])", "Layer(\"801\")",
                  "ModelSpace.AddCircle((-0.4, 5, 0), 0.4)", "Layer(\"802\")",
                  "ModelSpace.AddText(\"1\", (-0.595, 4.901, 0), 0.3)", "StyleName(\"413\")"));
}

// K1 is the last row drawn, and rows start at 2. 4.5 goes to 4 and gives three lines, 5.5 goes to
// 6 and gives five, and a bound of 1 leaves the loop without a pass.
TEST_F(ColumnPlanTest, LastGridRowIsRoundedHalfToEven) {
  const std::string rows = "2!L2 = 0\n2!L3 = 1\n2!L4 = 2\n2!L5 = 3\n2!L6 = 4\n2!L7 = 5\n";
  const struct {
    const char* lastRow;
    std::vector<double> xs;
  } cases[] = {
      {"2!K1 = 4.5", {2, 3, 4}},
      {"2!K1 = 5.5", {2, 3, 4, 5, 6}},
      {"2!K1 = 2", {2}},
      {"2!K1 = 1", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lastRow);
    drawn(cells({gridSettings, rows, c.lastRow}));
    EXPECT_EQ(verticalLinesX(), c.xs);
  }
}

// One is taken off before rounding, so 3.5 becomes 2.5 and then 2. Rounding first would give 4 - 1
// = 3 and draw one row too many.
TEST_F(ColumnPlanTest, ColumnRowsEndOneBeforeQ1) {
  const std::string rows = "2!AC2 = 20\n2!AC3 = 30\n2!AC4 = 40\n";
  const struct {
    const char* q1;
    std::vector<std::string> widthTexts;
  } cases[] = {
      {"3", {"20"}},
      {"2", {}},
      {"0", {}},
      {"3.5", {"20"}},              // 2.5 goes to 2
      {"4.5", {"20", "30", "40"}},  // 3.5 goes to 4
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.q1);
    drawn(cells({rows, std::string("2!Q1 = ") + c.q1}));
    std::vector<std::string> widthTexts;
    for (const auto& entity : drawing().entities()) {
      const auto* text = dynamic_cast<const cad::Text*>(entity.get());
      // Depth texts have the same style but are turned by 1.57; width texts stay at 0 because
      // these rows set no angle.
      if (text && text->styleName() == "412" && text->rotation() == 0) {
        widthTexts.push_back(text->text());
      }
    }
    EXPECT_EQ(widthTexts, c.widthTexts);
  }
}

// A filled Z2 marks the column and brings outline, box, size texts and label. With Z2 empty,
// 14!D22 = 1 still brings the box and a label in a slightly different place; otherwise only the
// size texts are left. The lists are compared whole, so the order of calls counts too.
TEST_F(ColumnPlanTest, MarkedRaisedAndPlainColumns) {
  const std::vector<std::string> box = {
      "ModelSpace.AddBox((12, 8, 0), 0.4, 0.6, 2)",
      "Rotate((12, 8, 0), 0.523333333333333)",
  };
  // The size texts turn by 30 / 180 x 3.1415 = 0.52358, the outline and box by 30 / 180 x 3.14 =
  // 0.52333, and the expected values keep the two apart. The depth text turns twice: by 1.57 about
  // its own insertion point, to run along the side, and then about the column's centre.
  const std::vector<std::string> sizeTexts = {
      "ModelSpace.AddText(\"40\", (11.8, 8.42, 0), 0.18)",
      "StyleName(\"412\")",
      "Rotate((12, 8, 0), 0.523583333333333)",
      "ModelSpace.AddText(\"60\", (11.72, 7.7, 0), 0.18)",
      "StyleName(\"412\")",
      "Rotate((11.72, 7.7, 0), 1.57)",
      "Rotate((12, 8, 0), 0.523583333333333)",
  };
  auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  };
  const struct {
    const char* name;
    std::string cells;
    std::vector<std::string> calls;
  } cases[] = {
      {"marked", turnedColumn({{"Z2", "\"x\""}}),
       join({{"ModelSpace.AddLightWeightPolyline([12, 7.7, 12, 8.3])", "Layer(\"803\")",
              "SetWidth(0, 0.4, 0.4)", "Rotate((12, 8, 0), 0.523333333333333)"},
             box,
             sizeTexts,
             {"ModelSpace.AddText(\"C12\", (12.28, 7.58, 0), 0.26)", "StyleName(\"411\")",
              "Layer(\"715\")"}})},
      {"raised", turnedColumn() + "14!D22 = 1",
       join({box,
             sizeTexts,
             {"ModelSpace.AddText(\"C12\", (12.315, 7.685, 0), 0.26)", "StyleName(\"411\")",
              "Layer(\"715\")"}})},
      {"plain", turnedColumn() + "14!D22 = 0", sizeTexts},
      {"plain, setting empty", turnedColumn(), sizeTexts},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(columnCalls(c.cells), c.calls);
  }
}

TEST_F(ColumnPlanTest, SizeTextsWriteTheSizesInGeneralNumberForm) {
  // The sizes pass through metres and back: 0.57 * 100 falls just short of 57.
  drawn(turnedColumn({{"AC2", "57"}, {"AD2", "35.5"}, {"Y2", "0"}}));
  std::vector<std::string> texts;
  for (const auto& entity : drawing().entities()) {
    if (const auto* text = dynamic_cast<const cad::Text*>(entity.get());
        text && text->styleName() == "412") {
      texts.push_back(text->text());
    }
  }
  // The near miss must show as a plain 57, while the real decimal in 35.5 is kept.
  EXPECT_THAT(texts, ElementsAre("57", "35.5"));
}

// At 90 degrees the size texts are not turned about the column's centre, and the depth text keeps
// only the 1.57 about its own point. The outline and box still turn, by 90 / 180 x 3.14 = 1.57.
TEST_F(ColumnPlanTest, QuarterTurnedColumnKeepsItsSizeTextsUpright) {
  EXPECT_THAT(columnCalls(cells({turnedColumn({{"Y2", "90"}, {"Z2", "1"}, {"W2", "\"\""}})})),
              ElementsAre("ModelSpace.AddLightWeightPolyline([12, 7.7, 12, 8.3])", "Layer(\"803\")",
                          "SetWidth(0, 0.4, 0.4)", "Rotate((12, 8, 0), 1.57)",
                          "ModelSpace.AddBox((12, 8, 0), 0.4, 0.6, 2)", "Rotate((12, 8, 0), 1.57)",
                          "ModelSpace.AddText(\"40\", (11.8, 8.42, 0), 0.18)", "StyleName(\"412\")",
                          "ModelSpace.AddText(\"60\", (11.72, 7.7, 0), 0.18)", "StyleName(\"412\")",
                          "Rotate((11.72, 7.7, 0), 1.57)",
                          "ModelSpace.AddText(\"C\", (12.28, 7.58, 0), 0.26)", "StyleName(\"411\")",
                          "Layer(\"715\")"));
}

// AA2 = 0 gives the box no width, so adding it fails. The turning that would follow is skipped as
// well, or it would fall on the outline, the last entity made. The outline takes calls 0 to 3,
// which makes the box call 4.
TEST_F(ColumnPlanTest, RefusedBoxTurnsNothingElse) {
  const std::vector<std::string> calls =
      columnCalls(cells({turnedColumn({{"Z2", "\"x\""}, {"AA2", "0"}})}));
  ASSERT_GE(calls.size(), 6u);
  EXPECT_EQ(calls[4], "ModelSpace.AddBox((12, 8, 0), 0, 0.6, 2) failed");
  EXPECT_EQ(calls[5], "ModelSpace.AddText(\"40\", (11.8, 8.42, 0), 0.18)");
  // The outline keeps its one turning; the texts theirs.
  const auto& entities = drawing().entities();
  // The refused box leaves no entity: the outline, two size texts and the label come before the
  // title block's three.
  ASSERT_EQ(entities.size(), 4u + 3u);
  // One turning moves the lower end from 12 to about 12.15; a second would take it to about 12.26.
  EXPECT_NEAR(dynamic_cast<const cad::Polyline&>(*entities[0]).vertices()[0].x,
              12 + 0.3 * std::sin(30.0 / 180 * 3.14), 1e-12);
}

// The bare document has none of the layers and styles the plan asks for. The assignments fail in
// the journal, the entities keep what they were created with, and the drawing still runs to its
// end.
TEST_F(ColumnPlanTest, MissingLayersAndStylesLeaveTheCurrentOnesSilently) {
  install(cells({gridSettings, "2!K1 = 2", "2!L2 = 0", "2!L3 = 5", "2!N2 = \"A\"",
                 turnedColumn({{"Z2", "\"x\""}})}),
          cad::Document::bare());
  drawings::drawColumnPlan();
  const auto& entities = drawing().entities();
  // The grid row makes four entities, its spacing to row 3 included, and the marked column five.
  ASSERT_EQ(entities.size(), 4u + 5u + 3u);
  for (const auto& entity : entities) {
    EXPECT_EQ(entity->layer(), drawing().currentLayer());
    if (const auto* text = dynamic_cast<const cad::Text*>(entity.get())) {
      EXPECT_EQ(text->styleName(), drawing().currentTextStyle()) << text->text();
    }
    if (const auto* dimension = dynamic_cast<const cad::Dimension*>(entity.get())) {
      EXPECT_EQ(dimension->styleName(), drawing().currentDimensionStyle());
    }
  }
  EXPECT_THAT(callsFrom("Polyline#1", 1), ElementsAre("Polyline#1.Layer(\"801\") failed"));
  EXPECT_THAT(callsFrom("Text#3", 1), ElementsAre("Text#3.StyleName(\"413\") failed"));
}

// Call 0 is the banner and calls 1 to 6 are row 2's line, bubble and label, so its spacing is call
// 7. L2 = 1 puts that line at x = 3. Row 3 keeps this x because its own cell cannot be read, and
// its spacing ends at 2 because the empty cell in row 4 counts as 0 before the shift.
TEST_F(ColumnPlanTest, ErrorValuesInTestedCellsPassTheTestWithThePreviousRowsValues) {
  const std::vector<std::string> calls = drawn(cells({gridSettings, R"(
2!K1 = 3
2!L2 = 1
2!N2 = "A"
2!L3 = #N/A
2!N3 = "B"
)",
                                                      turnedColumn({{"Z2", "#VALUE!"}})}));
  // Row 2's spacing test fails on the next row's error value and so passes: its second
  // point has never been placed and stays at 0.
  EXPECT_EQ(calls[7], "ModelSpace.AddDimAligned((3, 13.5, 0), (0, 13.5, 0), (3, 13.5, 0))");
  // Row 3's vertical line stands where row 2's did, with its own label; its spacing test
  // passes the same way, up to the empty row 4.
  EXPECT_THAT(
      std::vector<std::string>(calls.begin() + 9, calls.begin() + 17),
      ElementsAre("ModelSpace.AddLightWeightPolyline([3, 2, 3, 14])", "Layer(\"801\")",
                  "ModelSpace.AddCircle((3, 14.4, 0), 0.4)", "Layer(\"802\")",
                  "ModelSpace.AddText(\"B\", (2.805, 14.301, 0), 0.3)", "StyleName(\"413\")",
                  "ModelSpace.AddDimAligned((3, 13.5, 0), (2, 13.5, 0), (3, 13.5, 0))",
                  "StyleName(\"913\")"));
  // The column counts as marked: outline, box and the label at the marked place.
  EXPECT_THAT(callsFrom("ModelSpace.AddLightWeightPolyline([12", 1), testing::SizeIs(1));
  EXPECT_THAT(callsFrom("ModelSpace.AddBox", 1), testing::SizeIs(1));
  EXPECT_THAT(callsFrom("ModelSpace.AddText(\"C12\", (12.28, 7.58", 1), testing::SizeIs(1));
}

// An error value cannot be joined into the label, so no text is added. The style and layer meant
// for the label must be skipped too, or they would fall on the depth text, the last one made.
TEST_F(ColumnPlanTest, LabelThatCannotBeWrittenLeavesThePreviousTextAlone) {
  const std::vector<std::string> calls =
      columnCalls(cells({turnedColumn({{"Z2", "1"}, {"W2", "#N/A"}})}));
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "Rotate((12, 8, 0), 0.523583333333333)");
  const auto& texts = drawing().entities();
  // Entities 0 to 2 are the outline, the box and the width text.
  const auto& depthText = dynamic_cast<const cad::Text&>(*texts[3]);
  EXPECT_EQ(depthText.text(), "60");
  EXPECT_EQ(depthText.styleName(), "412");
  EXPECT_EQ(depthText.layer(), drawing().currentLayer());
}

// K1 = 2 is enough for one pass over row 2, even with its cells empty, and that pass decides how
// the bad bound is treated.
TEST_F(ColumnPlanTest, ColumnBoundThatIsNotANumber) {
  // Under the skipping regime (after a grid row) the column loop makes no pass and the
  // title block follows; before it, the command stops.
  EXPECT_THAT(columnCalls(cells({gridSettings, "2!K1 = 2", "2!Q1 = \"many\""})), IsEmpty());
  install(cells({"2!Q1 = \"many\""}));
  EXPECT_THROW(drawings::drawColumnPlan(), platform::Failure);
}

}  // namespace
