// Times writing a drawing over its own file (the check that no other program changed it,
// the backup, the rename) against writing it to a new file, for the column drawings of
// buildings generated from the sample with 200 and 1,600 columns (at most 1.2 times). Then,
// as whole processes of the test driver on those buildings' workbooks, the column command
// with its drawing saved over an existing file against the same run onto a new file (at most
// 1.2 times), and against the program's start-up alone on the workbook, beside the column
// command without a save (the aim is 1.2 times the start-up for 200 columns; printed, not
// judged: the command's own windows and drawings take most of that).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/interleaved.h"
#include "bench/timings.h"
#include "bench/workbooks.h"
#include "drawings/drawings.h"
#include "examples/generated_building.h"
#include "links/links.h"
#include "platform/cad/cad.h"
#include "platform/sheet/sheet.h"
#include "workbook/plancolumn.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double kReplaceLimit = 1.2;  // times writing the same drawing to a new file
constexpr double kStartUpAim = 1.2;    // times the program's start-up on the same workbook
constexpr int kRepetitions = 7;

fs::path replaceFolder() {
  const fs::path folder = bench::benchFolder() / "replace";
  fs::create_directories(folder);
  return folder;
}

// The column drawings of the building of `columns` columns, drawn anew.
platform::cad::Document& columnDrawings(int columns) {
  platform::sheet::Application::reset();
  platform::sheet::Application::install(platform::sheet::Workbook::fromCells(
      generatedBuilding(bench::sampleBuildingCells(), columns)));
  platform::cad::Application::reset();
  platform::cad::Application::install(
      links::cadRelease(), platform::cad::Document::fromTemplate(drawings::drawingTemplate()));
  workbook::groupColumns();
  workbook::lastColumnEntry();
  drawings::drawColumnPlan();
  drawings::drawColumnSections();
  drawings::drawColumnDetails();
  return *platform::cad::Application::activeDrawing(links::cadRelease());
}

// File > Save of a drawing that has a file: over that file, keeping the previous one.
void BM_SaveOverItsFile(benchmark::State& state) {
  const int columns = static_cast<int>(state.range(0));
  platform::cad::Document& drawing = columnDrawings(columns);
  drawing.saveAs(replaceFolder() / ("own-" + std::to_string(columns) + ".dxf"));
  for (auto _ : state) drawing.save();
  state.counters["entities"] = static_cast<double>(drawing.entities().size());
}
BENCHMARK(BM_SaveOverItsFile)
    ->Arg(200)
    ->Arg(1600)
    ->Apply(onTheWholeProcess)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly();

// The same drawing saved as a new file: the name taken as the file is put in place.
void BM_SaveToANewFile(benchmark::State& state) {
  const int columns = static_cast<int>(state.range(0));
  platform::cad::Document& drawing = columnDrawings(columns);
  const fs::path file = replaceFolder() / ("new-" + std::to_string(columns) + ".dxf");
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(file);
    state.ResumeTiming();
    drawing.saveAsNew([&](int) { return file; });
  }
  state.counters["entities"] = static_cast<double>(drawing.entities().size());
}
BENCHMARK(BM_SaveToANewFile)
    ->Arg(200)
    ->Arg(1600)
    ->Apply(onTheWholeProcess)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly();

// The workbook of the building of `columns` columns, as the engineer keeps it.
fs::path buildingWorkbook(int columns) {
  const fs::path file = replaceFolder() / ("building-" + std::to_string(columns) + ".xlsm");
  if (!fs::exists(file))
    platform::sheet::Workbook::fromCells(generatedBuilding(bench::sampleBuildingCells(), columns))
        ->saveAs(file);
  return file;
}

// Runs the test driver to its end: the processor time it took, in milliseconds; its time on
// the clock goes to `state`.
double drive(benchmark::State& state, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {ZENDAVO_DRIVE, "--log", "/dev/null"});
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  int status = 0;
  rusage usage{};
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
      wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    state.SkipWithError("the driver failed");
    return 0;
  }
  state.SetIterationTime(
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Runs the driver once a repetition and counts its processor time as "processor".
template <class Arguments>
void driveEach(benchmark::State& state, Arguments arguments) {
  double processor = 0;
  for (auto _ : state) processor += drive(state, arguments());
  state.counters["processor"] = benchmark::Counter(processor, benchmark::Counter::kAvgIterations);
}

void BM_StartUp(benchmark::State& state) {
  const fs::path workbook = buildingWorkbook(static_cast<int>(state.range(0)));
  driveEach(state, [&] { return std::vector<std::string>{"--workbook", workbook.string()}; });
}

void BM_ColumnUnsaved(benchmark::State& state) {
  const fs::path workbook = buildingWorkbook(static_cast<int>(state.range(0)));
  driveEach(state, [&] {
    return std::vector<std::string>{"--workbook", workbook.string(), "menu:File/column"};
  });
}

void BM_ColumnSavedOverAFile(benchmark::State& state) {
  const int columns = static_cast<int>(state.range(0));
  const fs::path workbook = buildingWorkbook(columns);
  const fs::path file = replaceFolder() / ("exist-" + std::to_string(columns) + ".dxf");
  std::ofstream(file, std::ios::app).flush();
  driveEach(state, [&] {
    return std::vector<std::string>{"--workbook", workbook.string(), "--save-drawing",
                                    file.string(), "menu:File/column"};
  });
}

void BM_ColumnSavedToANewFile(benchmark::State& state) {
  const int columns = static_cast<int>(state.range(0));
  const fs::path workbook = buildingWorkbook(columns);
  const fs::path file = replaceFolder() / ("fresh-" + std::to_string(columns) + ".dxf");
  driveEach(state, [&] {
    fs::remove(file);
    return std::vector<std::string>{"--workbook", workbook.string(), "--save-drawing",
                                    file.string(), "menu:File/column"};
  });
}

void asWholeProcesses(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(200)
      ->Arg(1600)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(kRepetitions)
      ->ReportAggregatesOnly();
}
BENCHMARK(BM_StartUp)->Apply(asWholeProcesses);
BENCHMARK(BM_ColumnUnsaved)->Apply(asWholeProcesses);
BENCHMARK(BM_ColumnSavedOverAFile)->Apply(asWholeProcesses);
BENCHMARK(BM_ColumnSavedToANewFile)->Apply(asWholeProcesses);

// The timings, and for the whole processes the median of their own processor time.
class ProcessTimings : public Timings {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    Timings::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto processor = run.counters.find("processor");
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
          processor != run.counters.end())
        processors_[run.run_name.function_name + "/" + run.run_name.args] = processor->second;
    }
  }
  // A whole process's processor time.
  double processOf(const std::string& name) const {
    const auto found = processors_.find(name);
    return found == processors_.end() ? 0 : found->second;
  }

 private:
  std::map<std::string, double> processors_;
};

// Prints one ratio against its limit; whether it was met.
bool printRatio(const char* what, double time, double baseline, const char* against, double limit) {
  const double ratio = time / baseline;
  std::printf("%s: %.1f ms, %.2f times the %.1f ms %s (at most %.1f): %s\n", what, time, ratio,
              baseline, against, limit, verdict(ratio <= limit));
  return ratio <= limit;
}

}  // namespace

int main(int argc, char** argv) {
  initializeInterleaved(argc, argv);
  ProcessTimings timings;
  benchmark::RunSpecifiedBenchmarks(&timings);
  bool met = true;
  std::printf("\n");
  for (const char* columns : {"200", "1600"}) {
    const std::string over = std::string("BM_SaveOverItsFile/") + columns;
    const std::string fresh = std::string("BM_SaveToANewFile/") + columns;
    std::printf("%s columns, the clock: over its file %.1f ms, to a new file %.1f ms\n", columns,
                timings.times(over).wall, timings.times(fresh).wall);
    met = printRatio("  drawing saved over its file, processor", timings(over), timings(fresh),
                     "to save it to a new file", kReplaceLimit) &&
          met;
  }
  for (const char* columns : {"200", "1600"}) {
    const auto named = [&](const char* benchmark) { return std::string(benchmark) + columns; };
    const std::string over = named("BM_ColumnSavedOverAFile/"), start = named("BM_StartUp/");
    std::printf(
        "%s columns, whole processes, processor (clock): start-up %.0f ms (%.0f), "
        "column command unsaved %.0f ms (%.0f), saved over a file %.0f ms (%.0f), onto "
        "a new file %.0f ms (%.0f)\n",
        columns, timings.processOf(start), timings.times(start).wall,
        timings.processOf(named("BM_ColumnUnsaved/")),
        timings.times(named("BM_ColumnUnsaved/")).wall, timings.processOf(over),
        timings.times(over).wall, timings.processOf(named("BM_ColumnSavedToANewFile/")),
        timings.times(named("BM_ColumnSavedToANewFile/")).wall);
    met = printRatio("  column command saved over a file", timings.processOf(over),
                     timings.processOf(named("BM_ColumnSavedToANewFile/")), "onto a new file",
                     kReplaceLimit) &&
          met;
    std::printf(
        "  column command saved over a file: %.2f times the start-up (aim %.1f for 200 "
        "columns), the command unsaved %.2f times\n",
        timings.processOf(over) / timings.processOf(start), kStartUpAim,
        timings.processOf(named("BM_ColumnUnsaved/")) / timings.processOf(start));
  }
  benchmark::Shutdown();
  return met ? 0 : 1;
}
