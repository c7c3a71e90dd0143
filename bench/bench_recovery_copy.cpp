// The window while a recovery copy of one worksheet of 1,000,000 cells is written after one
// edit: the program's looks for copies to write (every quarter of a second) and the
// engineer's further edits (one every 50 ms) go on on the window's thread as the copy is
// written on its own. Each turn times every step on the window's thread from the edit until
// the copy is written and collected; the longest is the longest the window waited (at most
// 100 ms, judged on the median of nine turns). Also printed: how long the copy took to be in
// place, and, in a process of its own, the copy's peak memory beyond the loaded workbook's
// (at most 3 times the sheet's XML, as a save).
//
// bench_recovery_copy           the waits and the memory, and their limits
// bench_recovery_copy --memory  loads the workbook, edits a cell and writes its copy; prints
//                               the resident KiB before the copy and the peak
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/memory.h"
#include "bench/pairs.h"
#include "bench/workbooks.h"
#include "platform/sheet/sheet.h"

namespace {

using platform::CellValue;
using platform::sheet::Application;
using platform::sheet::Workbook;

constexpr long kMillion = 1000000;
constexpr int kTurns = 9;
constexpr double kLongestWaitLimitMs = 100, kMemoryPerXmlLimit = 3;
constexpr auto kLookEvery = std::chrono::milliseconds(250);
constexpr auto kEditEvery = std::chrono::milliseconds(50);

std::filesystem::path copyFolder() {
  const auto folder = bench::benchFolder() / "recovery-copy";
  std::filesystem::create_directories(folder);
  return folder;
}

// The workbook as the engineer opened it, in a folder of its own whose recovery folder the
// copies go to.
Workbook& openedWorkbook() {
  ::setenv("XDG_DATA_HOME", (copyFolder() / "data").c_str(), 1);
  const auto file = copyFolder() / "workbook.xlsx";
  std::filesystem::copy_file(bench::workbook(kMillion), file,
                             std::filesystem::copy_options::overwrite_existing);
  return Application::install(Workbook::load(file)).activeWorkbook();
}

double threadMs() {
  timespec processor{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &processor);
  return static_cast<double>(processor.tv_sec) * 1e3 + static_cast<double>(processor.tv_nsec) / 1e6;
}

// One turn: the longest step on the window's thread (on the clock, and its processor time),
// and how long the copy took to be written.
struct Turn {
  bench::Times longest;
  double copyMs = 0;
};

Turn oneTurn(Workbook& book, double& value) {
  using Clock = std::chrono::steady_clock;
  Turn turn;
  const auto step = [&](auto&& work) {
    const auto start = Clock::now();
    const double processor = threadMs();
    work();
    const double clock = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (clock > turn.longest.clock) turn.longest = {clock, threadMs() - processor};
  };
  const auto edit = [&] { book.worksheet(1).setCell(15, 7, CellValue::number(++value)); };
  const auto look = [] { Application::keepRecoveryCopies(); };
  const auto started = Clock::now();
  step(edit);
  step(look);
  auto nextLook = Clock::now() + kLookEvery, nextEdit = Clock::now() + kEditEvery;
  bool written = false;
  // Until the copy is written and the look after it has collected it.
  for (bool collected = false; !collected;) {
    std::this_thread::sleep_until(written ? nextLook : std::min(nextLook, nextEdit));
    if (!written && !book.writingRecoveryCopy()) {
      written = true;
      turn.copyMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    }
    if (!written && Clock::now() >= nextEdit) {
      step(edit);
      nextEdit += kEditEvery;
    }
    if (Clock::now() >= nextLook) {
      collected = written;
      step(look);
      nextLook += kLookEvery;
    }
  }
  book.finishRecoveryCopy();
  return turn;
}

bool longestWaitWithinLimit() {
  Workbook& book = openedWorkbook();
  double value = 0;
  oneTurn(book, value);  // the copy's record and the first copy are made once
  std::vector<double> clock, processor, copies;
  bench::Time result;
  static_cast<bench::Conditions&>(result) = bench::detail::conditionsNow(kTurns);
  for (int i = 0; i < kTurns; ++i) {
    const Turn turn = oneTurn(book, value);
    clock.push_back(turn.longest.clock);
    processor.push_back(turn.longest.processor);
    copies.push_back(turn.copyMs);
  }
  result.time = {bench::detail::median(clock), bench::detail::median(processor)};
  result.load = std::max(result.load, bench::detail::loadAverage());
  book.dropRecoveryCopy();
  Application::reset();
  std::printf(
      "recovery copy of 1000000 cells after an edit: in place %.0f ms after the edit "
      "(median; %.0f at most), the longest wait of the window %.2f ms at most\n",
      bench::detail::median(copies), *std::max_element(copies.begin(), copies.end()),
      *std::max_element(clock.begin(), clock.end()));
  return bench::judged(
      "longest wait of the window while a recovery copy of 1000000 cells is "
      "written",
      result, kLongestWaitLimitMs);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--memory") {
    Workbook& book = openedWorkbook();
    book.worksheet(1).setCell(15, 7, CellValue::number(-1));
    bench::printMemoryOf([&] {
      book.keepRecoveryCopy();
      book.finishRecoveryCopy();
    });
    book.dropRecoveryCopy();
    return 0;
  }
  if (argc != 1) {
    std::fprintf(stderr, "usage: bench_recovery_copy [--memory]\n");
    return 2;
  }
  bool within = longestWaitWithinLimit();
  within = bench::memoryPerXmlJudged("memory of the recovery copy of 1000000 cells", "--memory",
                                     kMillion, kMemoryPerXmlLimit) &&
           within;
  return within ? 0 : 1;
}
