#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/pairs.h"
#include "bench/workbooks.h"

// The memory that work on a loaded workbook takes beyond the workbook, measured in a process
// of its own: the benchmark runs again with an argument, does the work and prints the figures.
namespace bench {

// A figure of this process's memory in KiB from /proc/self/status ("VmRSS", "VmHWM").
inline long statusKib(const std::string& name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(name + ":")) return std::stol(line.substr(name.size() + 1));
  }
  return -1;
}

// In the process run again: prints the resident KiB before `work` and the peak while it ran.
template <class Work>
void printMemoryOf(Work&& work) {
  // The peak is counted afresh from here (see proc(5), clear_refs).
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = statusKib("VmRSS");
  work();
  std::printf("%ld %ld\n", before, statusKib("VmHWM"));
}

// The uncompressed size of the sheet of workbook(cells).
inline double sheetXmlMiB(long cells) {
  for (const auto& [name, contents] : partsOf(workbook(cells))) {
    if (name == "xl/worksheets/sheet1.xml") return static_cast<double>(contents.size()) / (1 << 20);
  }
  return 0;
}

// Runs this program again with `argument`, where it prints as printMemoryOf does for work on
// workbook(cells), and prints how the peak beyond the loaded workbook stands to `limit` times
// the sheet's XML, in a line that begins with `what`: whether it is met.
inline bool memoryPerXmlJudged(const std::string& what, const std::string& argument, long cells,
                               double limit) {
  std::fflush(stdout);
  const std::string command =
      "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' " + argument;
  FILE* child = popen(command.c_str(), "r");
  long before = -1, peak = -1;
  if (child && std::fscanf(child, "%ld %ld", &before, &peak) != 2) peak = -1;
  if (child) pclose(child);
  const double xml = sheetXmlMiB(cells);
  const double taken = static_cast<double>(peak - before) / 1024;
  const bool within = peak > 0 && taken <= limit * xml;
  std::printf(
      "%s: %.1f MiB beyond the loaded workbook's %.1f MiB, %.2f times the sheet's %.1f MiB of "
      "XML (at most %.0f: %s)\n",
      what.c_str(), taken, static_cast<double>(before) / 1024, taken / xml, xml, limit,
      verdict(within));
  return within;
}

}  // namespace bench
