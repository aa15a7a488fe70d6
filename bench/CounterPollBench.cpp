// The counter poller: one poll over n interfaces, each with 8 classes
// (per-interface counting) and an interface policer, every count grown
// before each poll; its time per interface, and the ratios that say
// whether it stays flat as the switch grows: the whole poll per interface
// and the interface-policer pass per policer at 4,096 interfaces over 64,
// the policer pass over a bare read-and-write of the same values, and a
// quiet poll (nothing moved) per interface, on warm caches and on cold
// ones. Work-count checks: the slice entries a poll folds per interface
// stay flat with the size, a poll in step with the hardware finds no
// policer by hashing its key, and a poll in which no hardware count moved
// writes nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Qos/Counters/FoldIn.h"
#include "Qos/Counters/IntfPolicerCounters.h"
#include "bench/WorkCounts.h"
#include "tests/Qos/Counters/CounterWorld.h"
#include "tests/Qos/Counters/WriteCount.h"

namespace {

using QosTest::CounterWorld;

constexpr int classes = 8;

// n interfaces under one QoS policy-map of 8 classes that one ACL slice
// counts per interface, and an input policer on each interface that one
// policing slice counts; the poller started on it. The hardware lists its
// entries in the order the ports were configured, as the agent made them.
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
      auto const policingSlice = world.policingSlice("s0");
      for (int i = 1; i <= n; ++i) {
         Qos::IntfPairKey const pair{Plexa::IntfId("Ethernet" + std::to_string(i)), {}};
         world.status->policingStatus()->intfPolicerIs(pair);
         policers.push_back(policingSlice->intfPolicerHwStatusIs(pair)->counterIs("counter"));
      }
      world.start();
   }
   // The hardware counts some more on every interface and policer.
   void grow() {
      for (auto const& intf : intfs) {
         intf->outCountIs(intf->outCount() + 10);
         intf->outBytesIs(intf->outBytes() + 12500);
      }
      for (auto const& p : policers) {
         p->pktInCountIs(p->pktInCount() + 10);
         p->byteInCountIs(p->byteInCount() + 12500);
      }
   }
   void poll() { world.poller->handleTimer(); }
   void policerPoll() { world.poller->intfPolicers().updateIntfPolicingCounters(); }

   CounterWorld world;
   std::vector<Pelko::Ptr<Qos::CounterIntf>> intfs;
   std::vector<Pelko::Ptr<Qos::PolicerCounter>> policers;
};

// The least work of the policer pass: each policer's six counts read and
// written into a counter of its own.
struct BarePolicers {
   explicit BarePolicers(PollWorld const& w) {
      for (std::size_t i = 0; i < w.policers.size(); ++i)
         out.push_back(Qos::PolicerCounter::PolicerCounterIs("counter"));
   }
   void copy(PollWorld const& w) {
      for (std::size_t i = 0; i < out.size(); ++i) {
         auto const& hw = *w.policers[i];
         auto& o = *out[i];
         o.pktDropCountIs(hw.pktDropCount());
         o.pktInCountIs(hw.pktInCount());
         o.byteDropCountIs(hw.byteDropCount());
         o.byteInCountIs(hw.byteInCount());
         o.yellowPktInCountIs(hw.yellowPktInCount());
         o.yellowByteInCountIs(hw.yellowByteInCount());
      }
   }
   std::vector<Pelko::Ptr<Qos::PolicerCounter>> out;
};

// Caches full of something else, as a poll ten seconds after the last one
// finds them.
void coolCaches() {
   static std::vector<char> other(std::size_t(64) << 20);
   for (std::size_t i = 0; i < other.size(); i += 64) other[i] = char(other[i] + 1);
   benchmark::DoNotOptimize(other.data());
}

// The time of one run of `work`, after `before` (not timed).
double timed(std::function<void()> const& before, std::function<void()> const& work) {
   before();
   auto const begin = std::chrono::steady_clock::now();
   work();
   return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// The fastest timing of each of two sizes, taken in turns (a round times
// the small one `smallRuns` times and the large one once), so that the
// rest of a shared machine disturbs both alike; the fastest is the run it
// disturbed least. The minima are kept across a benchmark's iterations.
// Each run is timed after its own `before` (not timed).
struct Fastest {
   double small = std::numeric_limits<double>::infinity();
   double large = std::numeric_limits<double>::infinity();

   struct Size {
      std::function<void()> before;
      std::function<void()> work;
   };
   void round(int smallRuns, Size const& s, Size const& l) {
      for (int r = 0; r < smallRuns; ++r) small = std::min(small, timed(s.before, s.work));
      large = std::min(large, timed(l.before, l.work));
   }
   // The large size's time per unit over the small one's.
   double ratio(int smallN, int largeN) const { return (large / largeN) / (small / smallN); }
};

constexpr int rounds = 64;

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
   Fastest t;
   for (auto _ : state)
      for (int r = 0; r < rounds; ++r)
         t.round(8, {[&] { small.grow(); }, [&] { small.poll(); }},
                 {[&] { large.grow(); }, [&] { large.poll(); }});
   state.counters["x4096vs64"] = t.ratio(64, 4096);
   state.counters["usPerIntfAt4096"] = t.large / 4096 * 1e6;
}
BENCHMARK(BM_CounterPollPerIntfRatio)->Iterations(4)->Unit(benchmark::kMillisecond);

// The interface-policer pass alone: its time per policer at 4,096 over that
// at 64 (the goal is at most 1.2), and over a bare read-and-write of the
// same values at each size.
void BM_IntfPolicerPassRatio(benchmark::State& state) {
   PollWorld small(64), large(4096);
   BarePolicers bareSmall(small), bareLarge(large);
   Fastest pass, bare;
   auto const growSmall = [&] { small.grow(); };
   auto const growLarge = [&] { large.grow(); };
   for (auto _ : state) {
      for (int r = 0; r < rounds; ++r) {
         pass.round(16, {growSmall, [&] { small.policerPoll(); }},
                    {growLarge, [&] { large.policerPoll(); }});
         bare.round(16, {growSmall, [&] { bareSmall.copy(small); }},
                    {growLarge, [&] { bareLarge.copy(large); }});
      }
   }
   state.counters["x4096vs64"] = pass.ratio(64, 4096);
   state.counters["xBareAt64"] = pass.small / bare.small;
   state.counters["xBareAt4096"] = pass.large / bare.large;
   state.counters["nsPerPolicerAt4096"] = pass.large / 4096 * 1e9;
}
BENCHMARK(BM_IntfPolicerPassRatio)->Iterations(4)->Unit(benchmark::kMillisecond);

// A quiet poll (no hardware count moved) per interface at 4,096 over 64,
// on warm caches (a poll right after the last) and on cold ones (the
// caches filled with something else first, as ten seconds of the rest of
// the switch leave them).
void BM_QuietPollPerIntfRatio(benchmark::State& state) {
   PollWorld small(64), large(4096);
   small.grow();
   small.poll();
   large.grow();
   large.poll();
   Fastest warm, cold;
   auto const pollSmall = [&] { small.poll(); };
   auto const pollLarge = [&] { large.poll(); };
   for (auto _ : state) {
      for (int r = 0; r < rounds; ++r) {
         // Warm: right after a poll of the same size.
         warm.round(8, {pollSmall, pollSmall}, {pollLarge, pollLarge});
         cold.round(1, {coolCaches, pollSmall}, {coolCaches, pollLarge});
      }
   }
   state.counters["warm4096vs64"] = warm.ratio(64, 4096);
   state.counters["cold4096vs64"] = cold.ratio(64, 4096);
   state.counters["warmUsPerIntfAt4096"] = warm.large / 4096 * 1e6;
   state.counters["coldUsPerIntfAt4096"] = cold.large / 4096 * 1e6;
}
BENCHMARK(BM_QuietPollPerIntfRatio)->Iterations(2)->Unit(benchmark::kMillisecond);

// The slice entries one poll folds, per interface.
std::uint64_t foldedPerIntf(int n) {
   PollWorld w(n);
   w.grow();
   return Pelko::workOf(Qos::Agent::foldEntriesFolded(), [&] { w.poll(); }) / n;
}

bool const counted =
    QosBench::workCountCheck("CounterPoll/EntriesFoldedPerInterface", {64, 4096}, foldedPerIntf);

// The policers a poll finds by hashing their key rather than as the next
// entry of its walk in step with the hardware: none, at any size.
bool const inStep = QosBench::workPerSizeCheck(
    "CounterPoll/PolicersFoundByKey", {64, 4096},
    [](int n) {
       PollWorld w(n);
       w.grow();
       w.poll();
       w.grow();
       return Pelko::workOf(Qos::Agent::IntfPolicerCounters::foundByKey(), [&] { w.poll(); });
    },
    0);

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
