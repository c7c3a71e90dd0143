#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Prints the benchmarks as usual and keeps each one's processor time in milliseconds (the
// median where it repeats), by name and arguments ("BM_ColumnCommand/200"), for the ratios
// printed after: on a busy machine the processor time is what the program itself spent.
class Timings : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const double seconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
      milliseconds_[run.run_name.function_name + "/" + run.run_name.args] =
          run.run_type == Run::RT_Aggregate ? toMilliseconds(run) : seconds * 1000;
    }
  }
  double operator()(const std::string& name) const {
    const auto found = milliseconds_.find(name);
    return found == milliseconds_.end() ? 0 : found->second;
  }

 private:
  static double toMilliseconds(const Run& run) {
    return run.GetAdjustedCPUTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
           benchmark::GetTimeUnitMultiplier(run.time_unit);
  }
  std::map<std::string, double> milliseconds_;
};
