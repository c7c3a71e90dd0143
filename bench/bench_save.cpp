// Times saving workbooks after a change (every changed sheet part rewritten, the file read
// back and checked, flushed and renamed) against libzip deflating and writing the same parts,
// judged in interleaved pairs (see pairs.h):
// - 22 worksheets of 9,080 cells with one cell changed on each worksheet (at most 3);
// - one worksheet of 1,000,000 cells with one cell changed (at most 2.5), whose save, in a
//   process of its own, takes at most 3 times the sheet's XML in memory beyond what the
//   loaded workbook holds;
// - the recovery copy of the sample building's workbook after a setting changed, as the
//   program writes it while it idles, from the change to the copy in place (at most 50 ms,
//   judged on the median of as many turns).
//
// bench_save                  the saves and their limits
// bench_save --memory-saving  loads the larger workbook, changes a cell and saves it; prints
//                             the resident KiB before the save and its peak
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/memory.h"
#include "bench/pairs.h"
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

// Saves `source` as `target` after a change to one cell of each of its first `sheets`
// worksheets, against libzip deflating and writing every part of what it saved.
bool saveWithinLimit(const std::filesystem::path& source, int sheets,
                     const std::filesystem::path& target, const char* what, double limit) {
  auto book = Workbook::load(source);
  double value = 0;
  const auto save = [&] {
    for (int position = 1; position <= sheets; ++position) {
      book->worksheet(position).setCell(15, 7, CellValue::number(++value));
    }
    book->saveAs(target);
  };
  save();
  const bench::Parts parts = bench::partsOf(target);
  const auto peer = saveFolder() / "peer.xlsx";
  const auto deflateAndWrite = [&] {
    if (!bench::writeParts(peer, parts)) std::abort();
  };
  return bench::judged(std::string("save / deflate and write, ") + what,
                       bench::pairedRatio(save, deflateAndWrite), limit);
}

// The recovery copy of the sample building's workbook as the program writes it while it
// idles, a setting changed before each copy as the engineer saves a window's settings.
bool recoveryCopyWithinLimit() {
  ::setenv("XDG_DATA_HOME", (saveFolder() / "data").c_str(), 1);
  auto book = Workbook::load(ZENDAVO_BINARY_DIR "/examples/zendavo.xlsm");
  double value = 0;
  const bench::Time copy = bench::medianTime([&] {
    book->worksheet(14).setCell(13, 4, CellValue::number(++value));
    book->keepRecoveryCopy();
    book->finishRecoveryCopy();
  });
  book->dropRecoveryCopy();
  return bench::judged("recovery copy of the sample workbook", copy, kRecoveryCopyLimitMs);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--memory-saving") {
    auto book = Workbook::load(bench::workbook(kMillion));
    book->worksheet(1).setCell(15, 7, CellValue::number(-1));
    bench::printMemoryOf([&] { book->saveAs(saveFolder() / "peak.xlsx"); });
    return 0;
  }
  if (argc != 1) {
    std::fprintf(stderr, "usage: bench_save [--memory-saving]\n");
    return 2;
  }
  bool within = saveWithinLimit(sheetsWorkbook(), kSheets, saveFolder() / "saved.xlsx", "22 sheets",
                                kSaveLimit);
  within = saveWithinLimit(bench::workbook(kMillion), 1, saveFolder() / "saved-million.xlsx",
                           "1000000 cells", kMillionSaveLimit) &&
           within;
  within = recoveryCopyWithinLimit() && within;
  within = bench::memoryPerXmlJudged("memory saving 1000000 cells", "--memory-saving", kMillion,
                                     kMemoryPerXmlLimit) &&
           within;
  return within ? 0 : 1;
}
