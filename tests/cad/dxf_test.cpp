#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "tests/cad/cad_fixture.h"
#include "tests/driver/drive_runner.h"

namespace {

using namespace platform::cad;
using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsSupersetOf;

// The lines that a run of `command` prints, and whether it ended well.
std::vector<std::string> run(const std::string& command, bool& ok) {
  std::vector<std::string> lines;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return lines;
  std::string line;
  for (int c; (c = std::fgetc(pipe)) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  ok = pclose(pipe) == 0;
  return lines;
}

std::filesystem::path written(const Document& drawing, const std::string& name) {
  const std::filesystem::path file = scratchPath(name + ".dxf");
  drawing.writeDxf(file);
  return file;
}

// What ezdxf finds in the files (see dxf_report.py), file by file, each led by "file <name>".
std::vector<std::string> readBack(std::initializer_list<std::filesystem::path> files) {
  std::string command = "/usr/bin/python3 " ZENDAVO_SOURCE_DIR "/tests/cad/dxf_report.py";
  for (const auto& file : files) command += " '" + file.string() + "'";
  bool ok = false;
  auto lines = run(command, ok);
  EXPECT_TRUE(ok) << ::testing::PrintToString(lines);
  return lines;
}

std::vector<std::string> linesStarting(const std::vector<std::string>& lines,
                                       const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& line : lines) {
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  }
  return out;
}

// The facts of one file of a report.
std::vector<std::string> factsOf(const std::vector<std::string>& lines,
                                 const std::filesystem::path& file) {
  std::vector<std::string> out;
  bool inside = false;
  for (const auto& line : lines) {
    if (line.rfind("file ", 0) == 0) {
      inside = line == "file " + file.filename().string();
    } else if (inside) {
      out.push_back(line);
    }
  }
  return out;
}

class DxfTest : public CadTest {
 protected:
  // One of each entity, set up as the drawings set theirs up.
  void drawEveryKind() {
    Polyline& outline = polyline({0, 0, 0.4, 0, 0.4, 0.6, 0, 0.6});
    outline.setClosed(true);
    outline.setLayer("711");
    outline.setWidth(0, 0.01, 0.02);
    outline.setBulge(1, 0.4);
    outline.offset(-0.03);
    outline.mirror({0.7, 0, 0}, {0.7, 1, 0});

    Text& bar = space().addText("4%%c20", {0.1, -0.2, 0}, 0.035);
    bar.setLayer("715");
    bar.setStyleName("413");
    bar.scaleEntity({}, 2);
    bar.mirror({0.7, 0, 0}, {0.7, 1, 0});
    Text& title = space().addText("%%UC-1", {-0.5, 0, 0}, 0.25);
    title.setStyleName("411");
    title.setLayer("717");
    title.rotate({-0.5, 0, 0}, std::numbers::pi / 2);
    space().addText("طبقه 1 a^b\nc", {2, 2, 0}, 0.18).setLayer("716");

    space().addCircle({0.2, 0.3, 0}, 0.05).setLayer("719");
    Dimension& grid = space().addDimAligned({0, -1, 0}, {4, -1, 0}, {2, -1.5, 0});
    grid.setLayer("803");
    grid.setStyleName("913");
    space().addDimAligned({5, 0, 0}, {5, 3.25, 0}, {5.5, 1, 0});
    space().addBox({3, 3, 0}, 0.4, 0.6, 2).rotate({3, 3, 0}, 0.3);
  }
};

TEST_F(DxfTest, EveryEntityKindReadsBackOnItsLayerWithItsStyle) {
  drawEveryKind();
  const auto lines = readBack({written(document(), "every-kind")});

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
  space().addDimAligned({1, 1, 0}, {2, 2, 0}, {1, 1, 0}).mirror({0, 0, 0}, {0, 1, 0});
  const auto lines = readBack({written(document(), "dimension-texts")});
  EXPECT_THAT(
      linesStarting(lines, "dimtext "),
      ElementsAre("dimtext *D1 home 0.000000 0.180000", "dimtext *D2 home 0.000000 0.180000",
                  "dimtext *D3 home 0.000000 0.150000", "dimtext *D4 home 0.000000 0.180000",
                  "dimtext *D5 home 0.000000 0.180000", "dimtext *D6 home 0.000000 0.180000"));
}

TEST(DxfDriveTest, PlanSpacingFiguresStandInTheMiddleOfTheirSpans) {
  DriveFolder folder;
  const DriveRun run =
      folder.drive({"--workbook", ZENDAVO_SOURCE_DIR "/examples/sample-building.cells",
                    "--save-drawing", "plan.dxf", "menu:File/column"});
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto figures = linesStarting(readBack({folder.path() / "plan.dxf"}), "dimtext ");
  ASSERT_FALSE(figures.empty());
  EXPECT_THAT(figures, Each(EndsWith(" home 0.000000 0.150000")));
}

TEST_F(DxfTest, PolylinesKeepWidthsAndBulgesAtFullPrecision) {
  Polyline& p = polyline({0, 0, 1.0 / 3, 0.1 + 0.2});
  p.setWidth(0, 0.01, 0.02);
  p.setBulge(0, -0.7);
  p.mirror({0.5, 0, 0}, {0.5, 1, 0});
  const auto lines = readBack({written(document(), "widths")});
  EXPECT_THAT(linesStarting(lines, "lwpolyline "),
              ElementsAre("lwpolyline 0 0 0.0,0.0,0.01,0.02,-0.7;"
                          "0.3333333333333333,0.30000000000000004,0.0,0.0,0.0",
                          "lwpolyline 0 0 1.0,0.0,0.01,0.02,0.7;"
                          "0.6666666666666667,0.30000000000000004,0.0,0.0,0.0"));
}

TEST_F(DxfTest, BareAndEmptyDrawingsAuditClean) {
  open(Document::bare());
  const auto empty = written(document(), "empty");
  space().addText("A", {}, 0.2);
  space().addDimAligned({}, {1, 0, 0}, {0.5, 0.4, 0});
  const auto bare = written(document(), "bare");
  const auto lines = readBack({empty, bare});
  EXPECT_THAT(factsOf(lines, empty), Contains("audit 0 0"));
  EXPECT_THAT(factsOf(lines, bare),
              IsSupersetOf({"audit 0 0", "count TEXT 0 1", "count DIMENSION 0 1"}));
}

TEST_F(DxfTest, DrawingWithEveryKindConvertsToPdf) {
  drawEveryKind();
  const std::filesystem::path dxf = scratchPath("pdf.dxf");
  const std::filesystem::path pdf = scratchPath("pdf.pdf");
  std::filesystem::remove(pdf);
  document().writeDxf(dxf);
  bool ok = false;
  const auto lines = run("QT_QPA_PLATFORM=offscreen librecad dxf2pdf -s 0.01 -c -o '" +
                             pdf.string() + "' '" + dxf.string() + "'",
                         ok);
  EXPECT_TRUE(ok) << ::testing::PrintToString(lines);
  std::ifstream in(pdf, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
}

}  // namespace
