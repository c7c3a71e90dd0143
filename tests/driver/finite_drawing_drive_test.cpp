#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <regex>

#include "tests/support/dxf_read_back.h"

// A drawing never holds an infinity or NaN: an entity that would hold one, or whose drawn
// numbers would, is refused like a bad argument, the drawing skips it, and what is written
// holds only finite numbers and every other entity.
namespace {

namespace fs = std::filesystem;

// What the CAD journal of a run tells of its entities.
struct Entities {
  int made = 0;     // by an Add call, a mirror or an offset
  int refused = 0;  // Add calls that failed
  int refusedScalings = 0, scalings = 0;
};

Entities entitiesOf(const fs::path& journal) {
  Entities e;
  std::ifstream calls(journal);
  for (std::string call; std::getline(calls, call);) {
    const bool failed = call.ends_with(R"("failed":true})");
    if (call.find(R"("result":)") != std::string::npos && !failed) ++e.made;
    if (call.find(R"("member":"Add)") != std::string::npos && failed) ++e.refused;
    if (call.find(R"("member":"ScaleEntity")") != std::string::npos) {
      ++e.scalings;
      if (failed) ++e.refusedScalings;
    }
  }
  return e;
}

// Files read back by ezdxf: clean, with only finite numbers and `entities` entities each.
void expectWrittenWhole(std::initializer_list<fs::path> files, int entities) {
  const DxfFacts report = dxfReport(files);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const DxfFacts facts = factsOf(report, file);
    EXPECT_EQ(auditErrors(facts), 0) << ::testing::PrintToString(facts);
    EXPECT_EQ(entityTotal(facts), entities);
    EXPECT_EQ(nonFiniteNumbers(file), std::vector<std::string>{});
  }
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

  const Entities entities = entitiesOf(journal);
  EXPECT_GT(entities.refusedScalings, 0);
  EXPECT_LT(entities.refusedScalings, entities.scalings);  // what stays finite is scaled
  expectWrittenWhole({drawing}, entities.made);
}

// One building of each drawing: a plan of two grid lines each way and one column, one
// cross-section, and the detail of one column over one storey, all at 1:100.
const std::string kBuilding = R"(13!AP15 = "v9"
2!K1 = 3
2!K4 = 6
2!K6 = 5
2!K8 = 0.4
2!K10 = 0.35
2!L2 = 0
2!M2 = 0
2!N2 = "A"
2!O2 = "1"
2!P2 = 1
2!Q2 = 1
2!L3 = 5
2!M3 = 4
2!N3 = "B"
2!O3 = "2"
2!P3 = 1
2!Q3 = 1
2!Q1 = 3
2!S2 = 0
2!T2 = 0
2!W2 = 1
2!Z2 = 1
2!AA2 = 40
2!AB2 = 40
2!AC2 = 40
2!AD2 = 40
6!S1 = 1
6!U1 = 0.01
6!S2 = "C3"
6!C2 = 0.4
6!D2 = 0.3
6!L2 = 2
6!M2 = 3
6!P2 = 20
6!Q2 = 20
6!R2 = "1"
6!V2 = 0.04
6!X2 = 8
6!Y2 = "40"
6!Z2 = "30"
6!AA2 = "4"
6!AC2 = 0.3
6!AD2 = 0.4
13!S1 = 1
13!AO2 = "7"
13!T2 = "C3"
13!AU15 = 100
13!AQ3 = 3.2
13!AR3 = 0
13!AQ4 = 40
13!AQ9 = 0.5
13!AQ16 = 2.7
13!AQ12 = 3.2
13!AR12 = 0
13!AS8 = 10
13!JH2 = 20
13!HL2 = 2
13!IB2 = 10
13!AY8 = 40
13!BE14 = 50
13!BC15 = 1
13!BE15 = 1
14!H11 = 100
14!D23 = 1
14!D29 = 0.15
14!D30 = 0.11
14!D31 = 0.11
14!D32 = 0.11
14!D33 = 0.11
14!D34 = 0.13
14!D35 = 0.13
)";

// The building with `value` in `cell`.
CellsText buildingWith(const std::string& cell, const std::string& value) {
  return {std::regex_replace(kBuilding, std::regex("\n" + cell + " = [^\n]*"),
                             "\n" + cell + " = " + value)};
}

class OverflowingCellDrive : public ::testing::TestWithParam<std::string> {
 protected:
  DriveFolder folder;
};

// A case is named by its cell, as ctest lists it.
struct CellName {
  std::string operator()(const ::testing::TestParamInfo<std::string>& info) const {
    return std::regex_replace(info.param, std::regex("!"), "_");
  }
};

// The entities whose drawn numbers overflow are refused where they are drawn, as any failing
// statement is; the column command and the program's end write everything else.
TEST_P(OverflowingCellDrive, EveryDrawingIsWrittenWithoutTheEntitiesRefused) {
  const auto saved = folder.path() / "saved.dxf";
  const auto journal = folder.path() / "journal.jsonl";
  const DriveRun run = folder.driveOn(buildingWith(GetParam(), "1e308"),
                                      {"--journal", journal.string(), "--save-drawing",
                                       saved.string(), "menu:File/column", "menu:File/exit"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(linesWith(run.log, R"("event":"message")"), std::vector<std::string>{});
  EXPECT_EQ(linesWith(run.log, R"({"event":"show","window":"Form10"})").size(), 1u);

  const Entities entities = entitiesOf(journal);
  EXPECT_GT(entities.refused, 0);
  expectWrittenWhole({saved, folder.path() / "Drawing1.dxf"}, entities.made);
}

INSTANTIATE_TEST_SUITE_P(Cells, OverflowingCellDrive,
                         ::testing::Values("14!D29", "14!D35", "2!K8", "2!K10", "6!U1", "6!V2"),
                         CellName());

struct Overflow {
  std::string cell, value;
};

void PrintTo(const Overflow& o, std::ostream* out) {
  *out << o.cell << " = " << o.value;
}

class SkippedOverflowDrive : public ::testing::TestWithParam<Overflow> {
 protected:
  DriveFolder folder;
};

// Once a drawing skips failing statements, a calculation that overflows on a cell's value is
// one of them: what it would have drawn is left out, nothing is reported, the command ends
// as it ends.
TEST_P(SkippedOverflowDrive, NoMessageAndTheCommandGoesOn) {
  const DriveRun run =
      folder.driveOn(buildingWith(GetParam().cell, GetParam().value), {"menu:File/column"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(linesWith(run.log, R"("event":"message")"), std::vector<std::string>{});
  EXPECT_EQ(linesWith(run.log, R"("event":"failure")"), std::vector<std::string>{});
  EXPECT_EQ(linesWith(run.log, R"({"event":"show","window":"Form10"})").size(), 1u);
}

// The size of the detailed column's section and the tie size of its confinement zones.
INSTANTIATE_TEST_SUITE_P(Cells, SkippedOverflowDrive,
                         ::testing::Values(Overflow{"6!AC2", "1e308"}, Overflow{"6!AC2", "-1e308"},
                                           Overflow{"6!AD2", "1e308"}, Overflow{"6!AD2", "-1e308"},
                                           Overflow{"13!AS8", "-1e308"}));

}  // namespace
