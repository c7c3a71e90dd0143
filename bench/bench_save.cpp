// Times saving workbooks after a change (every changed sheet part rewritten, the file read
// back and checked, flushed and renamed) against libzip deflating and writing the same parts
// in the same run, on the processor time of the whole process, and prints the ratios:
// - 22 worksheets of 9,080 cells with one cell changed on each worksheet (at most 3);
// - one worksheet of 1,000,000 cells with one cell changed (at most 2.5), whose save, in a
//   process of its own, takes at most 3 times the sheet's XML in memory beyond what the
//   loaded workbook holds;
// - the recovery copy of the sample building's workbook after a setting changed, as the
//   program writes it while it idles (at most 50 ms on the clock, which the engineer waits).
//
// bench_save [benchmark options]      the benchmarks and their ratios
// bench_save --memory-saving          loads the larger workbook, changes a cell and saves it;
//                                     prints the resident KiB before the save and its peak
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/timings.h"
#include "bench/workbooks.h"
#include "platform/sheet/sheet.h"

namespace {

using platform::CellValue;
using platform::sheet::Workbook;

constexpr int kSheets = 22;
constexpr long kRows = 227, kColumns = 40;  // 9,080 cells a sheet
constexpr long kMillion = 1000000;
constexpr double kSaveLimit = 3, kMillionSaveLimit = 2.5, kMemoryPerXmlLimit = 3;
constexpr double kRecoveryCopyLimitMs = 50;

std::filesystem::path saveFolder() {
  const auto folder = bench::benchFolder() / "save";
  std::filesystem::create_directories(folder);
  return folder;
}

// Numbers in most columns and a few texts, as a design workbook's tables hold them.
const std::filesystem::path& sheetsWorkbook() {
  static const std::filesystem::path file = [] {
    const auto made = saveFolder() / "book.xlsx";
    std::filesystem::remove(made);
    auto book = Workbook::blank(kSheets);
    for (int position = 1; position <= kSheets; ++position) {
      for (long row = 1; row <= kRows; ++row) {
        for (long column = 1; column <= kColumns; ++column) {
          const double n = static_cast<double>(row * column + position);
          book->worksheet(position).setCell(
              row, column,
              column % 8 ? CellValue::number(n / 4) : CellValue::text("B" + std::to_string(row)));
        }
      }
    }
    book->saveAs(made);
    return made;
  }();
  return file;
}

// Saves `source` as `target` over and over, changing one cell of each of its first
// `sheets` worksheets before each save.
void saveChanged(benchmark::State& state, const std::filesystem::path& source, int sheets,
                 const std::filesystem::path& target) {
  auto book = Workbook::load(source);
  double value = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int position = 1; position <= sheets; ++position) {
      book->worksheet(position).setCell(15, 7, CellValue::number(++value));
    }
    state.ResumeTiming();
    book->saveAs(target);
  }
}

// libzip alone: every part of what `save` saved deflated and written.
void deflateAndWrite(benchmark::State& state, const std::filesystem::path& saved,
                     const std::filesystem::path& source) {
  if (!std::filesystem::exists(saved)) std::filesystem::copy_file(source, saved);
  const bench::Parts parts = bench::partsOf(saved);
  const auto target = saveFolder() / "peer.xlsx";
  for (auto _ : state) {
    if (!bench::writeParts(target, parts)) state.SkipWithError("libzip could not write the parts");
  }
}

std::filesystem::path savedSheets() {
  return saveFolder() / "saved.xlsx";
}

std::filesystem::path savedMillion() {
  return saveFolder() / "saved-million.xlsx";
}

void BM_SaveOneCellChangedPerSheet(benchmark::State& state) {
  saveChanged(state, sheetsWorkbook(), kSheets, savedSheets());
}
BENCHMARK(BM_SaveOneCellChangedPerSheet)->Apply(onTheWholeProcess)->MinTime(2);

void BM_DeflateAndWriteTheSameParts(benchmark::State& state) {
  deflateAndWrite(state, savedSheets(), sheetsWorkbook());
}
BENCHMARK(BM_DeflateAndWriteTheSameParts)->Apply(onTheWholeProcess)->MinTime(2);

void BM_SaveOneCellOfAMillionChanged(benchmark::State& state) {
  saveChanged(state, bench::workbook(kMillion), 1, savedMillion());
}
BENCHMARK(BM_SaveOneCellOfAMillionChanged)->Apply(onTheWholeProcess)->MinTime(2);

void BM_DeflateAndWriteTheMillionCells(benchmark::State& state) {
  deflateAndWrite(state, savedMillion(), bench::workbook(kMillion));
}
BENCHMARK(BM_DeflateAndWriteTheMillionCells)->Apply(onTheWholeProcess)->MinTime(2);

// A setting changed before each copy, as the engineer saves a window's settings.
void BM_RecoveryCopyOfTheSample(benchmark::State& state) {
  ::setenv("XDG_DATA_HOME", (saveFolder() / "data").c_str(), 1);
  auto book = Workbook::load(ZENDAVO_BINARY_DIR "/examples/zendavo.xlsm");
  double value = 0;
  for (auto _ : state) {
    state.PauseTiming();
    book->worksheet(14).setCell(13, 4, CellValue::number(++value));
    state.ResumeTiming();
    book->keepRecoveryCopy();
  }
  book->dropRecoveryCopy();
}
BENCHMARK(BM_RecoveryCopyOfTheSample)->Apply(onTheWholeProcess)->MinTime(2);

bool recoveryCopyWithinLimit(const Timings& timings) {
  const Timings::Times copy = timings.times("BM_RecoveryCopyOfTheSample/");
  if (copy.wall <= 0) return true;  // not run
  const bool within = copy.wall < kRecoveryCopyLimitMs;
  std::printf(
      "recovery copy of the sample workbook: %.1f ms on the clock (under %.0f: %s), %.1f ms "
      "of processor time\n",
      copy.wall, kRecoveryCopyLimitMs, verdict(within), copy.processor);
  return within;
}

bool saveWithinLimit(const Timings& timings, const std::string& save, const std::string& peer,
                     const char* what, double limit) {
  const Timings::Times saving = timings.times(save + "/"), writing = timings.times(peer + "/");
  if (saving.processor <= 0 || writing.processor <= 0) return true;  // not run
  const double ratio = saving.processor / writing.processor;
  std::printf(
      "save / deflate and write, %s: %.2f in processor time (at most %.1f: %s), %.2f "
      "on the clock\n",
      what, ratio, limit, verdict(ratio <= limit), saving.wall / writing.wall);
  return ratio <= limit;
}

// The uncompressed size of the larger workbook's sheet.
double sheetXmlMiB() {
  for (const auto& [name, contents] : bench::partsOf(bench::workbook(kMillion))) {
    if (name == "xl/worksheets/sheet1.xml") return static_cast<double>(contents.size()) / (1 << 20);
  }
  return 0;
}

// A figure of this process's memory in KiB from /proc/self/status ("VmRSS", "VmHWM").
long statusKib(const std::string& name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(name + ":")) return std::stol(line.substr(name.size() + 1));
  }
  return -1;
}

bool memoryWithinLimit() {
  std::fflush(stdout);
  const std::string command =
      "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' --memory-saving";
  FILE* child = popen(command.c_str(), "r");
  long before = -1, peak = -1;
  if (child && std::fscanf(child, "%ld %ld", &before, &peak) != 2) peak = -1;
  if (child) pclose(child);
  const double xml = sheetXmlMiB();
  const double saving = static_cast<double>(peak - before) / 1024;
  const bool within = peak > 0 && saving <= kMemoryPerXmlLimit * xml;
  std::printf(
      "memory saving 1000000 cells: %.1f MiB beyond the loaded workbook's %.1f MiB, %.2f "
      "times the sheet's %.1f MiB of XML (at most %.0f: %s)\n",
      saving, static_cast<double>(before) / 1024, saving / xml, xml, kMemoryPerXmlLimit,
      verdict(within));
  return within;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--memory-saving") {
    auto book = Workbook::load(bench::workbook(kMillion));
    book->worksheet(1).setCell(15, 7, CellValue::number(-1));
    // The peak is counted afresh from here (see proc(5), clear_refs).
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = statusKib("VmRSS");
    book->saveAs(saveFolder() / "peak.xlsx");
    std::printf("%ld %ld\n", before, statusKib("VmHWM"));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::workbook(kMillion);
  Timings timings;
  benchmark::RunSpecifiedBenchmarks(&timings);
  benchmark::Shutdown();
  std::printf("\n");
  bool within = saveWithinLimit(timings, "BM_SaveOneCellChangedPerSheet",
                                "BM_DeflateAndWriteTheSameParts", "22 sheets", kSaveLimit);
  within =
      saveWithinLimit(timings, "BM_SaveOneCellOfAMillionChanged",
                      "BM_DeflateAndWriteTheMillionCells", "1000000 cells", kMillionSaveLimit) &&
      within;
  within = recoveryCopyWithinLimit(timings) && within;
  within = memoryWithinLimit() && within;
  return within ? 0 : 1;
}
