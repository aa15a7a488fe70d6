#pragma once
// The benchmarks' work-count checks, which run in the smoke run (ctest -L
// bench) and fail it on counts, never on times, so that it stays steady.
// A check builds what it measures at two or more sizes, counts the work of
// one change at each with a Pelko::WorkCount (see platform/Pelko/WorkCount.h),
// and fails when the count grows with the size. Checks are benchmarks named
// "WorkCount/..." that run once; a benchmark program declared with COUNTS
// in bench/CMakeLists.txt runs its checks in the smoke run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Pelko/WorkCount.h"

namespace QosBench {

// The work one change costs on a switch (or configuration) of `size`.
using WorkAt = std::function<std::uint64_t(int size)>;

// Registers the check "WorkCount/<name>": the work at each of `sizes` may
// be at most `slack` times the work at the first, which must not be 0 (a
// counter nothing reaches checks nothing).
inline bool workCountCheck(std::string const& name, std::vector<int> sizes, WorkAt work,
                           double slack = 1.0) {
   benchmark::RegisterBenchmark(("WorkCount/" + name).c_str(), [=](benchmark::State& state) {
      for (auto _ : state) {
         std::vector<std::uint64_t> counts;
         for (int size : sizes) counts.push_back(work(size));
         for (std::size_t i = 0; i < sizes.size(); ++i)
            state.counters["at" + std::to_string(sizes[i])] = static_cast<double>(counts[i]);
         if (counts[0] == 0) {
            state.SkipWithError("nothing was counted");
            return;
         }
         for (std::size_t i = 1; i < sizes.size(); ++i)
            if (static_cast<double>(counts[i]) > slack * static_cast<double>(counts[0])) {
               state.SkipWithError("the work grows with the size");
               return;
            }
      }
   })->Iterations(1);
   return true;
}

}  // namespace QosBench
