#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Prints the benchmarks as usual and keeps each one's processor time in milliseconds (the
// median where it repeats), by name and arguments ("BM_ColumnCommand/200"), for the ratios
// printed after: on a busy machine the processor time is what the program itself spent.
// Work spread over threads is timed by the clock instead (`Clock::Real`).
class Timings : public benchmark::ConsoleReporter {
 public:
  enum class Clock { Processor, Real };
  explicit Timings(Clock clock = Clock::Processor) : clock_(clock) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const double accumulated =
          clock_ == Clock::Real ? run.real_accumulated_time : run.cpu_accumulated_time;
      const double seconds = accumulated / static_cast<double>(run.iterations);
      milliseconds_[run.run_name.function_name + "/" + run.run_name.args] =
          run.run_type == Run::RT_Aggregate ? toMilliseconds(run) : seconds * 1000;
    }
  }
  double operator()(const std::string& name) const {
    const auto found = milliseconds_.find(name);
    return found == milliseconds_.end() ? 0 : found->second;
  }

 private:
  double toMilliseconds(const Run& run) const {
    const double time =
        clock_ == Clock::Real ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
    return time * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
           benchmark::GetTimeUnitMultiplier(run.time_unit);
  }
  Clock clock_;
  std::map<std::string, double> milliseconds_;
};
