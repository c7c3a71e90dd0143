// Loads workbooks against only inflating their parts as the reader inflates them (the same
// inflater and checksum, streamed in the same pieces), each in a process of its own, which
// starts from fresh memory as the program does, judged in interleaved pairs (see pairs.h): 100,000
// and 1,000,000 cells, the larger also without its dimension element and, in a process of its own,
// without huge pages (the aim is 4 times; the limits that the code does not meet yet guard where
// it stands, and those that hold with huge pages are judged only where the process gets them), and
// a sheet of 200,000 shared texts of its own each (at most 8 times). Refuses a part that 40 sheets
// name, once the reads of it reach the budget for inflating (at most 7 times inflating it once).
// Loads a sheet whose rows run as wide as the worksheet against the same cells in rows of 20, in
// time (aim 2 times, guarded) and in memory (at most 2 times). Measures the peak memory of loading,
// each in a process of its own: the 1,000,000 cells (under 150 MiB), the same cells in 1,000 sheets
// (at most 3 times the one sheet's peak), and the shared texts. bench/sheet_load_vs_openpyxl.py
// times openpyxl on the same files.
//
// bench_sheet_load                       the loads and their limits
// bench_sheet_load --without-huge-pages  the larger workbook's, in processes without them
// bench_sheet_load --peak-memory FILE    loads FILE and prints the peak resident KiB
// bench_sheet_load --time load FILE      loads FILE (or inflates its parts: --time inflate; or
//                                        loads one to be refused: --time refuse) and prints
//                                        the milliseconds on the clock and of the processor
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/pairs.h"
#include "bench/workbooks.h"
#include "platform/sheet/archive.h"
#include "platform/sheet/sheet.h"
#include "tests/sheet/sheet_shapes.h"
#include "tests/sheet/test_files.h"

namespace {

using bench::workbook;
using platform::sheet::Workbook;

constexpr long kMillion = 1000000;
constexpr long kSharedTexts = 200000;
constexpr int kRefusalPairs = 7;  // of loads that read a gigabyte
// The aim for every load is 4 times its inflating. Where the code does not reach it yet, the
// limit guards against regressions where the code stands, with a margin for noise (see
// bench/README.md).
constexpr double kLoadAim = 4;
const bench::Limit kLoadPerInflateLimit = kLoadAim;
const bench::Limit kMillionPerInflateLimit{6.5, kLoadAim};
const bench::Limit kWithoutHugePagesPerInflateLimit{15, kLoadAim};
constexpr double kSharedTextsPerInflateLimit = 8;
constexpr double kRefusalPerInflateLimit = 7;
const bench::Limit kWidePerNarrowLimit{5, 2};  // in time
constexpr double kWidePerNarrowMemoryLimit = 2;
constexpr double kPeakLimitMiB = 150;
constexpr double kManySheetsPerOneLimit = 3;  // in peak memory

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

// A workbook whose 40 sheets all name one part of 255 MiB, which the reader refuses once its
// reads of the part reach the budget for inflating.
const std::filesystem::path& onePartNamedByManySheets() {
  static const std::filesystem::path file = [] {
    const std::filesystem::path made = bench::benchFolder() / "sheet-load-one-part-40-sheets.xlsx";
    if (!std::filesystem::exists(made))
      platform::sheet::testing::writeZip(
          made, platform::sheet::testing::sheetsNamingOnePart(40, ""),
          {{"xl/worksheets/sheet1.xml", platform::sheet::testing::largeBlankPart()}});
    return made;
  }();
  return file;
}

// Why this process gets no transparent huge pages, which the reader asks for where a block
// is large; null where it gets them.
const char* whyNoHugePages() {
  if (prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) == 1) return "huge pages are off for this process";
  std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string line;
  std::getline(setting, line);
  if (line.find("[always]") != std::string::npos || line.find("[madvise]") != std::string::npos)
    return nullptr;
  return "this machine gives no transparent huge pages "
         "(/sys/kernel/mm/transparent_hugepage/enabled), and the limit holds with them";
}

// The time of loading `file` ("load"), of a load that is refused ("refuse") or of inflating its
// parts ("inflate"), in a process of its own.
bench::Times timed(const char* work, const std::filesystem::path& file) {
  return bench::timedInAProcessOfItsOwn(std::string("--time ") + work + " '" + file.string() + "'");
}

// Loading `file` against inflating its parts; a limit that holds with huge pages is judged
// only where the process gets them.
bool loadWithinLimit(const std::filesystem::path& file, const std::string& what,
                     const bench::Limit& limit, bool withHugePages) {
  const bench::Ratio ratio = bench::pairedRatio([&] { return timed("load", file); },
                                                [&] { return timed("inflate", file); });
  return bench::judged("load / inflate, " + what, ratio, limit,
                       withHugePages ? whyNoHugePages() : nullptr);
}

// The refusal of a part that too many sheets read, against inflating the file's parts once:
// the reads stop at the budget, about four times the part, not forty.
bool refusalWithinLimit() {
  const std::filesystem::path& file = onePartNamedByManySheets();
  const bench::Ratio ratio = bench::pairedRatio(
      [&] { return timed("refuse", file); }, [&] { return timed("inflate", file); }, kRefusalPairs);
  return bench::judged("refusal / inflate, a part of 255 MiB named by 40 sheets", ratio,
                       kRefusalPerInflateLimit);
}

// The wide-rows sheet and the same cells in a narrow one.
const std::filesystem::path& wideRows() {
  static const std::filesystem::path file =
      bench::workbookOfSheet("sheet-load-wide-rows.xlsx", platform::sheet::shapes::wideRowsSheet());
  return file;
}
const std::filesystem::path& narrowRows() {
  static const std::filesystem::path file = bench::workbookOfSheet(
      "sheet-load-narrow-rows.xlsx", platform::sheet::shapes::narrowSheetOfWideRowsCells());
  return file;
}

double peakMibOf(const std::filesystem::path& file) {
  return static_cast<double>(bench::peakKibOf("--peak-memory '" + file.string() + "'")) / 1024;
}

// The wide-rows sheet's load against the narrow one's, in time and in memory.
bool wideWithinLimit() {
  const bench::Ratio time = bench::pairedRatio([&] { return timed("load", wideRows()); },
                                               [&] { return timed("load", narrowRows()); });
  bool within = bench::judged("wide rows / narrow rows, the same cells", time, kWidePerNarrowLimit);
  const double memory = peakMibOf(wideRows()) / peakMibOf(narrowRows());
  std::printf("wide rows / narrow rows, the same cells: %.2f in peak memory (at most %g: %s)\n",
              memory, kWidePerNarrowMemoryLimit,
              bench::verdict(memory <= kWidePerNarrowMemoryLimit));
  return within && memory <= kWidePerNarrowMemoryLimit;
}

bool peaksWithinLimits() {
  const double one = peakMibOf(workbook(kMillion));
  const double many = peakMibOf(bench::workbookOfSheets(1000, kMillion / 1000));
  const double shared = peakMibOf(bench::sharedTextsWorkbook(kSharedTexts));
  const bool oneWithin = one > 0 && one < kPeakLimitMiB;
  const bool manyWithin = many > 0 && many <= kManySheetsPerOneLimit * one;
  std::printf("peak memory loading %ld cells: %.1f MiB (under %g: %s)\n", kMillion, one,
              kPeakLimitMiB, bench::verdict(oneWithin));
  std::printf(
      "peak memory loading %ld cells in 1000 sheets: %.1f MiB, %.2f times the one sheet's "
      "(at most %g: %s)\n",
      kMillion, many, many / one, kManySheetsPerOneLimit, bench::verdict(manyWithin));
  std::printf("peak memory loading %ld shared texts: %.1f MiB\n", kSharedTexts, shared);
  return oneWithin && manyWithin;
}

// The larger load and its inflating in this process, which gets no huge pages: both the
// filling of fresh memory and its handing back then cost a page fault every 4 KiB.
int withoutHugePages() {
  if (prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) {
    std::printf("huge pages cannot be turned off here\n");
    return 1;
  }
  return loadWithinLimit(workbook(kMillion), "1000000 cells without huge pages",
                         kWithoutHugePagesPerInflateLimit, false)
             ? 0
             : 1;
}

bool withoutHugePagesWithinLimit() {
  std::fflush(stdout);
  const std::string command =
      "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' --without-huge-pages";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Loads `file`, which the reader is to refuse; one that it reads ends the benchmark.
bool refused(const std::filesystem::path& file) {
  try {
    Workbook::load(file);
  } catch (const platform::Failure&) {
    return true;
  }
  std::fprintf(stderr, "%s was read, not refused\n", file.c_str());
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string option = argc > 1 ? argv[1] : "";
  if (argc == 3 && option == "--peak-memory") {
    auto book = Workbook::load(argv[2]);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
  }
  if (argc == 4 && option == "--time") {
    const std::string work = argv[2];
    const std::filesystem::path file = argv[3];
    if (work == "load") bench::printTimes([&] { return Workbook::load(file); });
    if (work == "refuse") bench::printTimes([&] { return refused(file); });
    if (work == "inflate") bench::printTimes([&] { return inflateParts(file); });
    return work == "load" || work == "refuse" || work == "inflate" ? 0 : 2;
  }
  if (argc == 2 && option == "--without-huge-pages") return withoutHugePages();
  if (argc != 1) {
    std::fprintf(stderr,
                 "usage: bench_sheet_load [--without-huge-pages | --peak-memory FILE | --time "
                 "load|refuse|inflate FILE]\n");
    return 2;
  }
  bool within = loadWithinLimit(workbook(100000), "100000 cells", kLoadPerInflateLimit, true);
  within =
      loadWithinLimit(workbook(kMillion), "1000000 cells", kMillionPerInflateLimit, true) && within;
  within = loadWithinLimit(bench::workbookWithoutDimension(kMillion),
                           "1000000 cells without a dimension", kMillionPerInflateLimit, true) &&
           within;
  within = loadWithinLimit(bench::sharedTextsWorkbook(kSharedTexts),
                           std::to_string(kSharedTexts) + " shared texts",
                           kSharedTextsPerInflateLimit, false) &&
           within;
  within = refusalWithinLimit() && within;
  within = wideWithinLimit() && within;
  within = peaksWithinLimits() && within;
  within = withoutHugePagesWithinLimit() && within;
  return within ? 0 : 1;
}
