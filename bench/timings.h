#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Prints the benchmarks as usual and keeps each one's times in milliseconds (the medians
// where it repeats), by name and arguments ("BM_ColumnCommand/200"), for the ratios printed
// after: on a busy machine the processor time is what the program itself spent. A benchmark
// whose work runs on several threads measures the processor time of the whole process
// (`MeasureProcessCPUTime`).
class Timings : public benchmark::ConsoleReporter {
 public:
  struct Times {
    double processor = 0, wall = 0;
  };

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      Times& times = times_[run.run_name.function_name + "/" + run.run_name.args];
      if (run.run_type == Run::RT_Aggregate) {
        times = {toMilliseconds(run.GetAdjustedCPUTime(), run),
                 toMilliseconds(run.GetAdjustedRealTime(), run)};
      } else {
        const auto iterations = static_cast<double>(run.iterations);
        times = {run.cpu_accumulated_time / iterations * 1000,
                 run.real_accumulated_time / iterations * 1000};
      }
    }
  }
  // The processor time.
  double operator()(const std::string& name) const { return times(name).processor; }
  Times times(const std::string& name) const {
    const auto found = times_.find(name);
    return found == times_.end() ? Times{} : found->second;
  }

 private:
  static double toMilliseconds(double time, const Run& run) {
    return time * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
           benchmark::GetTimeUnitMultiplier(run.time_unit);
  }
  std::map<std::string, Times> times_;
};
