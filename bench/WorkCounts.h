#pragma once
// The benchmarks' work-count checks, which run in the smoke run (ctest -L
// bench) and fail it on counts, never on times, so that it stays steady.
// A check builds what it measures at two or more sizes, counts the work of
// one change at each with a Pelko::WorkCount (see platform/Pelko/WorkCount.h),
// and fails when the count grows with the size (or passes a bound per unit
// of size). Checks are benchmarks named
// "WorkCount/..." that run once; a benchmark program declared with COUNTS
// in bench/CMakeLists.txt runs its checks in the smoke run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Pelko/WorkCount.h"

namespace QosBench {

// The work one change costs on a switch (or configuration) of `size`.
using WorkAt = std::function<std::uint64_t(int size)>;

// What a check makes of the counts at its sizes: empty when they pass,
// else the reason it fails.
using WorkVerdict =
    std::function<std::string(std::vector<int> const& sizes, std::vector<std::uint64_t> const&)>;

// Registers the check "WorkCount/<name>": the counts at `sizes`, each a
// counter of the benchmark, judged by `verdict`.
inline bool workCheck(std::string const& name, std::vector<int> sizes, WorkAt work,
                      WorkVerdict verdict) {
   benchmark::RegisterBenchmark(("WorkCount/" + name).c_str(), [=](benchmark::State& state) {
      for (auto _ : state) {
         std::vector<std::uint64_t> counts;
         for (int size : sizes) counts.push_back(work(size));
         for (std::size_t i = 0; i < sizes.size(); ++i)
            state.counters["at" + std::to_string(sizes[i])] = static_cast<double>(counts[i]);
         if (std::string const failed = verdict(sizes, counts); !failed.empty()) {
            state.SkipWithError(failed.c_str());
            return;
         }
      }
   })->Iterations(1);
   return true;
}

// Registers the check "WorkCount/<name>": the work at each of `sizes` may
// be at most `slack` times the work at the first, which must not be 0 (a
// counter nothing reaches checks nothing).
inline bool workCountCheck(std::string const& name, std::vector<int> sizes, WorkAt work,
                           double slack = 1.0) {
   return workCheck(
       name, std::move(sizes), std::move(work),
       [slack](std::vector<int> const&, std::vector<std::uint64_t> const& counts) {
          if (counts[0] == 0) return std::string("nothing was counted");
          for (std::size_t i = 1; i < counts.size(); ++i)
             if (static_cast<double>(counts[i]) > slack * static_cast<double>(counts[0]))
                return std::string("the work grows with the size");
          return std::string();
       });
}

// Registers the check "WorkCount/<name>": the work at each of `sizes` may
// be at most `perSize` times the size (so many dispatches per port, say).
inline bool workPerSizeCheck(std::string const& name, std::vector<int> sizes, WorkAt work,
                             std::uint64_t perSize) {
   return workCheck(
       name, std::move(sizes), std::move(work),
       [perSize](std::vector<int> const& sizes, std::vector<std::uint64_t> const& counts) {
          for (std::size_t i = 0; i < counts.size(); ++i)
             if (counts[i] > perSize * static_cast<std::uint64_t>(sizes[i]))
                return "more than " + std::to_string(perSize) + " per unit of size at " +
                       std::to_string(sizes[i]);
          return std::string();
       });
}

}  // namespace QosBench
