// Times the workbook passes on a full-size design workbook: `ColumnTable` of N rows over
// ten storeys, the beam blocks at their full sizes, N beams matched against 2N lookup
// rows and N reference levels; N = 500, 1,000 and 2,000 shows how the time grows.
#include <benchmark/benchmark.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/sheet/sheet.h"
#include "workbook/plancolumn.h"

namespace {

using platform::CellValue;
using platform::sheet::Workbook;
using platform::sheet::Worksheet;

CellValue num(double value) {
  return CellValue::number(value);
}
CellValue text(const std::string& value) {
  return CellValue::text(value);
}

// Columns by number: B = 2, AH = 34, ...
constexpr long kA = 1, kB = 2, kAj = 36, kX = 24;

// Rows come in groups of four alike, so that most comparisons run every column.
void fillColumnTable(Worksheet& sheet, long rows) {
  sheet.range("AP15").setValue(text("v9"));
  sheet.range("S1").setValue(num(static_cast<double>(rows)));
  sheet.range("Q1").setValue(num(10));
  for (long row = 2; row <= rows + 1; ++row) {
    sheet.setCell(row, kA, text("C" + std::to_string(row)));
    sheet.setCell(row, kAj, num(static_cast<double>(row)));
    for (long storey = 0; storey < 10; ++storey) {
      sheet.setCell(row, kB + storey, num(static_cast<double>(row / 4 + storey)));
    }
  }
}

void fillColumnPlan(Worksheet& sheet, long rows) {
  sheet.range("R1").setValue(num(static_cast<double>(rows)));
  for (long row = 2; row <= rows; row += 2) sheet.setCell(row, kX, num(static_cast<double>(row)));
}

void fillBlock(Worksheet& sheet, long top, long left, long bottom, long right, long skipEvery) {
  for (long row = top; row <= bottom; ++row) {
    if (skipEvery && row % skipEvery == 0) continue;
    for (long column = left; column <= right; ++column) {
      sheet.setCell(row, column, num(static_cast<double>(row * 100 + column)));
    }
  }
}

// AH1:AP3000 with every third row blank in AH, BJ, the FA2:FG5510 block, EA2:EJ510,
// exchange marks on every fifth row.
void fillBeamResults(Worksheet& sheet) {
  sheet.range("AG1").setValue(num(0));
  sheet.range("BG1").setValue(num(5));
  sheet.range("AV1").setValue(num(2999));
  fillBlock(sheet, 1, 34, 3000, 42, 3);
  fillBlock(sheet, 1, 62, 3000, 62, 0);
  fillBlock(sheet, 2, 157, 5510, 163, 0);
  fillBlock(sheet, 2, 131, 510, 140, 0);
  for (long row = 2; row <= 3000; row += 5) sheet.setCell(row, 61, num(50));
}

// The nine lookup blocks of a beam row: guard, first key, second key (column numbers).
constexpr std::array<std::array<long, 3>, 9> kBlocks = {{{22, 24, 25},
                                                         {22, 27, 28},
                                                         {85, 90, 91},
                                                         {148, 153, 154},
                                                         {211, 216, 217},
                                                         {274, 279, 280},
                                                         {337, 342, 343},
                                                         {400, 405, 406},
                                                         {463, 468, 469}}};

// I28:ADG40 for the transpose; `beams` beam rows with every guard filled, looked up in
// 2 x `beams` rows of BC/BD/BE.
void fillBeamDrawing(Worksheet& sheet, long beams) {
  fillBlock(sheet, 28, 9, 40, 787, 0);
  const long lookupRows = 2 * beams;
  sheet.range("H1").setValue(num(static_cast<double>(beams)));
  sheet.range("BC44").setValue(num(static_cast<double>(lookupRows)));
  for (long k = 0; k < lookupRows; ++k) {
    sheet.setCell(46 + k, 55, num(static_cast<double>(k % beams)));
    sheet.setCell(46 + k, 56, num(static_cast<double>(k % 9)));
    sheet.setCell(46 + k, 57, num(static_cast<double>(k)));
  }
  for (long beam = 0; beam < beams; ++beam) {
    const long row = 56 + 2 * beam;
    for (long b = 0; b < 9; ++b) {
      sheet.setCell(row, kBlocks[b][0], text("B" + std::to_string(beam)));
      sheet.setCell(row, kBlocks[b][1], num(static_cast<double>(beam)));
      sheet.setCell(row, kBlocks[b][2], num(static_cast<double>(b)));
    }
  }
}

void fillReferencePlan(Worksheet& sheet, long rows) {
  sheet.range("GP3").setValue(num(static_cast<double>(rows)));
  for (long row = 2; row <= rows + 1; ++row) {
    sheet.setCell(row, 196, num(row % 7 == 0 ? 888 : static_cast<double>(row / 3)));
  }
}

std::unique_ptr<Workbook> fullSizeWorkbook(long rows) {
  auto book = Workbook::fromCells("sheets 22");
  fillColumnTable(book->worksheet(13), rows);
  fillColumnPlan(book->worksheet(2), rows);
  fillBeamResults(book->worksheet(15));
  fillBeamDrawing(book->worksheet(16), rows);
  fillReferencePlan(book->worksheet(21), rows);
  return book;
}

// Each pass alone, and all six together, on a fresh workbook each turn.
void runPasses(benchmark::State& state, const std::function<void()>& passes) {
  for (auto _ : state) {
    state.PauseTiming();
    platform::sheet::Application::reset();
    platform::sheet::Application::install(fullSizeWorkbook(state.range(0)));
    state.ResumeTiming();
    passes();
  }
  platform::sheet::Application::reset();
}

void allPasses() {
  workbook::groupColumns();
  workbook::lastColumnEntry();
  workbook::beamFilter();
  workbook::beamTranspose();
  workbook::beamMatch();
  workbook::refPlanList();
}

// Three runs of three turns each; the median leaves out the first run's warming up.
void configure(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
  benchmark->Iterations(3)->Repetitions(3)->ReportAggregatesOnly();
}

BENCHMARK_CAPTURE(runPasses, allPasses, allPasses)->Apply(configure);
BENCHMARK_CAPTURE(runPasses, groupColumns, workbook::groupColumns)->Apply(configure);
BENCHMARK_CAPTURE(runPasses, lastColumnEntry, workbook::lastColumnEntry)->Apply(configure);
BENCHMARK_CAPTURE(runPasses, beamFilter, workbook::beamFilter)->Apply(configure);
BENCHMARK_CAPTURE(runPasses, beamTranspose, workbook::beamTranspose)->Apply(configure);
BENCHMARK_CAPTURE(runPasses, beamMatch, workbook::beamMatch)->Apply(configure);
BENCHMARK_CAPTURE(runPasses, refPlanList, workbook::refPlanList)->Apply(configure);

}  // namespace

BENCHMARK_MAIN();
