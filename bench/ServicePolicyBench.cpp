// Start-up of the input selector when every interface has a service policy
// from two inputs: the cost per interface, which must stay flat as the
// switch grows, and how often the backlog task ran to settle them.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Qos/Input/InputSelectorSm.h"
#include "platform/Kiv/Dir.h"
#include "platform/Kiv/EventLoop.h"
#include "platform/Runa/TaskScheduler.h"

namespace {

using Qos::Agent::InputSelectorSm;

Qos::ServicePolicyKey key(Qos::MapType type, std::string const& pmap) {
   return {type, Qos::Direction::directionInput_, Pelko::String(pmap)};
}

struct Inputs {
   // n ports, each listed by the command line (priority 10) under one of
   // its QoS policy-maps and its control-plane policy-map, and by a profile
   // (priority 20) under one of its QoS policy-maps, which wins. Each input
   // spreads the ports over policyMaps QoS policy-maps.
   Inputs(int n, int policyMaps) {
      cli->intfConfigPriorityIs(10);
      profile->intfConfigPriorityIs(20);
      dir->entryIs("cli", cli);
      dir->entryIs("qosProfile", profile);
      for (int p = 1; p <= n; ++p) {
         Plexa::IntfId const port("Ethernet" + std::to_string(p));
         std::string const pm = std::to_string(p % policyMaps);
         cli->servicePolicyConfigIs(key(Qos::MapType::mapQos_, "cli" + pm))->intfIdsIs(port, true);
         cli->servicePolicyConfigIs(key(Qos::MapType::mapControlPlane_, "copp"))
             ->intfIdsIs(port, true);
         profile->servicePolicyConfigIs(key(Qos::MapType::mapQos_, "profile" + pm))
             ->intfIdsIs(port, true);
      }
   }
   Pelko::Ptr<InputSelectorSm> make() const {
      return InputSelectorSm::InputSelectorSmIs(dir, config, cli, nullptr, nullptr, nullptr,
                                                scheduler.ptr());
   }
   std::size_t settled() const {
      std::size_t n = 0;
      config->servicePolicyConfigForEach([&](Qos::ServicePolicyKey const& k, auto const& sp) {
         if (k.type == Qos::MapType::mapQos_) n += sp->intfIdsSize();
      });
      return n;
   }

   Pelko::Ptr<Kiv::Dir> dir = Kiv::Dir::DirIs("config");
   Pelko::Ptr<Qos::Config> config = Qos::Config::ConfigIs("config");
   Pelko::Ptr<Qos::Input::Config> cli = Qos::Input::Config::ConfigIs("cli");
   Pelko::Ptr<Qos::Input::Config> profile = Qos::Input::Config::ConfigIs("qosProfile");
   Pelko::Ptr<Runa::TaskScheduler> scheduler = Runa::TaskScheduler::TaskSchedulerIs("Qos");
};

// Per interface: the selector made on fresh inputs and an empty output, and
// the loop run until the backlog is worked off.
void BM_StartUpWithServicePolicies(benchmark::State& state) {
   int const n = static_cast<int>(state.range(0));
   int const policyMaps = static_cast<int>(state.range(1));
   double runs = 0;
   double requests = 0;
   for (auto _ : state) {
      state.PauseTiming();
      Kiv::EventLoop::instance().reset();
      auto inputs = std::make_unique<Inputs>(n, policyMaps);
      state.ResumeTiming();
      auto sm = inputs->make();
      Kiv::EventLoop::instance().runUntilIdle();
      state.PauseTiming();
      if (inputs->settled() != static_cast<std::size_t>(n))
         state.SkipWithError("not every interface was settled");
      runs += static_cast<double>(sm->servicePolicyBacklogSm()->taskRunCount());
      requests += static_cast<double>(sm->servicePolicyBacklogSm()->taskWorkCount());
      // Tearing down is not part of start-up.
      sm.reset();
      inputs.reset();
      state.ResumeTiming();
   }
   state.SetItemsProcessed(state.iterations() * n);
   state.counters["taskRuns"] = benchmark::Counter(runs, benchmark::Counter::kAvgIterations);
   state.counters["requests"] = benchmark::Counter(requests, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartUpWithServicePolicies)->ArgsProduct({{64, 512, 4096}, {1, 8}});

}  // namespace
