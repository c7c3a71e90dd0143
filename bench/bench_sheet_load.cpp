// Loads workbooks of 100,000 and 1,000,000 cells against only inflating their parts with
// libzip, on the processor time of the whole process (a large part is inflated on a second
// core) beside the time on the clock: the larger one also without its dimension element, and
// in a process of its own without huge pages. Measures the peak memory of loading the larger
// one in a process of its own. bench/sheet_load_vs_openpyxl.py times openpyxl on the same
// files in the same run.
//
// bench_sheet_load [benchmark options]      the benchmarks and their ratios
// bench_sheet_load --without-huge-pages     the larger workbook's, in a process without them
// bench_sheet_load --peak-memory FILE       loads FILE and prints the peak resident KiB
#include <benchmark/benchmark.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/timings.h"
#include "bench/workbooks.h"
#include "platform/sheet/sheet.h"

namespace {

using bench::workbook;
using bench::workbookWithoutDimension;
using platform::sheet::Workbook;

constexpr double kLoadPerInflateLimit = 3;
constexpr double kPeakLimitMiB = 150;
constexpr int kRepetitions = 25;

// Many short repetitions, shuffled: the loads and the inflating then meet alike the moments
// of a shared machine, whose speed changes over seconds.
void repeatedFinely(benchmark::internal::Benchmark* benchmark) {
  benchmark->MinTime(0.1)->Repetitions(kRepetitions);
}

// Every part of the file inflated, and nothing else done with it.
std::size_t inflateParts(const std::filesystem::path& file) {
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
  if (!archive) std::abort();
  std::size_t total = 0;
  std::vector<char> buffer(1 << 16);
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_file_t* part = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    for (zip_int64_t got; (got = zip_fread(part, buffer.data(), buffer.size())) > 0;) {
      total += static_cast<std::size_t>(got);
    }
    zip_fclose(part);
  }
  zip_discard(archive);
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

bool peakWithinLimit() {
  const double peakMiB =
      static_cast<double>(bench::peakKibOf("--peak-memory '" + workbook(1000000).string() + "'")) /
      1024;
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
  within = peakWithinLimit() && within;
  std::printf("\n");
  within = withoutHugePagesWithinLimit() && within;
  return within ? 0 : 1;
}
