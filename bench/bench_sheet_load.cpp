// Loads workbooks of 100,000 and 1,000,000 cells against only inflating their parts with
// libzip, and measures the peak memory of loading the larger one in a process of its own.
// bench/sheet_load_vs_openpyxl.py times openpyxl on the same files in the same run.
//
// bench_sheet_load [benchmark options]      the benchmarks and their ratios
// bench_sheet_load --peak-memory FILE       loads FILE and prints the peak resident KiB
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/timings.h"
#include "platform/sheet/sheet.h"

namespace {

using platform::CellValue;
using platform::sheet::Workbook;

constexpr long kColumns = 20;
constexpr double kLoadPerInflateLimit = 3;
constexpr double kPeakLimitMiB = 150;
constexpr int kRepetitions = 9;

std::filesystem::path benchFolder() {
  const char* chosen = std::getenv("ZENDAVO_BENCH_DIR");
  return chosen ? chosen : std::filesystem::path(ZENDAVO_BINARY_DIR) / "bench";
}

std::filesystem::path workbookOf(long cells) {
  return benchFolder() / ("sheet-load-" + std::to_string(cells) + ".xlsx");
}

// One worksheet of `cells` cells, 20 to a row: seven in ten numbers, the others texts
// from a small vocabulary, as in a design workbook's tables. Made once per build folder.
const std::filesystem::path& workbook(long cells) {
  static std::map<long, std::filesystem::path> made;
  auto& file = made[cells];
  if (!file.empty()) return file;
  file = workbookOf(cells);
  if (std::filesystem::exists(file)) return file;
  auto book = Workbook::blank(1);
  auto& sheet = book->worksheet(1);
  for (long i = 0; i < cells; ++i) {
    sheet.setCell(i / kColumns + 1, i % kColumns + 1,
                  i % 10 < 7 ? CellValue::number(static_cast<double>(i) * 0.25)
                             : CellValue::text("Column C" + std::to_string(i % 500)));
  }
  std::filesystem::create_directories(file.parent_path());
  book->saveAs(file);
  return file;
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

void BM_LoadWorkbook(benchmark::State& state) {
  const auto& file = workbook(state.range(0));
  for (auto _ : state) {
    auto book = Workbook::load(file);
    benchmark::DoNotOptimize(book.get());
  }
}
BENCHMARK(BM_LoadWorkbook)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(kRepetitions);

void BM_InflateParts(benchmark::State& state) {
  const auto& file = workbook(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(inflateParts(file));
}
BENCHMARK(BM_InflateParts)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(kRepetitions);

long peakKibOfLoading(const std::filesystem::path& file) {
  const std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() +
                              "' --peak-memory '" + file.string() + "'";
  FILE* child = popen(command.c_str(), "r");
  long kib = -1;
  if (child && std::fscanf(child, "%ld", &kib) != 1) kib = -1;
  if (child) pclose(child);
  return kib;
}

const char* verdict(bool met) {
  return met ? "met" : "NOT met";
}

int printRatios(const Timings& timings) {
  bool within = true;
  for (long cells : {100000L, 1000000L}) {
    const std::string n = std::to_string(cells);
    const double load = timings("BM_LoadWorkbook/" + n);
    const double inflate = timings("BM_InflateParts/" + n);
    if (load <= 0 || inflate <= 0) continue;
    const double ratio = load / inflate;
    within = within && ratio <= kLoadPerInflateLimit;
    std::printf("load / inflate, %ld cells: %.2f (at most %.0f: %s)\n", cells, ratio,
                kLoadPerInflateLimit, verdict(ratio <= kLoadPerInflateLimit));
  }
  const double peakMiB = static_cast<double>(peakKibOfLoading(workbook(1000000))) / 1024;
  const bool peakWithin = peakMiB > 0 && peakMiB < kPeakLimitMiB;
  within = within && peakWithin;
  std::printf("peak memory loading 1000000 cells: %.1f MiB (under %.0f: %s)\n", peakMiB,
              kPeakLimitMiB, verdict(peakWithin));
  return within ? 0 : 1;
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
  // The repetitions of the load and of the inflating run in a shuffled order, so that a
  // busy machine weighs on both alike.
  std::vector<char*> arguments(argv, argv + argc);
  char interleaving[] = "--benchmark_enable_random_interleaving=true";
  arguments.insert(arguments.begin() + 1, interleaving);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
  workbook(100000);
  workbook(1000000);
  Timings timings(Timings::Clock::Real);
  benchmark::RunSpecifiedBenchmarks(&timings);
  benchmark::Shutdown();
  return printRatios(timings);
}
