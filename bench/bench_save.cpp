// Times saving a workbook of 22 worksheets and 200,000 cells with one cell changed on each
// worksheet (every sheet part rewritten, the file read back and checked, flushed and
// renamed), against libzip deflating and writing the same parts in the same run, and
// prints the ratio of the two; it should stay at 2 or below.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/timings.h"
#include "platform/sheet/sheet.h"

namespace {

using platform::CellValue;
using platform::sheet::Workbook;

constexpr int kSheets = 22;
constexpr long kRows = 227, kColumns = 40;  // 9,080 cells a sheet

std::filesystem::path benchFolder() {
  const auto folder = std::filesystem::path(ZENDAVO_BINARY_DIR) / "bench" / "save";
  std::filesystem::create_directories(folder);
  return folder;
}

// Numbers in most columns and a few texts, as a design workbook's tables hold them.
const std::filesystem::path& savedWorkbook() {
  static const std::filesystem::path file = [] {
    const auto made = benchFolder() / "book.xlsx";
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

using Parts = std::vector<std::pair<std::string, std::string>>;

Parts partsOf(const std::filesystem::path& file) {
  Parts parts;
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
  for (zip_int64_t i = 0; archive && i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
    std::string contents(stat.size, '\0');
    zip_file_t* part = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    zip_fread(part, contents.data(), stat.size);
    zip_fclose(part);
    parts.emplace_back(stat.name, std::move(contents));
  }
  if (archive) zip_discard(archive);
  return parts;
}

void BM_SaveOneCellChangedPerSheet(benchmark::State& state) {
  auto book = Workbook::load(savedWorkbook());
  const auto target = benchFolder() / "saved.xlsx";
  double value = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int position = 1; position <= kSheets; ++position) {
      book->worksheet(position).setCell(15, 7, CellValue::number(++value));
    }
    state.ResumeTiming();
    book->saveAs(target);
  }
}
BENCHMARK(BM_SaveOneCellChangedPerSheet)->Unit(benchmark::kMillisecond)->MinTime(2);

// libzip alone: every part of the saved workbook deflated and written.
void BM_DeflateAndWriteTheSameParts(benchmark::State& state) {
  const auto saved = benchFolder() / "saved.xlsx";
  if (!std::filesystem::exists(saved)) std::filesystem::copy_file(savedWorkbook(), saved);
  const Parts parts = partsOf(saved);
  const auto target = benchFolder() / "peer.xlsx";
  for (auto _ : state) {
    int error = 0;
    zip_t* archive = zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& [name, contents] : parts) {
      zip_source_t* source = zip_source_buffer(archive, contents.data(), contents.size(), 0);
      const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_GUESS);
      zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
    }
    if (zip_close(archive) != 0) state.SkipWithError("libzip could not write the parts");
  }
}
BENCHMARK(BM_DeflateAndWriteTheSameParts)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Timings timings;
  benchmark::RunSpecifiedBenchmarks(&timings);
  const double peer = timings("BM_DeflateAndWriteTheSameParts/");
  if (peer > 0) {
    std::printf(
        "\nWorkbook save: %.2f times the time to deflate and write the same parts (at most 2)\n",
        timings("BM_SaveOneCellChangedPerSheet/") / peer);
  }
  benchmark::Shutdown();
  return 0;
}
