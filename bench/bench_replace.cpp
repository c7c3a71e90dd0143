// Times writing a drawing over its own file (the check that no other program changed it,
// the backup, the rename) against writing it to a new file, for the column drawings of
// buildings generated from the sample with 200 and 1,600 columns (the aim is 1.2 times; the
// limit guards at 1.6, where the code stands). Then,
// as whole processes of the test driver on those buildings' workbooks, the column command
// with its drawing saved over an existing file against the same run onto a new file (at most
// 1.2 times), and against the program's start-up alone on the workbook, beside the column
// command without a save (the aim is 1.2 times the start-up for 200 columns; printed, not
// judged: the command's own windows and drawings take most of that). Each is timed in
// interleaved pairs (see pairs.h), seven for the whole processes.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/pairs.h"
#include "bench/workbooks.h"
#include "drawings/drawings.h"
#include "examples/generated_building.h"
#include "links/links.h"
#include "platform/cad/cad.h"
#include "platform/sheet/sheet.h"
#include "workbook/plancolumn.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Times writing the same drawing to a new file: the aim, met by the whole processes; the save
// alone does not meet it yet, and its limit guards where it stands (see bench/README.md).
constexpr double kReplaceLimit = 1.2;
const bench::Limit kReplaceAloneLimit{1.6, kReplaceLimit};
constexpr double kStartUpAim = 1.2;  // times the program's start-up on the same workbook
constexpr int kProcessPairs = 7;     // of whole processes, which take seconds

fs::path replaceFolder() {
  const fs::path folder = bench::benchFolder() / "replace";
  fs::create_directories(folder);
  return folder;
}

// The column drawings of the building of `columns` columns, drawn anew.
platform::cad::Document& columnDrawings(int columns) {
  platform::sheet::Application::reset();
  platform::sheet::Application::install(platform::sheet::Workbook::fromCells(
      generatedBuilding(bench::sampleBuildingCells(), columns)));
  platform::cad::Application::reset();
  platform::cad::Application::install(
      links::cadRelease(), platform::cad::Document::fromTemplate(drawings::drawingTemplate()));
  workbook::groupColumns();
  workbook::lastColumnEntry();
  drawings::drawColumnPlan();
  drawings::drawColumnSections();
  drawings::drawColumnDetails();
  return *platform::cad::Application::activeDrawing(links::cadRelease());
}

// Writing the drawing of `columns` columns over its own file against writing it to a new
// file; whether it is within the limit.
bool replaceWithinLimit(int columns) {
  platform::cad::Document& drawing = columnDrawings(columns);
  const fs::path own = replaceFolder() / ("own-" + std::to_string(columns) + ".dxf");
  const fs::path file = replaceFolder() / ("new-" + std::to_string(columns) + ".dxf");
  drawing.saveAs(own);
  fs::remove(file);
  // A drawing saved to a new file has that file from then on: once the save is timed, the new
  // file goes and the drawing is written to its own file again.
  struct BackToItsFile {
    platform::cad::Document& drawing;
    const fs::path &file, &own;
    ~BackToItsFile() {
      fs::remove(file);
      drawing.saveAs(own);
    }
  };
  const bench::Ratio ratio = bench::pairedRatio([&] { drawing.save(); },
                                                [&] {
                                                  drawing.saveAsNew([&](int) { return file; });
                                                  return BackToItsFile{drawing, file, own};
                                                });
  return bench::judged(std::to_string(columns) + " columns (" +
                           std::to_string(drawing.entities().size()) +
                           " entities), drawing saved over its file / to a new file",
                       ratio, kReplaceAloneLimit);
}

// The workbook of the building of `columns` columns, as the engineer keeps it.
fs::path buildingWorkbook(int columns) {
  const fs::path file = replaceFolder() / ("building-" + std::to_string(columns) + ".xlsm");
  if (!fs::exists(file))
    platform::sheet::Workbook::fromCells(generatedBuilding(bench::sampleBuildingCells(), columns))
        ->saveAs(file);
  return file;
}

// Runs the test driver to its end: its time on the clock and its processor time, in
// milliseconds.
bench::Times drive(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {ZENDAVO_DRIVE, "--log", "/dev/null"});
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  int status = 0;
  rusage usage{};
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
      wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the driver failed\n");
    std::exit(1);
  }
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return {
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
      ms(usage.ru_utime) + ms(usage.ru_stime)};
}

// The column command with its drawing saved over an existing file, against the same run onto
// a new file (judged) and against the start-up (the aim, printed); whether it is within the
// limit.
bool wholeProcessesWithinLimit(int columns) {
  const std::string workbook = buildingWorkbook(columns).string();
  const std::string n = std::to_string(columns);
  const fs::path existing = replaceFolder() / ("exist-" + n + ".dxf");
  const fs::path fresh = replaceFolder() / ("fresh-" + n + ".dxf");
  std::ofstream(existing, std::ios::app).flush();
  const auto startUp = [&] { return drive({"--workbook", workbook}); };
  const auto unsaved = [&] { return drive({"--workbook", workbook, "menu:File/column"}); };
  const auto savedOver = [&] {
    return drive({"--workbook", workbook, "--save-drawing", existing.string(), "menu:File/column"});
  };
  const auto savedNew = [&] {
    fs::remove(fresh);
    return drive({"--workbook", workbook, "--save-drawing", fresh.string(), "menu:File/column"});
  };
  const bool met = bench::judged(
      n + " columns, whole processes, column command saved over a file / onto a new file",
      bench::pairedRatio(savedOver, savedNew, kProcessPairs), kReplaceLimit);
  const bench::Ratio overStart = bench::pairedRatio(savedOver, startUp, kProcessPairs);
  const bench::Ratio unsavedStart = bench::pairedRatio(unsaved, startUp, kProcessPairs);
  std::printf(
      "  column command saved over a file: %.2f times the start-up (aim %.1f for 200 columns), "
      "the command unsaved %.2f times (%s; start-up %.0f ms, saved over a file %.0f ms, "
      "unsaved %.0f ms)\n",
      overStart.judged(), kStartUpAim, unsavedStart.judged(),
      overStart.busy() ? "processor time" : "on the clock",
      overStart.busy() ? overStart.baseline.processor : overStart.baseline.clock,
      overStart.busy() ? overStart.benchmark.processor : overStart.benchmark.clock,
      unsavedStart.busy() ? unsavedStart.benchmark.processor : unsavedStart.benchmark.clock);
  return met;
}

}  // namespace

int main() {
  bool met = true;
  for (const int columns : {200, 1600}) met = replaceWithinLimit(columns) && met;
  for (const int columns : {200, 1600}) met = wholeProcessesWithinLimit(columns) && met;
  return met ? 0 : 1;
}
