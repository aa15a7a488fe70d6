// Cost of one port joining a LAG that a QoS service policy is attached to
// (and leaving it again, outside the timed part), as the LAG grows: the
// port's moves touch its own pairs only, so the cost must stay flat.
#include <benchmark/benchmark.h>

#include <string>

#include "Qos/Config/ConfigSm.h"
#include "model/Qos/CounterEntities.h"
#include "platform/Kiv/EventLoop.h"
#include "tests/support/ConfigSmInputs.h"

namespace {

using Qos::Agent::ConfigSm;

Plexa::IntfId const lag("Port-Channel1");
Plexa::IntfId const joiner("Ethernet1");

struct Inputs : ConfigSmTest::ConfigSmInputs {
   // A LAG of n ports with a service policy in each direction, a port with
   // policies of its own, and the policy-maps' statuses with class
   // counters per interface.
   explicit Inputs(int n) {
      Qos::ServicePolicyKey const lagIn{Qos::MapType::mapQos_, Qos::Direction::directionInput_,
                                        "pm-lag-in"};
      Qos::ServicePolicyKey const lagOut{Qos::MapType::mapQos_, Qos::Direction::directionOutput_,
                                         "pm-lag-out"};
      Qos::ServicePolicyKey const own{Qos::MapType::mapQos_, Qos::Direction::directionInput_,
                                      "pm-own"};
      for (auto const& k : {lagIn, lagOut, own}) {
         auto pmap = status->pmapTypeIs(k.type)->pmapIs(k.pmapName);
         auto counter =
             pmap->cmapCountersIs(Qos::CounterKey{"c1", Qos::Direction::directionInput_});
         counter->counterIntfStatusIs(lag.stringValue());
      }
      config->servicePolicyConfigIs(lagIn)->intfIdsIs(lag, true);
      config->servicePolicyConfigIs(lagOut)->intfIdsIs(lag, true);
      config->servicePolicyConfigIs(own)->intfIdsIs(joiner, true);
      lagConfig->phyIntfIs(joiner);
      phyDir->intfStatusIs(joiner)->speedIs(Interface::EthSpeed::speed100Gbps);
      for (int i = 0; i < n; ++i) {
         Plexa::IntfId const p("Ethernet" + std::to_string(i + 2));
         phyDir->intfStatusIs(p)->speedIs(Interface::EthSpeed::speed100Gbps);
         lagConfig->phyIntfIs(p)->lagIs(lag);
         lagStatusDir->intfStatusIs(lag)->memberIs(p);
      }
   }
};

void BM_PortJoinsLag(benchmark::State& state) {
   auto& loop = Kiv::EventLoop::instance();
   loop.reset();
   Inputs inputs(static_cast<int>(state.range(0)));
   auto sm = inputs.make();
   loop.runUntilIdle();
   auto const entry = inputs.lagConfig->phyIntf(joiner);
   Qos::ServicePolicyKey const lagIn{Qos::MapType::mapQos_, Qos::Direction::directionInput_,
                                     "pm-lag-in"};
   for (auto _ : state) {
      entry->lagIs(lag);
      loop.runUntilIdle();
      state.PauseTiming();
      entry->lagDel();
      loop.runUntilIdle();
      state.ResumeTiming();
   }
   entry->lagIs(lag);
   loop.runUntilIdle();
   auto const st = inputs.status->servicePolicyStatus(lagIn);
   if (!st || !st->intfIds(Qos::IntfPairKey(joiner, lag)))
      state.SkipWithError("the port did not join the LAG's service policy");
   sm.reset();
}
BENCHMARK(BM_PortJoinsLag)->Arg(4)->Arg(64);

}  // namespace
