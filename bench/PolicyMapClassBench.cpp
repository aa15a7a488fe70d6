// One action change in one class of a policy-map with 100 classes, with and
// without the commit of its version, while the policy-map is used as an
// input service policy by 10 or 1,000 interfaces: the cost must not grow
// with the interfaces.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/CounterEntities.h"
#include "platform/Kiv/EventLoop.h"
#include "tests/support/ConfigSmInputs.h"

namespace {

// Times how long a single DSCP change in class c50 takes to travel from the policy-map
// configuration to its status. Inputs builds the configuration, and change() starts the state
// machine on it, then edits the action and drains the event loop in each iteration. The two
// benchmarks share change() and differ only in whether the policy-map's version is raised along
// with the edit. The status entry is read once, after timing, to prove the last value arrived.
constexpr int classes = 100;

struct Inputs : ConfigSmTest::ConfigSmInputs {
   explicit Inputs(int interfaces) {
      for (auto type : {Qos::mapControlPlane_, Qos::mapQos_, Qos::mapPdp_}) {
         qosAclConfig->pmapTypeIs(type);
         status->cmapTypeIs(type);
      }
      pmap = qosAclConfig->pmapType(Qos::mapQos_)->pmapIs("p", Qos::mapQos_);
      for (int c = 0; c < classes; ++c) {
         std::string const name = "c" + std::to_string(c);
         status->cmapType(Qos::mapQos_)->cmapIs(name, Qos::mapQos_);
         auto action = pmap->classActionIs(name);
         action->policyActionIs(Qos::ActionType::actionSetDscp_)->valueIs(10);
         action->policyActionIs(Qos::ActionType::actionSetTc_)->valueIs(3);
         auto policer = action->policerIs(InterfacePolicing::PolicerType::defaultPolicer_);
         policer->cirIs(1000);
         policer->redActionsIs(Qos::ActionType::actionDrop_)->valueIs(1);
         // Priorities start at 1: c0 gets 1 and c99 gets 100.
         pmap->classPrioIs(static_cast<Pelko::U32>(c + 1))->cmapNameIs(name);
      }
      pmap->versionIs(1);
      auto sp = config->servicePolicyConfigIs(
          Qos::ServicePolicyKey{Qos::mapQos_, Qos::Direction::directionInput_, "p"});
      for (int i = 1; i <= interfaces; ++i)
         sp->intfIdsIs(Plexa::IntfId("Ethernet" + std::to_string(i)), true);
   }
   Pelko::Ptr<Qos::PolicyMapConfig> pmap;
};

void change(benchmark::State& state, bool withCommit) {
   Kiv::EventLoop::instance().reset();
   Inputs inputs(static_cast<int>(state.range(0)));
   auto sm = inputs.make();
   // Start-up work is drained here so that the first timed iteration does not pay for it.
   Kiv::EventLoop::instance().runUntilIdle();
   auto action = inputs.pmap->classAction("c50")->policyAction(Qos::ActionType::actionSetDscp_);
   auto const statusAction = inputs.status->pmapType(Qos::mapQos_)
                                 ->pmap("p")
                                 ->classAction("c50")
                                 ->policyAction(Qos::ActionType::actionSetDscp_);
   Pelko::U32 value = 0;
   for (auto _ : state) {
      // Successive values differ, so each write is a real change: the configured 10 becomes 1,
      // then 2, up to 63 and round to 0.
      action->valueIs(++value % 64);
      if (withCommit) inputs.pmap->versionIs(inputs.pmap->version() + 1);
      Kiv::EventLoop::instance().runUntilIdle();
   }
   // Holds for both variants, so the value must arrive without a new version too; after 130
   // iterations the status must read 2.
   if (statusAction->value() != value % 64) state.SkipWithError("the change was not mirrored");
   sm.reset();
}

void BM_ClassActionChange(benchmark::State& state) {
   change(state, false);
}
void BM_ClassActionChangeCommitted(benchmark::State& state) {
   change(state, true);
}
BENCHMARK(BM_ClassActionChange)->Arg(10)->Arg(1000);
BENCHMARK(BM_ClassActionChangeCommitted)->Arg(10)->Arg(1000);

}  // namespace
