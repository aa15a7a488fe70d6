// Cost of one tx-queue's change, from the configuration write through the
// queue's machine to the recomputed queue statuses of its interface, on
// interfaces with 8 and 16 queues; it must not grow with the number of
// interfaces. And start-up of ports with 8 queues each beside the bare
// writes of the statuses it produces: the ratio says how much work beyond
// writing the result start-up does.
#include <benchmark/benchmark.h>

#include <chrono>

#include "Qos/Config/ConfigSm.h"
#include "bench/BareWrite.h"
#include "bench/QueueInputs.h"
#include "platform/Kiv/EventLoop.h"

namespace {

using Qos::Agent::ConfigSm;
using QosBench::port;
using QosBench::txq;

struct Inputs : ConfigSmTest::ConfigSmInputs {
   // n ports with `queues` queues each.
   Inputs(int n, int queues) {
      QosBench::hardwareIs(*this);
      for (int p = 1; p <= n; ++p) {
         phyDir->intfStatusIs(port(p))->speedIs(Interface::EthSpeed::speed100Gbps);
         QosBench::queuesIs(*config->intfConfigIs(port(p)), queues);
      }
   }
};

void BM_OneTxQueueChange(benchmark::State& state) {
   Kiv::EventLoop::instance().reset();
   Inputs inputs(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
   auto sm = inputs.make();
   Kiv::EventLoop::instance().runUntilIdle();
   int const changed = QosBench::lastPublishedQueue(static_cast<int>(state.range(1)));
   auto const cfg = inputs.config->intfConfig(port(1))->txQueueConfig(txq(changed));
   Pelko::U32 kbps = 1'000'000;
   for (auto _ : state) {
      kbps = kbps == 1'000'000 ? 2'000'000 : 1'000'000;
      cfg->shapeRateIs(ConfigSmTest::kbpsRate(kbps));
      Kiv::EventLoop::instance().runUntilIdle();
   }
   auto const st = inputs.status->intfStatus(port(1));
   auto const q = st ? st->txQueueStatus(txq(changed)) : nullptr;
   if (!q || q->shapeRate().rate.value() != kbps)
      state.SkipWithError("the change did not reach the queue status");
   sm.reset();
}
BENCHMARK(BM_OneTxQueueChange)->ArgsProduct({{64, 4096}, {8, 16}});

double secondsOf(std::chrono::steady_clock::duration d) {
   return std::chrono::duration<double>(d).count();
}

// Start-up of n ports with 8 queues, timed per interface, and the bare
// writes of what it published; "ratio" is start-up over bare writes.
void BM_StartUpOverBareWrite(benchmark::State& state) {
   int const n = static_cast<int>(state.range(0));
   double startUp = 0, bare = 0;
   std::size_t queues = 0;
   for (auto _ : state) {
      state.PauseTiming();
      Kiv::EventLoop::instance().reset();
      Inputs inputs(n, 8);
      state.ResumeTiming();
      auto const t0 = std::chrono::steady_clock::now();
      auto sm = inputs.make();
      Kiv::EventLoop::instance().runUntilIdle();
      auto const t1 = std::chrono::steady_clock::now();
      auto const copy = QosBench::bareStatusOf(*inputs.status);
      auto const t2 = std::chrono::steady_clock::now();
      startUp += secondsOf(t1 - t0);
      bare += secondsOf(t2 - t1);
      state.PauseTiming();
      queues = 0;
      inputs.status->intfStatusForEach(
          [&](Plexa::IntfId const&, auto const& s) { queues += s->txQueueStatusSize(); });
      sm.reset();
      state.ResumeTiming();
   }
   if (queues < static_cast<std::size_t>(n) * 8)
      state.SkipWithError("start-up did not publish every queue");
   auto const iterations = static_cast<double>(state.iterations());
   state.counters["ratio"] = bare > 0 ? startUp / bare : 0;
   state.counters["startUpPerIntf_us"] = startUp / iterations / n * 1e6;
   state.counters["barePerIntf_us"] = bare / iterations / n * 1e6;
}
BENCHMARK(BM_StartUpOverBareWrite)
    ->Arg(64)
    ->Arg(1024)
    ->Arg(16384)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
