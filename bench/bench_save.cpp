// Times saving workbooks after a change (every changed sheet part rewritten, the file read
// back and checked, flushed and renamed) against libzip deflating and writing the same parts
// in the same run, on the processor time of the whole process, and prints the ratios:
// - 22 worksheets of 9,080 cells with one cell changed on each worksheet (at most 2);
// - one worksheet of 1,000,000 cells with one cell changed (at most 3), whose peak memory
//   in a process of its own, loading and saving, stays within 3 times the sheet's XML.
//
// bench_save [benchmark options]      the benchmarks and their ratios
// bench_save --peak-memory-saving     loads the larger workbook, changes a cell, saves it and
//                                     prints the peak resident KiB
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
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
constexpr double kSheetsLimit = 2, kMillionLimit = 3, kPeakPerXmlLimit = 3;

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
BENCHMARK(BM_SaveOneCellChangedPerSheet)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(2);

void BM_DeflateAndWriteTheSameParts(benchmark::State& state) {
  deflateAndWrite(state, savedSheets(), sheetsWorkbook());
}
BENCHMARK(BM_DeflateAndWriteTheSameParts)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(2);

void BM_SaveOneCellOfAMillionChanged(benchmark::State& state) {
  saveChanged(state, bench::workbook(kMillion), 1, savedMillion());
}
BENCHMARK(BM_SaveOneCellOfAMillionChanged)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(2);

void BM_DeflateAndWriteTheMillionCells(benchmark::State& state) {
  deflateAndWrite(state, savedMillion(), bench::workbook(kMillion));
}
BENCHMARK(BM_DeflateAndWriteTheMillionCells)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(2);

const char* verdict(bool met) {
  return met ? "met" : "NOT met";
}

bool saveWithinLimit(const Timings& timings, const std::string& save, const std::string& peer,
                     const char* what, double limit) {
  const Timings::Times saving = timings.times(save + "/"), writing = timings.times(peer + "/");
  if (saving.processor <= 0 || writing.processor <= 0) return true;  // not run
  const double ratio = saving.processor / writing.processor;
  std::printf(
      "save / deflate and write, %s: %.2f in processor time (at most %.0f: %s), %.2f "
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

bool peakWithinLimit() {
  const double peak = static_cast<double>(bench::peakKibOf("--peak-memory-saving")) / 1024;
  const double xml = sheetXmlMiB();
  const bool within = peak > 0 && peak <= kPeakPerXmlLimit * xml;
  std::printf(
      "peak memory loading and saving 1000000 cells: %.1f MiB, %.2f times the sheet's "
      "%.1f MiB of XML (at most %.0f: %s)\n",
      peak, peak / xml, xml, kPeakPerXmlLimit, verdict(within));
  return within;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--peak-memory-saving") {
    auto book = Workbook::load(bench::workbook(kMillion));
    book->worksheet(1).setCell(15, 7, CellValue::number(-1));
    book->saveAs(saveFolder() / "peak.xlsx");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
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
                                "BM_DeflateAndWriteTheSameParts", "22 sheets", kSheetsLimit);
  within = saveWithinLimit(timings, "BM_SaveOneCellOfAMillionChanged",
                           "BM_DeflateAndWriteTheMillionCells", "1000000 cells", kMillionLimit) &&
           within;
  within = peakWithinLimit() && within;
  return within ? 0 : 1;
}
