// The counter poller: one poll over n interfaces x 8 classes (per-interface
// counting, every interface's counts grown before each poll), its time per
// interface, and the ratio of that time at 4,096 interfaces to the time at
// 64. Work-count checks: the slice entries a poll folds per interface stay
// flat with the size, and a poll in which no hardware count moved writes
// nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Qos/Counters/CounterFoldIn.h"
#include "bench/WorkCounts.h"
#include "tests/Qos/Counters/CounterWorld.h"
#include "tests/Qos/Counters/WriteCount.h"

namespace {

using QosTest::CounterWorld;

constexpr int classes = 8;

// n interfaces under one QoS policy-map of 8 classes that one ACL slice
// counts per interface; the poller started on it.
struct PollWorld {
   explicit PollWorld(int n) {
      world.status->perIntfCounterIs(true);
      world.pmap(QosTest::qos, "pm");
      auto const slice = world.aclSlice("s0");
      for (int c = 0; c < classes; ++c) {
         std::string const name = "c" + std::to_string(c);
         world.cls(QosTest::qos, "pm", name);
         auto const hw = CounterWorld::hwClass(*slice, QosTest::qos, "pm", name);
         for (int i = 1; i <= n; ++i)
            intfs.push_back(hw->counterIntfStatusIs("Ethernet" + std::to_string(i)));
      }
      world.start();
   }
   // The hardware counts some more on every interface.
   void grow() {
      for (auto const& intf : intfs) {
         intf->outCountIs(intf->outCount() + 10);
         intf->outBytesIs(intf->outBytes() + 12500);
      }
   }
   void poll() { world.poller->handleTimer(); }

   CounterWorld world;
   std::vector<Pelko::Ptr<Qos::CounterIntf>> intfs;
};

// Seconds of one poll over n interfaces, every count grown before it.
double pollSeconds(PollWorld& w) {
   w.grow();
   auto const begin = std::chrono::steady_clock::now();
   w.poll();
   return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

void BM_CounterPoll(benchmark::State& state) {
   int const n = static_cast<int>(state.range(0));
   PollWorld w(n);
   for (auto _ : state) {
      state.PauseTiming();
      w.grow();
      state.ResumeTiming();
      w.poll();
   }
   state.counters["perIntf"] = benchmark::Counter(
       n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CounterPoll)->Arg(64)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

// The time per interface of a poll at 4,096 interfaces over that at 64; the
// goal is at most 1.2.
void BM_CounterPollPerIntfRatio(benchmark::State& state) {
   PollWorld small(64), large(4096);
   double smallTime = 0, largeTime = 0;
   for (auto _ : state) {
      for (int i = 0; i < 64; ++i) smallTime += pollSeconds(small);
      largeTime += pollSeconds(large);
   }
   state.counters["x4096vs64"] = (largeTime / 4096) / (smallTime / 64 / 64);
}
BENCHMARK(BM_CounterPollPerIntfRatio)->Iterations(3)->Unit(benchmark::kMillisecond);

// The slice entries one poll folds, per interface.
std::uint64_t foldedPerIntf(int n) {
   PollWorld w(n);
   w.grow();
   return Pelko::workOf(Qos::Agent::foldEntriesFolded(), [&] { w.poll(); }) / n;
}

bool const counted =
    QosBench::workCountCheck("CounterPoll/EntriesFoldedPerInterface", {64, 4096}, foldedPerIntf);

// A poll in which no hardware count moved writes nothing into the status or
// the baseline, at any size.
bool const quiet = [] {
   benchmark::RegisterBenchmark("WorkCount/CounterPoll/QuietPollWrites", [](benchmark::State&
                                                                                state) {
      for (auto _ : state) {
         for (int n : {64, 4096}) {
            PollWorld w(n);
            w.grow();
            w.poll();
            QosTest::WriteCount const count({w.world.status.ptr(), w.world.shadow.ptr()});
            w.poll();
            state.counters["at" + std::to_string(n)] = static_cast<double>(count.writes());
            if (count.writes() != 0) {
               state.SkipWithError("a poll in which nothing moved wrote");
               return;
            }
         }
      }
   })->Iterations(1);
   return true;
}();

}  // namespace
