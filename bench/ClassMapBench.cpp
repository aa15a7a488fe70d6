// Class-map statuses: the start-up of one map type's class-maps on an empty
// status (its tear-down not counted), which must cost the same per clause
// at 10 and 1,000 class-maps,
// and one clause change committed by its producer, which must not grow with
// the number of class-maps. Every class-map holds one clause of each of the
// seven match options (a class-map holds at most one per option).
#include <benchmark/benchmark.h>
#include <cstdlib>

#include <string>
#include <vector>

#include "Qos/ClassMap/ClassMapTypeConfigSm.h"
#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Acl/AclEntities.h"
#include "platform/Kiv/EventLoop.h"

namespace {

using Option = Qos::ClassMapMatchOption;
using Qos::Agent::ClassMapTypeConfigSm;

constexpr Option options[] = {Option::matchIpAccessGroup_,    Option::matchIpv6AccessGroup_,
                              Option::matchL2Params_,         Option::matchDscpEcn_,
                              Option::matchMplsTrafficClass_, Option::matchMacAccessGroup_,
                              Option::matchBuiltIn_};
constexpr int clausesPerCmap = 7;

struct Inputs {
   explicit Inputs(int cmaps) {
      for (auto type : {Acl::AclType::ip, Acl::AclType::ipv6, Acl::AclType::mac})
         aclConfig->configIs(type)->aclIs("acl")->currCfgIs({1, 0, 0});
      auto const typeConfig = qosAclConfig->cmapTypeIs(Qos::mapQos_);
      for (int i = 0; i < cmaps; ++i) {
         auto const c = typeConfig->cmapIs("cm" + std::to_string(i), Qos::mapQos_);
         for (Option option : options) fill(*c->matchIs(option));
         c->versionIs(1);
      }
   }
   static void fill(Qos::ClassMapMatch& m) {
      m.strValueIs("acl");
      m.intCollIs(1, 2);
      auto const vlan = m.vlanValueIs();
      vlan->vlanIs(10);
      vlan->vlanCollIs({10, 20}, true);
      vlan->vlanCollIs({30, 40}, true);
      m.cosValueIs("3")->cosCollIs({3, 3}, true);
      auto const dscp = m.dscpEcnValueIs();
      dscp->dscpIs(Qos::DscpVal(46));
      dscp->dscpCollIs({46, 46}, true);
   }
   Pelko::Ptr<ClassMapTypeConfigSm> start(Pelko::Ptr<Qos::Status> const& status) const {
      status->cmapTypeIs(Qos::mapQos_);
      return ClassMapTypeConfigSm::ClassMapTypeConfigSmIs(
          qosAclConfig, status, qosAclConfig->cmapType(Qos::mapQos_), aclConfig);
   }

   Pelko::Ptr<Qos::QosAclConfig> qosAclConfig = Qos::QosAclConfig::QosAclConfigIs("qosAclConfig");
   Pelko::Ptr<Acl::Config> aclConfig = Acl::Config::ConfigIs("aclConfig");
};

// The agent starts once, on cold caches; so does every start-up measured
// here, at either size, not on what the previous one left in them.
void coolCaches() {
   static std::vector<char> other(std::size_t(64) << 20);
   for (std::size_t i = 0; i < other.size(); i += 64) other[i] = char(other[i] + 1);
   benchmark::DoNotOptimize(other.data());
}

void BM_ClassMapStartUp(benchmark::State& state) {
   Kiv::EventLoop::instance().reset();
   int const cmaps = static_cast<int>(state.range(0));
   Inputs const inputs(cmaps);
   for (auto _ : state) {
      auto status = Qos::Status::StatusIs("status");
      auto sm = inputs.start(status);
      Kiv::EventLoop::instance().runUntilIdle();
      state.PauseTiming();
      if (status->cmapType(Qos::mapQos_)->cmapSize() != std::size_t(cmaps))
         state.SkipWithError("a class-map has no status");
      sm.reset();
      status.reset();
      // The next start-up begins on a settled heap, as the agent's one
      // start-up does, not on the small free lists this tear-down left
      // (a large request merges them; the memory stays with the process).
      ::free(::malloc(1 << 16));
      coolCaches();
      state.ResumeTiming();
   }
   // items/s: clauses per second.
   state.SetItemsProcessed(state.iterations() * cmaps * clausesPerCmap);
}
BENCHMARK(BM_ClassMapStartUp)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_OneClauseChange(benchmark::State& state) {
   Kiv::EventLoop::instance().reset();
   Inputs const inputs(static_cast<int>(state.range(0)));
   auto const status = Qos::Status::StatusIs("status");
   auto sm = inputs.start(status);
   Kiv::EventLoop::instance().runUntilIdle();
   auto const cmap = inputs.qosAclConfig->cmapType(Qos::mapQos_)->cmap("cm0");
   auto const dscp = cmap->match(Option::matchDscpEcn_)->dscpEcnValue();
   Pelko::U8 value = 46;
   for (auto _ : state) {
      value = value == 46 ? 48 : 46;
      dscp->dscpIs(Qos::DscpVal(value));
      dscp->dscpCollIs({value, value}, true);
      cmap->versionIs(cmap->version() + 1);
      Kiv::EventLoop::instance().runUntilIdle();
   }
   auto const mirrored =
       status->cmapType(Qos::mapQos_)->cmap("cm0")->match(Option::matchDscpEcn_)->dscpEcnValue();
   if (!mirrored || mirrored->dscp() != Qos::DscpVal(value))
      state.SkipWithError("the change did not reach the class-map status");
   sm.reset();
}
BENCHMARK(BM_OneClauseChange)->Arg(10)->Arg(1000);

}  // namespace
