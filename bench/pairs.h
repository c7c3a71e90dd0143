#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

// How a benchmark's limit against its baseline is judged on a shared machine. The two run in
// turns, pair after pair, each turn long enough to time; a pair runs the benchmark, the
// baseline, the baseline again and the benchmark again, and its ratio is of their sums, so
// that what changes over a pair, and what a turn leaves to the next (files in the page cache,
// memory), weighs on both alike. The limit is judged on the median of the pairs' ratios: a
// pair that the machine disturbs counts once. Where the machine is busy (a load average of as many
// as its processors or more) the ratio judged is of the processor time of the whole process, which
// other work stretches less; where it is not, of the time on the clock, which is what the engineer
// waits.
//
//   const bench::Ratio load = bench::pairedRatio([&] { return Workbook::load(file); },
//                                                [&] { inflateParts(file); });
//   ok = bench::judged("load / inflate, 1000000 cells", load, 4) && ok;
//
// What a side returns is freed after its time is taken; a side that returns Times has timed
// itself (in a process of its own, say: see timedInAProcessOfItsOwn). A limit on a time of
// its own, without a baseline, is judged on the median of as many turns (medianTime). A limit
// that the code does not meet yet is a guard where the code stands, with its aim beside it
// (Limit{6.5, 4}); one that this machine cannot judge is printed with the reason.
namespace bench {

inline constexpr int kPairs = 9;         // at least seven
inline constexpr double kTurnMs = 100;   // a turn runs its side this long, at least
inline constexpr double kBusyShare = 1;  // of the processors, in the load average

// Times in milliseconds.
struct Times {
  double clock = 0, processor = 0;
};

// How busy the machine was while something was timed, over how many turns or pairs.
struct Conditions {
  int turns = 0;
  double load = 0;  // the highest load average seen
  unsigned processors = 1;
  bool busy() const { return load >= kBusyShare * processors; }
};

// A benchmark against its baseline over the pairs.
struct Ratio : Conditions {
  Times ratio;                // the medians of the pairs' ratios
  Times benchmark, baseline;  // the medians of one run of each
  // The ratio judged: of the processor time where the machine is busy, else on the clock.
  double judged() const { return busy() ? ratio.processor : ratio.clock; }
};

// A benchmark without a baseline, over its turns: the medians of one run.
struct Time : Conditions {
  Times time;
};

// How a figure stands to its limit.
inline const char* verdict(bool met) {
  return met ? "met" : "NOT met";
}

// What a figure is judged against: at most `atMost`. Where the code does not reach its aim yet,
// `atMost` guards against regressions, set where the code stands with a margin for the noise of
// a shared machine, and `aim` is the figure it is meant to reach, printed beside it.
struct Limit {
  Limit(double atMost) : atMost(atMost) {}  // the limit is the aim
  Limit(double atMost, double aim) : atMost(atMost), aim(aim) {}
  double atMost;
  double aim = 0;  // 0: none beyond the limit
};

// "at most 4", or for a guard "at most 6 (a guard; the aim is 4)".
inline std::string limitText(const Limit& limit) {
  char text[96];
  if (limit.aim > 0)
    std::snprintf(text, sizeof text, "at most %g (a guard; the aim is %g)", limit.atMost,
                  limit.aim);
  else
    std::snprintf(text, sizeof text, "at most %g", limit.atMost);
  return text;
}

namespace detail {

inline Times now() {
  timespec processor{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &processor);
  const auto clock = std::chrono::steady_clock::now().time_since_epoch();
  return {
      std::chrono::duration<double, std::milli>(clock).count(),
      static_cast<double>(processor.tv_sec) * 1e3 + static_cast<double>(processor.tv_nsec) / 1e6};
}

inline Times since(const Times& start) {
  const Times end = now();
  return {end.clock - start.clock, end.processor - start.processor};
}

// One run of `side`; what it returns is freed after the time is taken.
template <class Side>
Times timedRun(Side& side) {
  using Made = std::invoke_result_t<Side&>;
  if constexpr (std::is_same_v<Made, Times>) {
    return side();
  } else {
    const Times start = now();
    if constexpr (std::is_void_v<Made>) {
      side();
      return since(start);
    } else {
      [[maybe_unused]] const auto made = side();
      return since(start);
    }
  }
}

// `runs` runs of `side`: the time of one.
template <class Side>
Times turn(Side& side, int runs) {
  Times total;
  for (int i = 0; i < runs; ++i) {
    const Times one = timedRun(side);
    total.clock += one.clock;
    total.processor += one.processor;
  }
  return {total.clock / runs, total.processor / runs};
}

// How many runs make a turn of `side`, from a run that warms it.
template <class Side>
int runsPerTurn(Side& side) {
  const Times one = timedRun(side);
  const double longest = std::max({one.clock, one.processor, 1e-3});
  return std::max(1, static_cast<int>(std::ceil(kTurnMs / longest)));
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t half = values.size() / 2;
  return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

inline double loadAverage() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

inline Conditions conditionsNow(int turns) {
  return {turns, loadAverage(), std::max(1u, std::thread::hardware_concurrency())};
}

}  // namespace detail

// The time that this program, run again with `arguments`, prints as two numbers: the
// milliseconds on the clock and of the processor of what it times (see printTimes).
inline Times timedInAProcessOfItsOwn(const std::string& arguments) {
  const std::string command =
      "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' " + arguments;
  Times times{-1, -1};
  FILE* child = popen(command.c_str(), "r");
  if (child && std::fscanf(child, "%lf %lf", &times.clock, &times.processor) != 2) times = {-1, -1};
  if (child) pclose(child);
  if (times.clock < 0) {
    std::fprintf(stderr, "no times from %s\n", command.c_str());
    std::exit(1);
  }
  return times;
}

// Prints the time of running `work`, as timedInAProcessOfItsOwn reads it.
template <class Work>
void printTimes(Work&& work) {
  const Times times = detail::timedRun(work);
  std::printf("%.3f %.3f\n", times.clock, times.processor);
}

// Times `benchmark` against `baseline` in `pairs` pairs of turns.
template <class Benchmark, class Baseline>
Ratio pairedRatio(Benchmark&& benchmark, Baseline&& baseline, int pairs = kPairs) {
  Ratio result;
  static_cast<Conditions&>(result) = detail::conditionsNow(pairs);
  const int benchmarkRuns = detail::runsPerTurn(benchmark);
  const int baselineRuns = detail::runsPerTurn(baseline);
  std::vector<double> clock, processor, ours, theirs, oursProcessor, theirsProcessor;
  const auto sum = [](const Times& a, const Times& b) {
    return Times{a.clock + b.clock, a.processor + b.processor};
  };
  for (int pair = 0; pair < pairs; ++pair) {
    const Times first = detail::turn(benchmark, benchmarkRuns);
    Times base = detail::turn(baseline, baselineRuns);
    base = sum(base, detail::turn(baseline, baselineRuns));
    const Times mine = sum(first, detail::turn(benchmark, benchmarkRuns));
    clock.push_back(mine.clock / base.clock);
    processor.push_back(mine.processor / base.processor);
    ours.push_back(mine.clock / 2);
    theirs.push_back(base.clock / 2);
    oursProcessor.push_back(mine.processor / 2);
    theirsProcessor.push_back(base.processor / 2);
  }
  result.ratio = {detail::median(clock), detail::median(processor)};
  result.benchmark = {detail::median(ours), detail::median(oursProcessor)};
  result.baseline = {detail::median(theirs), detail::median(theirsProcessor)};
  result.load = std::max(result.load, detail::loadAverage());
  return result;
}

// Times `benchmark`, which has no baseline, in `turns` turns.
template <class Benchmark>
Time medianTime(Benchmark&& benchmark, int turns = kPairs) {
  Time result;
  static_cast<Conditions&>(result) = detail::conditionsNow(turns);
  const int runs = detail::runsPerTurn(benchmark);
  std::vector<double> clock, processor;
  for (int turn = 0; turn < turns; ++turn) {
    const Times one = detail::turn(benchmark, runs);
    clock.push_back(one.clock);
    processor.push_back(one.processor);
  }
  result.time = {detail::median(clock), detail::median(processor)};
  result.load = std::max(result.load, detail::loadAverage());
  return result;
}

namespace detail {

// Prints a line that begins with `what`: how `figures` (on the clock and in processor time)
// stand to `limit`, the one judged first, then `details` and the conditions, over `turns`
// ("pairs", "turns"); whether the limit is met. With `unjudged`, the reason why this machine
// cannot judge it, the line says so and the limit counts as met.
inline bool printJudged(const std::string& what, const Times& figures, const char* unit,
                        const Limit& limit, const std::string& details,
                        const Conditions& conditions, const char* turns, const char* unjudged) {
  const bool busy = conditions.busy();
  const double judged = busy ? figures.processor : figures.clock;
  const bool met = unjudged || judged <= limit.atMost;
  const std::string verdictText = unjudged ? std::string("not judged: ") + unjudged : verdict(met);
  std::printf("%s: %.2f%s %s (%s: %s), %.2f%s %s; %smedian of %d %s, load %.1f on %u processors\n",
              what.c_str(), judged, unit, busy ? "in processor time" : "on the clock",
              limitText(limit).c_str(), verdictText.c_str(),
              busy ? figures.clock : figures.processor, unit,
              busy ? "on the clock" : "in processor time", details.c_str(), conditions.turns, turns,
              conditions.load, conditions.processors);
  std::fflush(stdout);
  return met;
}

}  // namespace detail

// Prints how `time` stands to `limitMs`, in a line that begins with `what`: whether it is met.
inline bool judged(const std::string& what, const Time& time, const Limit& limitMs) {
  return detail::printJudged(what, time.time, " ms", limitMs, "", time, "turns", nullptr);
}

// Prints how `ratio` stands to `limit`, in a line that begins with `what`: whether it is met.
// With `unjudged`, why this machine cannot judge the limit: the line says so, and it counts as
// met.
inline bool judged(const std::string& what, const Ratio& ratio, const Limit& limit,
                   const char* unjudged = nullptr) {
  char details[160];
  std::snprintf(details, sizeof details,
                "%.1f against %.1f ms of processor time, %.1f against %.1f on the clock; ",
                ratio.benchmark.processor, ratio.baseline.processor, ratio.benchmark.clock,
                ratio.baseline.clock);
  return detail::printJudged(what, ratio.ratio, "", limit, details, ratio, "pairs", unjudged);
}

}  // namespace bench
