/*
 * Writes drawings as DXF and checks what other programs make of them. Most tests draw through the
 * CadTest fixture, save with written(), pass the file to dxfReport and pick lines of its report by
 * their prefix. The DxfDriveTest cases instead take the drawing that a run on the sample building
 * produces. Others hand the file to LibreCAD and examine the figures or the PDF it makes, so
 * Python, LibreCAD and the PDF tools must be installed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cad/cad_fixture.h"
#include "tests/support/dxf_read_back.h"

namespace {

using namespace platform::cad;
using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsSupersetOf;

using DxfTest = CadTest;

// The expected lines follow from drawEveryKind. The outline, its offset and its mirror image make
// three LWPOLYLINE on 711; the bar text and its mirror image make two TEXT on 715; the box reads
// back as the POLYLINE on layer 0.
TEST_F(DxfTest, EveryEntityKindReadsBackOnItsLayerWithItsStyle) {
  drawEveryKind();
  const auto lines = dxfReport({written(document(), "every-kind")});

  EXPECT_THAT(lines, Contains("audit 0 0"));
  EXPECT_THAT(lines, Contains("handles unique below-seed"));
  EXPECT_THAT(linesStarting(lines, "count "),
              ElementsAre("count CIRCLE 719 1", "count DIMENSION 0 1", "count DIMENSION 803 1",
                          "count LWPOLYLINE 711 3", "count POLYLINE 0 1", "count TEXT 715 2",
                          "count TEXT 716 1", "count TEXT 717 1"));
  EXPECT_THAT(linesStarting(lines, "text "),
              ElementsAre("text 715 413 0.07 0 0 0 4%%c20", "text 715 413 0.07 0 2 0 4%%c20",
                          "text 717 411 0.25 90.0 0 0 %%UC-1",
                          "text 716 Standard 0.18 0 0 0 طبقه 1 a^ b^Jc"));
  EXPECT_THAT(linesStarting(lines, "dimension "),
              ElementsAre("dimension 803 913 *D1: LINE=3 SOLID=2 TEXT=1 text=4",
                          "dimension 0 Standard *D2: LINE=3 SOLID=2 TEXT=1 text=3.25"));
}

// The third point places the dimension line only: the figure stands in the middle of the
// line, above it by the style's gap and half its height, and is not marked as moved.
TEST_F(DxfTest, DimensionFiguresStandAtTheirHomePosition) {
  space().addDimAligned({0, 0, 0}, {4, 0, 0}, {0, 0, 0});
  space().addDimAligned({0, -1, 0}, {4, -1, 0}, {3.9, -1.5, 0});
  space().addDimAligned({5, 3.25, 0}, {5, 0, 0}, {5.5, 3, 0}).setStyleName("913");
  space().addDimAligned({0, 0, 0}, {3, 4, 0}, {-1, 5, 0});
  // The mirrored copy is a dimension too, so five calls give six figures, *D1 to *D6.
  space().addDimAligned({1, 1, 0}, {2, 2, 0}, {1, 1, 0}).mirror({0, 0, 0}, {0, 1, 0});
  const auto lines = dxfReport({written(document(), "dimension-texts")});
  // In the default style the offset is the gap 0.09 plus half the height 0.18, which makes 0.18.
  // The third dimension has style 913, whose own sizes give 0.15. Zero along the line means the
  // middle.
  EXPECT_THAT(
      linesStarting(lines, "dimtext "),
      ElementsAre("dimtext *D1 home 0.000000 0.180000", "dimtext *D2 home 0.000000 0.180000",
                  "dimtext *D3 home 0.000000 0.150000", "dimtext *D4 home 0.000000 0.180000",
                  "dimtext *D5 home 0.000000 0.180000", "dimtext *D6 home 0.000000 0.180000"));
}

TEST(DxfDriveTest, PlanSpacingFiguresStandInTheMiddleOfTheirSpans) {
  const auto figures = linesStarting(drawSampleBuilding("menu:File/column").facts, "dimtext ");
  // Each() also holds for an empty list, so a report without figures has to fail here.
  ASSERT_FALSE(figures.empty());
  EXPECT_THAT(figures, Each(EndsWith(" home 0.000000 0.150000")));
}

// Readers that size and word every dimension from the header find the current style's
// settings there, whatever the dimensions' own style, and the defaults of those that the
// style's record leaves out.
TEST_F(DxfTest, HeaderHoldsTheCurrentDimensionStylesSettings) {
  // Style 913 is set on the dimension only. The header must still describe Standard, for instance
  // with text height 0.18.
  space().addDimAligned({0, 0, 0}, {4, 0, 0}, {0, 0, 0}).setStyleName("913");
  const auto lines = dxfReport({written(document(), "header")});
  EXPECT_THAT(
      linesStarting(lines, "header "),
      ElementsAre("header $DIMASZ 0.18 0.18", "header $DIMDEC 2 2", "header $DIMDSEP 46 -",
                  "header $DIMEXE 0.18 0.18", "header $DIMEXO 0.0625 0.0625",
                  "header $DIMGAP 0.09 0.09", "header $DIMLFAC 1.0 -", "header $DIMLUNIT 2 -",
                  "header $DIMSCALE 1.0 1.0", "header $DIMSTYLE Standard -", "header $DIMTAD 1 1",
                  "header $DIMTIH 0 0", "header $DIMTOH 0 0", "header $DIMTSZ 0.0 -",
                  "header $DIMTXSTY Standard Standard", "header $DIMTXT 0.18 0.18",
                  "header $DIMZIN 8 8"));
}

// One figure that LibreCAD drew, measured from where ezdxf places it (librecad_figures.py).
struct DrawnFigure {
  std::string text;
  double along = 0, across = 0, length = 0, height = 0;
};

// Runs the Python script and parses its "figure " lines, each a text followed by four numbers. The
// text is read as one word, so it must contain no spaces. A line that cannot be parsed fails the
// test, but its figure is still added.
std::vector<DrawnFigure> figuresDrawnByLibreCad(const std::filesystem::path& drawing) {
  bool ok = false;
  const auto lines =
      outputOf("/usr/bin/python3 " ZENDAVO_SOURCE_DIR "/tests/cad/librecad_figures.py '" +
                   drawing.string() + "'",
               ok);
  EXPECT_TRUE(ok) << ::testing::PrintToString(lines);
  std::vector<DrawnFigure> figures;
  // The prefix "figure " has seven characters, which substr skips.
  for (const std::string& line : linesStarting(lines, "figure ")) {
    std::istringstream words(line.substr(7));
    DrawnFigure figure;
    words >> figure.text >> figure.along >> figure.across >> figure.length >> figure.height;
    EXPECT_TRUE(words) << "no figure drawn: " << line;
    figures.push_back(figure);
  }
  return figures;
}

// LibreCAD takes the figure's place from the dimension and its size and wording from the
// header: each spacing figure of the plan stands where ezdxf places it, as high as the
// current style's text and no longer than its characters.
TEST(DxfDriveTest, LibreCadDrawsEachPlanSpacingFigureWhereEzdxfPlacesIt) {
  DriveFolder folder;
  const DriveRun run =
      folder.driveOn(kSampleBuilding, {"--save-drawing", "drawing.dxf", "menu:File/column"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const double textHeight = DimensionStyle{}.textHeight;
  const auto figures = figuresDrawnByLibreCad(folder.path() / "drawing.dxf");
  // Fixes the number of figures, as the loop below would pass without checking anything if there
  // were none.
  EXPECT_EQ(figures.size(), 5u);
  for (const DrawnFigure& figure : figures) {
    SCOPED_TRACE(figure.text);
    EXPECT_NEAR(figure.along, 0, 0.03);
    EXPECT_NEAR(figure.across, 0, 0.03);
    // Allows a quarter of the text height either way.
    EXPECT_NEAR(figure.height, textHeight, 0.25 * textHeight);
    // The limit is one text height per character, so a three-character figure may be three heights
    // long.
    EXPECT_LE(figure.length, textHeight * static_cast<double>(figure.text.size()));
  }
}

// 1/3 and 0.1 + 0.2 are not exact in binary and show any rounding in the writer. Mirroring in x =
// 0.5 turns x into 1 - x, so 0 becomes 1, and flips the sign of the bulge while the widths stay.
TEST_F(DxfTest, PolylinesKeepWidthsAndBulgesAtFullPrecision) {
  Polyline& p = polyline({0, 0, 1.0 / 3, 0.1 + 0.2});
  p.setWidth(0, 0.01, 0.02);
  p.setBulge(0, -0.7);
  p.mirror({0.5, 0, 0}, {0.5, 1, 0});
  const auto lines = dxfReport({written(document(), "widths")});
  EXPECT_THAT(linesStarting(lines, "lwpolyline "),
              ElementsAre("lwpolyline 0 0 0.0,0.0,0.01,0.02,-0.7;"
                          "0.3333333333333333,0.30000000000000004,0.0,0.0,0.0",
                          "lwpolyline 0 0 1.0,0.0,0.01,0.02,0.7;"
                          "0.6666666666666667,0.30000000000000004,0.0,0.0,0.0"));
}

TEST_F(DxfTest, BareAndEmptyDrawingsAuditClean) {
  open(Document::bare());
  // Written before anything is drawn, so the two files hold the same drawing without and with
  // entities.
  const auto empty = written(document(), "empty");
  space().addText("A", {}, 0.2);
  space().addDimAligned({}, {1, 0, 0}, {0.5, 0.4, 0});
  const auto bare = written(document(), "bare");
  const auto lines = dxfReport({empty, bare});
  EXPECT_THAT(factsOf(lines, empty), Contains("audit 0 0"));
  EXPECT_THAT(factsOf(lines, bare),
              IsSupersetOf({"audit 0 0", "count TEXT 0 1", "count DIMENSION 0 1"}));
}

TEST_F(DxfTest, DrawingWithEveryKindConvertsToPdf) {
  drawEveryKind();
  const std::filesystem::path dxf = scratchPath("pdf.dxf");
  const std::filesystem::path pdf = scratchPath("pdf.pdf");
  // Removes the result of an earlier run, so that the check below cannot pass on an old file.
  std::filesystem::remove(pdf);
  document().writeDxf(dxf);
  bool ok = false;
  // The offscreen platform lets LibreCAD, a Qt program, run without a display.
  const auto lines = outputOf("QT_QPA_PLATFORM=offscreen librecad dxf2pdf -s 0.01 -c -o '" +
                                  pdf.string() + "' '" + dxf.string() + "'",
                              ok);
  EXPECT_TRUE(ok) << ::testing::PrintToString(lines);
  std::ifstream in(pdf, std::ios::binary);
  // Starts as zero bytes, so a missing or short file fails the comparison.
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
}

// As docs/drawings.md tells how to print a drawing: LibreCAD takes an A3 page across from the
// drawing's paper limits, though the drawing is in metres, and fits the drawing to it.
TEST_F(DxfTest, LibreCadPrintsTheDrawingOnAnA3PageAcross) {
  drawEveryKind();
  const std::filesystem::path dxf = scratchPath("a3-page.dxf");
  // No output name is passed to LibreCAD here; the PDF is expected beside the drawing with the
  // same stem.
  const std::filesystem::path pdf = std::filesystem::path(dxf).replace_extension(".pdf");
  const std::filesystem::path gray = std::filesystem::path(dxf).replace_extension();
  std::filesystem::remove(pdf);
  document().writeDxf(dxf);
  bool ok = false;
  outputOf("cd '" + dxf.parent_path().string() +
               "' && QT_QPA_PLATFORM=offscreen librecad dxf2pdf -a '" + dxf.filename().string() +
               "'",
           ok);
  ASSERT_TRUE(ok);
  // A3 across is 420 by 297 mm, which at 72 points to 25.4 mm rounds to 1191 by 842.
  EXPECT_THAT(outputOf("pdfinfo '" + pdf.string() + "'", ok),
              Contains(::testing::MatchesRegex("Page size: +1191 x 842 pts \\(A3\\)")));
  // Ten dots per inch give a small grey image, about 165 pixels wide, which is enough to see
  // whether anything was drawn.
  outputOf("pdftoppm -r 10 -gray -singlefile '" + pdf.string() + "' '" + gray.string() + "'", ok);
  std::ifstream page(gray.string() + ".pgm", std::ios::binary);
  std::string format;
  int width = 0, height = 0, depth = 0;
  page >> format >> width >> height >> depth;
  // Skips the single whitespace byte that ends the PGM header; left in, it would shift the pixels
  // by one.
  page.get();
  std::string pixels(static_cast<size_t>(width) * height, '\0');
  page.read(pixels.data(), static_cast<std::streamsize>(pixels.size()));
  ASSERT_EQ(format, "P5");
  // Where char is signed, a white pixel of 255 would read as -1 and count as dark, hence the cast
  // to unsigned char.
  EXPECT_GT(
      std::ranges::count_if(pixels, [](char c) { return static_cast<unsigned char>(c) < 128; }), 0)
      << "nothing drawn on the page";
}

}  // namespace
