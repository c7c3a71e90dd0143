// Loads workbooks of 100,000 and 1,000,000 cells against only inflating their parts as the
// reader inflates them (the same inflater and checksum, streamed in the same pieces), on the
// processor time beside the time on the clock: the larger one also without its dimension
// element, and in a process of its own without huge pages. Loads a sheet whose rows run as
// wide as the worksheet against the same cells in rows of 20, in time and in memory.
// Measures the peak memory of loading the larger one in a process of its own.
// bench/sheet_load_vs_openpyxl.py times openpyxl on the same files in the same run.
//
// bench_sheet_load [benchmark options]      the benchmarks and their ratios
// bench_sheet_load --without-huge-pages     the larger workbook's, in a process without them
// bench_sheet_load --peak-memory FILE       loads FILE and prints the peak resident KiB
#include <benchmark/benchmark.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/timings.h"
#include "bench/workbooks.h"
#include "platform/sheet/archive.h"
#include "platform/sheet/sheet.h"
#include "tests/sheet/sheet_shapes.h"

namespace {

using bench::workbook;
using bench::workbookWithoutDimension;
using platform::sheet::Workbook;

constexpr double kLoadPerInflateLimit = 4;
constexpr double kWidePerNarrowLimit = 2;  // in time and in memory
constexpr double kPeakLimitMiB = 150;
constexpr int kRepetitions = 25;

// Many short repetitions, shuffled: the loads and the inflating then meet alike the moments
// of a shared machine, whose speed changes over seconds.
void repeatedFinely(benchmark::internal::Benchmark* benchmark) {
  benchmark->MinTime(0.1)->Repetitions(kRepetitions);
}

// Every part of the file inflated and checked as the reader does, into a window of the
// scanner's size, and nothing else done with it.
std::size_t inflateParts(const std::filesystem::path& file) {
  const platform::sheet::Archive archive(file);
  std::size_t total = 0;
  std::vector<char> window(std::size_t{1} << 18);
  for (const std::string& part : archive.parts()) {
    platform::sheet::PartStream stream(archive, part);
    while (const std::size_t got = stream.read(window.data(), window.size())) total += got;
  }
  return total;
}

// The loading is timed, not the freeing of the workbook after it.
void loadWorkbook(benchmark::State& state, const std::filesystem::path& file) {
  for (auto _ : state) {
    auto book = Workbook::load(file);
    benchmark::DoNotOptimize(book.get());
    state.PauseTiming();
    book.reset();
    state.ResumeTiming();
  }
}

void BM_LoadWorkbook(benchmark::State& state) {
  loadWorkbook(state, workbook(state.range(0)));
}
BENCHMARK(BM_LoadWorkbook)
    ->Arg(100000)
    ->Arg(1000000)
    ->Apply(onTheWholeProcess)
    ->Apply(repeatedFinely);

void BM_LoadWorkbookWithoutDimension(benchmark::State& state) {
  loadWorkbook(state, workbookWithoutDimension(state.range(0)));
}
BENCHMARK(BM_LoadWorkbookWithoutDimension)
    ->Arg(1000000)
    ->Apply(onTheWholeProcess)
    ->Apply(repeatedFinely);

void BM_InflateParts(benchmark::State& state) {
  const auto& file = workbook(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(inflateParts(file));
}
BENCHMARK(BM_InflateParts)
    ->Arg(100000)
    ->Arg(1000000)
    ->Apply(onTheWholeProcess)
    ->Apply(repeatedFinely);

// The wide-rows sheet (0) and the same cells in a narrow one (1).
const std::filesystem::path& shapeWorkbook(long narrow) {
  static const std::filesystem::path wide =
      bench::workbookOfSheet("sheet-load-wide-rows.xlsx", platform::sheet::shapes::wideRowsSheet());
  static const std::filesystem::path narrowed = bench::workbookOfSheet(
      "sheet-load-narrow-rows.xlsx", platform::sheet::shapes::narrowSheetOfWideRowsCells());
  return narrow ? narrowed : wide;
}

void BM_LoadShape(benchmark::State& state) {
  loadWorkbook(state, shapeWorkbook(state.range(0)));
}
BENCHMARK(BM_LoadShape)->Arg(0)->Arg(1)->Apply(onTheWholeProcess)->Apply(repeatedFinely);

// Prints a load's ratio to inflating the same cells; whether it is within the limit.
bool loadWithinLimit(const Timings& timings, const std::string& load, long cells, const char* how) {
  const std::string n = std::to_string(cells);
  const Timings::Times loading = timings.times(load + "/" + n);
  const Timings::Times inflating = timings.times("BM_InflateParts/" + n);
  if (loading.processor <= 0 || inflating.processor <= 0) return true;  // not run
  const double ratio = loading.processor / inflating.processor;
  std::printf(
      "load / inflate, %ld cells%s: %.2f in processor time (at most %.0f: %s), %.2f on "
      "the clock\n",
      cells, how, ratio, kLoadPerInflateLimit, verdict(ratio <= kLoadPerInflateLimit),
      loading.wall / inflating.wall);
  return ratio <= kLoadPerInflateLimit;
}

double peakMibOf(const std::filesystem::path& file) {
  return static_cast<double>(bench::peakKibOf("--peak-memory '" + file.string() + "'")) / 1024;
}

// Prints the wide-rows sheet's load against the narrow one's, in time and in memory.
bool wideWithinLimit(const Timings& timings) {
  if (timings("BM_LoadShape/0") <= 0 || timings("BM_LoadShape/1") <= 0) return true;  // not run
  const double time = timings("BM_LoadShape/0") / timings("BM_LoadShape/1");
  const double memory = peakMibOf(shapeWorkbook(0)) / peakMibOf(shapeWorkbook(1));
  const bool within = time <= kWidePerNarrowLimit && memory <= kWidePerNarrowLimit;
  std::printf(
      "wide rows / narrow rows, the same cells: %.2f in processor time, %.2f in peak "
      "memory (at most %.0f: %s)\n",
      time, memory, kWidePerNarrowLimit, verdict(within));
  return within;
}

bool peakWithinLimit() {
  const double peakMiB = peakMibOf(workbook(1000000));
  const bool within = peakMiB > 0 && peakMiB < kPeakLimitMiB;
  std::printf("peak memory loading 1000000 cells: %.1f MiB (under %.0f: %s)\n", peakMiB,
              kPeakLimitMiB, verdict(within));
  return within;
}

// Runs the benchmarks given by the arguments, each repetition of the loads and of the
// inflating in a shuffled order, so that a busy machine weighs on both alike.
Timings runBenchmarks(std::vector<char*> arguments) {
  char interleaving[] = "--benchmark_enable_random_interleaving=true";
  arguments.insert(arguments.begin() + 1, interleaving);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) std::exit(1);
  workbook(100000);
  workbook(1000000);
  workbookWithoutDimension(1000000);
  shapeWorkbook(0);
  shapeWorkbook(1);
  Timings timings;
  benchmark::RunSpecifiedBenchmarks(&timings);
  benchmark::Shutdown();
  return timings;
}

// The larger load and its inflating in this process, which gets no huge pages: both the
// filling of fresh memory and its handing back then cost a page fault every 4 KiB.
int withoutHugePages(char* program) {
  if (prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) {
    std::printf("huge pages cannot be turned off here\n");
    return 1;
  }
  char filter[] = "--benchmark_filter=^BM_(LoadWorkbook|InflateParts)/1000000/";
  const Timings timings = runBenchmarks({program, filter});
  return loadWithinLimit(timings, "BM_LoadWorkbook", 1000000, " without huge pages") ? 0 : 1;
}

bool withoutHugePagesWithinLimit() {
  std::fflush(stdout);
  const std::string command =
      "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' --without-huge-pages";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--peak-memory") {
    auto book = Workbook::load(argv[2]);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--without-huge-pages") return withoutHugePages(argv[0]);
  const Timings timings = runBenchmarks(std::vector<char*>(argv, argv + argc));
  bool within = true;
  for (long cells : {100000L, 1000000L}) {
    within = loadWithinLimit(timings, "BM_LoadWorkbook", cells, "") && within;
  }
  within = loadWithinLimit(timings, "BM_LoadWorkbookWithoutDimension", 1000000,
                           " without a dimension") &&
           within;
  within = wideWithinLimit(timings) && within;
  within = peakWithinLimit() && within;
  std::printf("\n");
  within = withoutHugePagesWithinLimit() && within;
  return within ? 0 : 1;
}
