// Times the column command's own work (the two column passes and the three drawings, the
// CAD journal off) on buildings generated from the sample with 100 to 800 columns, and the
// column grouping on a random table of 30,000 rows. Before timing, the grouping is checked
// against comparing every pair on random tables with and without error values. Prints the
// time against its budget and how the time grows with the number of columns.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/timings.h"
#include "bench/workbooks.h"
#include "drawings/drawings.h"
#include "examples/generated_building.h"
#include "links/links.h"
#include "platform/cad/cad.h"
#include "platform/sheet/sheet.h"
#include "tests/workbook/column_groups_oracle.h"
#include "workbook/plancolumn.h"

namespace {

constexpr long kGroupRows = 30'000;
constexpr double kColumnCommandBudgetMs = 60;
constexpr double kGroupBudgetMs = 1000;

void installBuilding(const std::string& cells) {
  platform::sheet::Application::reset();
  platform::sheet::Application::install(platform::sheet::Workbook::fromCells(cells));
  platform::cad::Application::reset();
  platform::cad::Application::install(
      links::cadRelease(), platform::cad::Document::fromTemplate(drawings::drawingTemplate()));
}

void columnCommand() {
  workbook::groupColumns();
  workbook::lastColumnEntry();
  drawings::drawColumnPlan();
  drawings::drawColumnSections();
  drawings::drawColumnDetails();
}

void BM_ColumnCommand(benchmark::State& state) {
  const std::string cells =
      generatedBuilding(bench::sampleBuildingCells(), static_cast<int>(state.range(0)));
  std::size_t entities = 0;
  for (auto _ : state) {
    state.PauseTiming();
    installBuilding(cells);
    state.ResumeTiming();
    columnCommand();
    state.PauseTiming();
    entities = platform::cad::Application::activeDrawing(links::cadRelease())->entities().size();
    state.ResumeTiming();
  }
  state.counters["entities"] = static_cast<double>(entities);
}
BENCHMARK(BM_ColumnCommand)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly();

void BM_GroupColumns(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    grouptest::installRandomTable(7, kGroupRows, 0);
    state.ResumeTiming();
    workbook::groupColumns();
  }
}
BENCHMARK(BM_GroupColumns)->Unit(benchmark::kMillisecond)->Iterations(3);

// Random tables of 1,000 rows, a third without error values: the pass leaves what comparing
// every pair leaves.
int differingTables() {
  constexpr long kRows = 1000;
  int differing = 0;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    const int errorEvery = seed % 3 == 0 ? 0 : 2000;
    grouptest::installRandomTable(seed, kRows, errorEvery);
    const auto expected = grouptest::outcomeOf(grouptest::groupAllPairs, kRows);
    grouptest::installRandomTable(seed, kRows, errorEvery);
    differing += grouptest::outcomeOf(workbook::groupColumns, kRows) != expected;
  }
  return differing;
}

void printRatios(const Timings& at) {
  const double command = at("BM_ColumnCommand/200");
  std::printf("\ncolumn command, 200 columns: %.1f ms, %.2f of the %.0f ms budget\n", command,
              command / kColumnCommandBudgetMs, kColumnCommandBudgetMs);
  for (const char* columns : {"200", "400", "800"}) {
    const double ratio =
        at(std::string("BM_ColumnCommand/") + columns) / at("BM_ColumnCommand/100");
    std::printf("  %s columns take %.2f times the time of 100 (columns x%d)\n", columns, ratio,
                std::stoi(columns) / 100);
  }
  const double group = at("BM_GroupColumns/");
  std::printf("column grouping, %ld rows: %.1f ms, %.3f of the %.0f ms budget\n", kGroupRows, group,
              group / kGroupBudgetMs, kGroupBudgetMs);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const int differing = differingTables();
  std::printf("column grouping against comparing every pair: %s on 12 random tables\n",
              differing == 0 ? "identical" : "DIFFERENT");
  Timings timings;
  benchmark::RunSpecifiedBenchmarks(&timings);
  printRatios(timings);
  benchmark::Shutdown();
  return differing == 0 ? 0 : 1;
}
