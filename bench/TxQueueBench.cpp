// Cost of one tx-queue's change, from the configuration write through the
// queue's machine to the recomputed queue statuses of its interface, on
// interfaces with 8 and 16 queues; it must not grow with the number of
// interfaces.
#include <benchmark/benchmark.h>

#include <string>

#include "Qos/Config/ConfigSm.h"
#include "platform/Kiv/EventLoop.h"
#include "tests/support/ConfigSmInputs.h"

namespace {

using Qos::Agent::ConfigSm;

Qos::TxQueue txq(int id) {
   return Qos::TxQueue{Qos::TxQueueId(id), Qos::QueueType::unicast_};
}

struct Inputs : ConfigSmTest::ConfigSmInputs {
   // n ports with `queues` queues each: the lower half round-robin with
   // shares, the upper half strict priority with a rate and ECN in time.
   Inputs(int n, int queues) {
      hwStatus->maxQueueThresholdBytesIs(10'000'000);
      hwStatus->isSchGroupConfigurableIs(0, true);
      for (int i = 0; i < 16; ++i) {
         Qos::HwTxQueue const h{static_cast<Pelko::U8>(i), txq(i), 0};
         hwStatus->hwTxQueueIs(Qos::TxQueueId(i), h);
         hwStatus->cliTxQueueToHwTxQueueIs(txq(i), h);
      }
      hwStatus->numHwTxQueuesIs(16);
      hwStatus->hwInitializedIs(true);
      for (int p = 1; p <= n; ++p) {
         Plexa::IntfId const port("Ethernet" + std::to_string(p));
         phyDir->intfStatusIs(port)->speedIs(Interface::EthSpeed::speed100Gbps);
         auto const intf = config->intfConfigIs(port);
         for (int q = 0; q < queues; ++q) {
            auto const c = intf->txQueueConfigIs(txq(q));
            if (q < queues / 2) {
               c->priorityIs(Qos::TxQueuePriority::priorityRoundRobin_);
               c->bandwidthIs(Qos::Percent(10));
            } else {
               c->priorityIs(Qos::TxQueuePriority::priorityStrict_);
               c->shapeRateIs(ConfigSmTest::kbpsRate(1'000'000));
               c->ecnConfigIs(
                   {10, 100, Qos::QueueThresholdUnit::microseconds_, Qos::Percent(5), 1});
            }
         }
      }
   }
};

void BM_OneTxQueueChange(benchmark::State& state) {
   Kiv::EventLoop::instance().reset();
   Inputs inputs(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
   auto sm = inputs.make();
   Kiv::EventLoop::instance().runUntilIdle();
   Plexa::IntfId const port("Ethernet1");
   int const changed = static_cast<int>(state.range(1)) - 1;
   auto const cfg = inputs.config->intfConfig(port)->txQueueConfig(txq(changed));
   Pelko::U32 kbps = 1'000'000;
   for (auto _ : state) {
      kbps = kbps == 1'000'000 ? 2'000'000 : 1'000'000;
      cfg->shapeRateIs(ConfigSmTest::kbpsRate(kbps));
      Kiv::EventLoop::instance().runUntilIdle();
   }
   auto const st = inputs.status->intfStatus(port);
   auto const q = st ? st->txQueueStatus(txq(changed)) : nullptr;
   if (!q || q->shapeRate().rate.value() != kbps)
      state.SkipWithError("the change did not reach the queue status");
   sm.reset();
}
BENCHMARK(BM_OneTxQueueChange)->ArgsProduct({{64, 4096}, {8, 16}});

}  // namespace
