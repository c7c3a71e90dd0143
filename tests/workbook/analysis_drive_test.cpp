#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/sheet/sheet.h"
#include "tests/support/drive_runner.h"
#include "tests/workbook/pass_fixture.h"

// The analysis commands of the main window run the passes through their road.
namespace passtest {
namespace {

using platform::sheet::Workbook;

const std::string kComplete =
    R"({"event":"message","title":"analyze","text":"Complete","buttons":"OK","answer":"OK"})";

class AnalysisDrive : public ::testing::Test {
 protected:
  // Runs `actions` on `workbook` and reads back the workbook as the run left it.
  std::unique_ptr<Workbook> drive(const std::filesystem::path& workbook,
                                  const std::vector<std::string>& actions) {
    std::vector<std::string> arguments = {"--save-workbook", "out.xlsx"};
    arguments.insert(arguments.end(), actions.begin(), actions.end());
    run = folder.driveOn(workbook, arguments);
    EXPECT_EQ(run.status, 0) << run.errors;
    return folder.savedWorkbook("out.xlsx");
  }

  DriveFolder folder;
  DriveRun run;
};

struct Expected {
  int sheet;
  const char* cell;
  CellValue value;
};

TEST_F(AnalysisDrive, AllAnalyzeReshapesTheSampleBuilding) {
  auto book = drive(kSampleBuilding, {"menu:analyze/all analyze"});
  EXPECT_EQ(linesWith(run.log, "\"failure\""), std::vector<std::string>{});
  EXPECT_EQ(linesWith(run.log, "Complete"), std::vector<std::string>{kComplete});
  const Expected expected[] = {
      // C1 to C3 grouped under C3, C4 with C5.
      {13, "R2", text("C3")},
      {13, "R4", text("C3")},
      {13, "S3", num(3)},
      {13, "R5", text("C5")},
      {13, "S5", num(5)},
      {13, "R6", text("C5")},
      {13, "R7", CellValue()},
      {2, "X1", text("G4")},
      // The beams with a name, packed; B2's triples exchanged.
      {15, "AW1", text("beam")},
      {15, "AW3", text("B2")},
      {15, "AW4", text("B3")},
      {15, "AX5", CellValue()},
      {15, "AY3", num(2)},
      {15, "BC3", num(4)},
      {15, "AY2", num(3)},
      {15, "BC2", num(4)},
      {15, "BK3", num(12)},
      // Turned blocks.
      {16, "J1", text("B2")},
      {16, "I3", num(30)},
      {16, "J10", text("end")},
      {16, "H57", text("A3")},
      {16, "T56", num(2)},
      // Lookups: the later of two rows, a guard that stops, a guard that lets through.
      {16, "AE56", text("3T18")},
      {16, "AW56", text("4T16")},
      {16, "FS56", CellValue()},
      {16, "AE58", text("4T16")},
      {16, "DH58", text("3T18")},
      // The reference-plan list is not part of the analysis.
      {21, "GO2", CellValue()},
  };
  for (const Expected& e : expected) {
    EXPECT_EQ(book->worksheet(e.sheet).range(e.cell).value(), e.value) << e.sheet << "!" << e.cell;
  }
}

TEST_F(AnalysisDrive, AFailingPassEndsTheAnalysisWithoutComplete) {
  const auto workbook = folder.write("workbook.cells", R"(13!AP15 = "v9"
15!AH1 = "beam"
16!I28 = "kept"
16!BC44 = "many"
)");
  auto book = drive(workbook, {"menu:analyze/all analyze"});
  const std::vector<std::string> failures = linesWith(run.log, "\"failure\"");
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find(R"(Worksheet 16, cell BC44: the text \"many\" is not a number)"),
            std::string::npos)
      << failures[0];
  EXPECT_EQ(linesWith(run.log, "Complete"), std::vector<std::string>{});
  // The passes before the failing one have done their work.
  EXPECT_EQ(book->worksheet(15).range("AW1").value(), text("beam"));
  EXPECT_EQ(book->worksheet(16).range("H55").value(), text("kept"));
}

TEST_F(AnalysisDrive, AMarkerThatCannotBeTestedEndsTheColumnAnalysisNamingItsCell) {
  const auto workbook = folder.write("workbook.cells", "13!AP15 = #N/A\n");
  drive(workbook, {"menu:analyze/column analyze"});
  const std::vector<std::string> failures = linesWith(run.log, "\"failure\"");
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("Worksheet 13, cell AP15: "), std::string::npos) << failures[0];
}

TEST_F(AnalysisDrive, BeamNextAnalyzeTurnsThenLooksUp) {
  auto book = drive(kSampleBuilding, {"menu:analyze/beam next analyze"});
  EXPECT_EQ(linesWith(run.log, "Complete"), std::vector<std::string>{kComplete});
  EXPECT_EQ(book->worksheet(16).range("H55").value(), text("A1"));
  EXPECT_EQ(book->worksheet(16).range("AE56").value(), text("3T18"));
  EXPECT_EQ(book->worksheet(15).range("AW1").value(), CellValue()) << "no beam filter";
  EXPECT_EQ(book->worksheet(13).range("R2").value(), CellValue()) << "no column grouping";
}

}  // namespace
}  // namespace passtest
