// Loads and saves a 22-sheet workbook of 200,000 filled cells. bench/sheet_vs_openpyxl.py
// times openpyxl loading the same file in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sheet/sheet.h"

namespace {

using platform::CellValue;
using platform::sheet::Workbook;

constexpr int kSheets = 22;
constexpr long kCellsPerSheet = 200000 / kSheets + 1;
constexpr long kColumns = 40;

std::filesystem::path workbookFile() {
  const char* chosen = std::getenv("ZENDAVO_BENCH_WORKBOOK");
  return chosen ? chosen : std::filesystem::path(ZENDAVO_BINARY_DIR) / "bench" / "sheet-bench.xlsx";
}

// Seven cells in ten hold numbers, the others texts from a small vocabulary, as in a
// design workbook's tables.
const std::filesystem::path& benchWorkbook() {
  static const std::filesystem::path file = [] {
    auto book = Workbook::blank(kSheets);
    for (int position = 1; position <= kSheets; ++position) {
      auto& sheet = book->worksheet(position);
      for (long i = 0; i < kCellsPerSheet; ++i) {
        const long row = i / kColumns + 1, column = i % kColumns + 1;
        sheet.setCell(row, column,
                      i % 10 < 7 ? CellValue::number(static_cast<double>(i) * 0.25 + position)
                                 : CellValue::text("C" + std::to_string(i % 500)));
      }
    }
    std::filesystem::remove(workbookFile());
    book->saveAs(workbookFile());
    return workbookFile();
  }();
  return file;
}

void BM_LoadWorkbook(benchmark::State& state) {
  const auto& file = benchWorkbook();
  for (auto _ : state) {
    auto book = Workbook::load(file);
    benchmark::DoNotOptimize(book.get());
  }
}
BENCHMARK(BM_LoadWorkbook)->Unit(benchmark::kMillisecond);

// Every sheet changed, so every sheet part is written anew.
void BM_SaveEverySheetChanged(benchmark::State& state) {
  auto book = Workbook::load(benchWorkbook());
  const auto target = std::filesystem::path(benchWorkbook()).replace_extension(".saved.xlsx");
  double value = 0;
  for (auto _ : state) {
    for (int position = 1; position <= kSheets; ++position) {
      book->worksheet(position).setCell(1, 1, CellValue::number(++value));
    }
    book->saveAs(target);
  }
}
BENCHMARK(BM_SaveEverySheetChanged)->Unit(benchmark::kMillisecond);

// One sheet changed: the other parts are copied as they are.
void BM_SaveOneSheetChanged(benchmark::State& state) {
  auto book = Workbook::load(benchWorkbook());
  const auto target = std::filesystem::path(benchWorkbook()).replace_extension(".saved.xlsx");
  double value = 0;
  for (auto _ : state) {
    book->worksheet(13).setCell(15, 42, CellValue::number(++value));
    book->saveAs(target);
  }
}
BENCHMARK(BM_SaveOneSheetChanged)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
