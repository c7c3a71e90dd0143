#pragma once

#include <benchmark/benchmark.h>

#include <vector>

// Initializes the benchmarks with their repetitions run in a shuffled order, so that a busy
// machine weighs on a benchmark and on its baseline alike.
inline void initializeInterleaved(int argc, char** argv) {
  std::vector<char*> arguments(argv, argv + argc);
  char interleaving[] = "--benchmark_enable_random_interleaving=true";
  arguments.insert(arguments.begin() + 1, interleaving);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
}
