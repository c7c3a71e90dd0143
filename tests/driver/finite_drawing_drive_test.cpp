#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/support/drive_runner.h"

// A drawing never holds an infinity or NaN: a scaling whose result would is refused like a
// bad argument, the drawing skips it, and what is written holds only finite numbers.
namespace {

// The lines of a DXF file that read whole as numbers that are not finite.
std::vector<std::string> nonFiniteNumbers(const std::string& dxf) {
  std::vector<std::string> found;
  std::stringstream in(dxf);
  for (std::string line; std::getline(in, line);) {
    char* end = nullptr;
    const double value = std::strtod(line.c_str(), &end);
    if (!line.empty() && *end == '\0' && !std::isfinite(value)) found.push_back(line);
  }
  return found;
}

TEST(FiniteDrawingDrive, ATinyDetailScaleLeavesNoInfinityInTheWrittenDrawing) {
  DriveFolder folder;
  const CellsText cells{std::regex_replace(fileContents(kSampleBuilding),
                                           std::regex("\n13!AU15 = [^\n]*"), "\n13!AU15 = 1e-300")};
  const auto drawing = folder.path() / "drawing.dxf";
  const auto journal = folder.path() / "journal.jsonl";
  const DriveRun run = folder.driveOn(cells, {"--journal", journal.string(), "--save-drawing",
                                              drawing.string(), "menu:File/column"});
  EXPECT_EQ(run.status, 0) << run.errors;

  int scalings = 0, refused = 0;
  std::ifstream calls(journal);
  for (std::string call; std::getline(calls, call);) {
    if (call.find(R"("member":"ScaleEntity")") == std::string::npos) continue;
    ++scalings;
    if (call.ends_with(R"("failed":true})")) ++refused;
  }
  EXPECT_GT(refused, 0);
  EXPECT_LT(refused, scalings);  // what stays finite is scaled
  const std::string dxf = fileContents(drawing);
  EXPECT_NE(dxf.find("LWPOLYLINE"), std::string::npos);
  EXPECT_EQ(nonFiniteNumbers(dxf), std::vector<std::string>{});
}

}  // namespace
