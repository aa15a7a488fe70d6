// LAG changes at growing sizes. A switch of n interfaces in groups of
// eight ports: four plain ports and a LAG of the other four, each with 8
// queues and a shared LAG shape rate; one LAG's shape rate or one LAG
// queue's share changes, which must cost the same whatever n. A LAG of M
// members with K sub-interfaces of Q queues: start-up and one member's
// speed change, linear in K·M·Q. A LAG of M members with 8 queues: one
// member leaving or joining, and start-up.
#include <benchmark/benchmark.h>

#include <string>

#include "Qos/Config/ConfigSm.h"
#include "bench/QueueInputs.h"
#include "platform/Kiv/EventLoop.h"

namespace {

using Qos::Agent::ConfigSm;
using QosBench::port;
using QosBench::txq;

Plexa::IntfId lagOf(int l) {
   return Plexa::IntfId("Port-Channel" + std::to_string(l));
}

struct Inputs : ConfigSmTest::ConfigSmInputs {
   Inputs() { QosBench::hardwareIs(*this); }

   void portIs(int p) { phyDir->intfStatusIs(port(p))->speedIs(Interface::EthSpeed::speed100Gbps); }
   void memberIs(int p, int l) {
      lagConfig->phyIntfIs(port(p))->lagIs(lagOf(l));
      lagStatusDir->intfStatusIs(lagOf(l))->memberIs(port(p));
   }
   void memberDel(int p, int l) {
      lagConfig->phyIntf(port(p))->lagDel();
      lagStatusDir->intfStatus(lagOf(l))->memberDel(port(p));
   }
   Pelko::Ptr<Qos::IntfConfig> lagConfigIs(int l, int queues) {
      auto const c = config->intfConfigIs(lagOf(l));
      c->shapeRateIs(ConfigSmTest::kbpsRate(40'000'000, true));
      QosBench::queuesIs(*c, queues);
      return c;
   }
   Pelko::Ptr<ConfigSm> build() {
      auto sm = make();
      Kiv::EventLoop::instance().runUntilIdle();
      return sm;
   }
};

// n interfaces in groups of eight ports and one LAG.
struct Switch : Inputs {
   explicit Switch(int n) {
      for (int i = 0, p = 1, l = 1; i < n; ++l) {
         for (int k = 0; k < 4 && i < n; ++k, ++p, ++i) {
            portIs(p);
            QosBench::queuesIs(*config->intfConfigIs(port(p)), 8);
         }
         for (int k = 0; k < 4 && i < n; ++k, ++p, ++i) {
            portIs(p);
            memberIs(p, l);
         }
         if (i < n) {
            lagConfigIs(l, 8);
            ++i;
         }
      }
   }
};

// Port-Channel1's members are Ethernet5 to Ethernet8.
void BM_LagShapeRateChange(benchmark::State& state) {
   Kiv::EventLoop::instance().reset();
   Switch inputs(static_cast<int>(state.range(0)));
   auto sm = inputs.build();
   auto const cfg = inputs.config->intfConfig(lagOf(1));
   Pelko::U32 kbps = 40'000'000;
   for (auto _ : state) {
      kbps = kbps == 40'000'000 ? 20'000'000 : 40'000'000;
      cfg->shapeRateIs(ConfigSmTest::kbpsRate(kbps, true));
      Kiv::EventLoop::instance().runUntilIdle();
   }
   auto const st = inputs.status->intfStatus(port(5));
   if (!st || st->shapeRate().rate.value() != kbps / 4)
      state.SkipWithError("the change did not reach the members");
   sm.reset();
}
BENCHMARK(BM_LagShapeRateChange)->Arg(64)->Arg(512)->Arg(4096)->Arg(16384);

void BM_LagQueueChange(benchmark::State& state) {
   Kiv::EventLoop::instance().reset();
   Switch inputs(static_cast<int>(state.range(0)));
   auto sm = inputs.build();
   auto const cfg = inputs.config->intfConfig(lagOf(1))->txQueueConfig(txq(0));
   unsigned bw = 10;
   for (auto _ : state) {
      bw = bw == 10 ? 20 : 10;
      cfg->bandwidthIs(Qos::Percent(bw));
      Kiv::EventLoop::instance().runUntilIdle();
   }
   auto const st = inputs.status->intfStatus(port(8));
   auto const q = st ? st->txQueueStatus(txq(0)) : nullptr;
   if (!q || q->bandwidth().value() != bw)
      state.SkipWithError("the change did not reach the members' queues");
   sm.reset();
}
BENCHMARK(BM_LagQueueChange)->Arg(64)->Arg(512)->Arg(4096)->Arg(16384);

// Ethernet8 leaves Port-Channel1, then joins it again: one membership
// change per iteration, whatever the switch's size.
void BM_LagMemberJoinLeave(benchmark::State& state) {
   Kiv::EventLoop::instance().reset();
   Switch inputs(static_cast<int>(state.range(0)));
   auto sm = inputs.build();
   bool member = true;
   for (auto _ : state) {
      if (member)
         inputs.memberDel(8, 1);
      else
         inputs.memberIs(8, 1);
      member = !member;
      Kiv::EventLoop::instance().runUntilIdle();
   }
   auto const st = inputs.status->intfStatus(port(5));
   if (!st || st->shapeRate().rate.value() != 40'000'000u / (member ? 4 : 3))
      state.SkipWithError("the members did not get their share");
   sm.reset();
}
BENCHMARK(BM_LagMemberJoinLeave)->Arg(64)->Arg(512)->Arg(4096)->Arg(16384);

// One LAG of M members and K sub-interfaces with Q queues each.
struct SubIntfLag : Inputs {
   SubIntfLag(int members, int subIntfs, int queues) {
      for (int p = 1; p <= members; ++p) {
         portIs(p);
         memberIs(p, 1);
      }
      lagConfigIs(1, queues);
      for (int k = 1; k <= subIntfs; ++k) {
         auto const c =
             config->intfConfigIs(Plexa::IntfId(lagOf(1).stringValue() + "." + std::to_string(k)));
         c->shapeRateIs(ConfigSmTest::kbpsRate(1'000'000));
         QosBench::queuesIs(*c, queues);
      }
   }
};

void subIntfLagArgs(benchmark::internal::Benchmark* b) {
   b->ArgNames({"M", "K", "Q"});
   b->Args({2, 4, 2})->Args({8, 8, 8})->Args({8, 64, 8})->Args({16, 64, 8});
}

void BM_LagSubIntfStartUp(benchmark::State& state) {
   auto const m = static_cast<int>(state.range(0));
   for (auto _ : state) {
      state.PauseTiming();
      Kiv::EventLoop::instance().reset();
      SubIntfLag inputs(m, static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
      state.ResumeTiming();
      auto sm = inputs.build();
      state.PauseTiming();
      if (!inputs.status->intfStatus(Plexa::IntfId(port(m).stringValue() + ".1")))
         state.SkipWithError("a member sub-interface has no status");
      sm.reset();
      state.ResumeTiming();
   }
}
BENCHMARK(BM_LagSubIntfStartUp)->Apply(subIntfLagArgs)->Unit(benchmark::kMillisecond);

// One member's link speed changes: the member, and through the LAG's
// sub-interfaces every member sub-interface, is re-resolved.
void BM_LagSubIntfMemberChange(benchmark::State& state) {
   Kiv::EventLoop::instance().reset();
   SubIntfLag inputs(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                     static_cast<int>(state.range(2)));
   auto sm = inputs.build();
   auto const phy = inputs.phyDir->intfStatus(port(1));
   bool fast = true;
   for (auto _ : state) {
      fast = !fast;
      phy->speedIs(fast ? Interface::EthSpeed::speed100Gbps : Interface::EthSpeed::speed40Gbps);
      Kiv::EventLoop::instance().runUntilIdle();
   }
   if (!inputs.status->intfStatus(Plexa::IntfId(port(1).stringValue() + ".1")))
      state.SkipWithError("the member sub-interface lost its status");
   sm.reset();
}
BENCHMARK(BM_LagSubIntfMemberChange)->Apply(subIntfLagArgs)->Unit(benchmark::kMicrosecond);

// One LAG of M members with 8 queues.
struct BigLag : Inputs {
   explicit BigLag(int members) {
      for (int p = 1; p <= members; ++p) {
         portIs(p);
         memberIs(p, 1);
      }
      lagConfigIs(1, 8);
   }
};

// The last member leaves, then joins again: one membership change per
// iteration.
void BM_LagMembershipChange(benchmark::State& state) {
   auto const m = static_cast<int>(state.range(0));
   Kiv::EventLoop::instance().reset();
   BigLag inputs(m);
   auto sm = inputs.build();
   bool member = true;
   for (auto _ : state) {
      if (member)
         inputs.memberDel(m, 1);
      else
         inputs.memberIs(m, 1);
      member = !member;
      Kiv::EventLoop::instance().runUntilIdle();
   }
   auto const st = inputs.status->intfStatus(port(1));
   if (!st || st->shapeRate().rate.value() != 40'000'000u / (member ? m : m - 1))
      state.SkipWithError("the members did not get their share");
   sm.reset();
}
BENCHMARK(BM_LagMembershipChange)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_LagMembershipStartUp(benchmark::State& state) {
   auto const m = static_cast<int>(state.range(0));
   for (auto _ : state) {
      state.PauseTiming();
      Kiv::EventLoop::instance().reset();
      BigLag inputs(m);
      state.ResumeTiming();
      auto sm = inputs.build();
      state.PauseTiming();
      auto const st = inputs.status->intfStatus(port(m));
      if (!st || !st->txQueueStatus(txq(7))) state.SkipWithError("a member has no queue status");
      sm.reset();
      state.ResumeTiming();
   }
}
BENCHMARK(BM_LagMembershipStartUp)
    ->Arg(16)
    ->Arg(256)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
