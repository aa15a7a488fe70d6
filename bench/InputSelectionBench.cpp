// Input selection with two inputs configuring the same interfaces: the cost
// of one attribute change and of one queue change of one interface in one
// input, which must not grow with the number of interfaces, and the
// start-up of the selector, whose cost per interface must stay flat.
#include <memory>

#include <benchmark/benchmark.h>

#include <string>

#include "Qos/Input/InputSelectorSm.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/NamedMapEntities.h"
#include "platform/Kiv/Dir.h"
#include "platform/Kiv/EventLoop.h"

namespace {

using Qos::Agent::InputSelectorSm;

struct Inputs {
   // n ports, each configured by the command line (priority 20) and by a
   // profile (priority 10) with attributes and map names of both.
   explicit Inputs(int n) {
      cli->intfConfigPriorityIs(20);
      profile->intfConfigPriorityIs(10);
      dir->entryIs("cli", cli);
      dir->entryIs("qosProfile", profile);
      config->tcToCosNamedMapIs(Qos::TcToCosMapName("marking"));
      for (int p = 1; p <= n; ++p) {
         Plexa::IntfId const port("Ethernet" + std::to_string(p));
         auto const c = cli->intfConfigIs(port);
         c->trustModeIs(Qos::TrustMode::trustDscp_);
         c->dscpToTcMapNameIs(Qos::DscpToTcMapName("cliMap"));
         auto const q = profile->intfConfigIs(port);
         q->trustModeIs(Qos::TrustMode::trustCos_);
         q->defaultCosIs(Qos::Cos(3));
         q->tcToCosMapNameIs(Qos::TcToCosMapName("marking"));
         q->schedulerGroupNameIs("group");
         for (int t = 0; t < 4; ++t) {
            Qos::TxQueue const queue{Qos::TxQueueId(t), Qos::QueueType::unicast_};
            c->txQueueConfigIs(queue)->bandwidthIs(Qos::Percent(20));
            q->txQueueConfigIs(queue)->weightConfigIs(Pelko::U32(t + 1));
         }
         c->schedulerGroupConfigIs("group");
         profile->ecnIntfCounterConfigIs(port);
      }
   }
   Pelko::Ptr<InputSelectorSm> make() const {
      return InputSelectorSm::InputSelectorSmIs(dir, config, cli, nullptr, nullptr, nullptr,
                                                nullptr);
   }

   Pelko::Ptr<Kiv::Dir> dir = Kiv::Dir::DirIs("config");
   Pelko::Ptr<Qos::Config> config = Qos::Config::ConfigIs("config");
   Pelko::Ptr<Qos::Input::Config> cli = Qos::Input::Config::ConfigIs("cli");
   Pelko::Ptr<Qos::Input::Config> profile = Qos::Input::Config::ConfigIs("qosProfile");
};

void BM_OneAttributeChange(benchmark::State& state) {
   Kiv::EventLoop::instance().reset();
   Inputs inputs(static_cast<int>(state.range(0)));
   auto const sm = inputs.make();
   Plexa::IntfId const port("Ethernet1");
   auto const entry = inputs.cli->intfConfig(port);
   bool cos = false;
   for (auto _ : state) {
      cos = !cos;
      entry->trustModeIs(cos ? Qos::TrustMode::untrusted_ : Qos::TrustMode::trustDscp_);
      Kiv::EventLoop::instance().runUntilIdle();
   }
   auto const out = Pelko::Ptr<Qos::Config const>(inputs.config)->intfConfig(port);
   if (!out || out->trustMode() != entry->trustMode())
      state.SkipWithError("the change did not reach the resolved configuration");
}
BENCHMARK(BM_OneAttributeChange)->Arg(64)->Arg(4096);

void BM_OneQueueChange(benchmark::State& state) {
   Kiv::EventLoop::instance().reset();
   Inputs inputs(static_cast<int>(state.range(0)));
   auto const sm = inputs.make();
   Plexa::IntfId const port("Ethernet1");
   Qos::TxQueue const queue{Qos::TxQueueId(1), Qos::QueueType::unicast_};
   auto const q = inputs.cli->intfConfig(port)->txQueueConfig(queue);
   bool strict = false;
   for (auto _ : state) {
      strict = !strict;
      q->priorityIs(strict ? Qos::TxQueuePriority::priorityStrict_
                           : Qos::TxQueuePriority::priorityRoundRobin_);
      Kiv::EventLoop::instance().runUntilIdle();
   }
   auto const out = Pelko::Ptr<Qos::Config const>(inputs.config)->intfConfig(port);
   auto const outQueue = out ? out->txQueueConfig(queue) : nullptr;
   if (!outQueue || outQueue->priority() != q->priority() || outQueue->weightConfig() != 0)
      state.SkipWithError("the change did not reach the resolved configuration");
}
BENCHMARK(BM_OneQueueChange)->Arg(64)->Arg(4096);

// Per interface: the selector made on fresh inputs and an empty output.
void BM_StartUpWithTwoInputs(benchmark::State& state) {
   int const n = static_cast<int>(state.range(0));
   for (auto _ : state) {
      state.PauseTiming();
      Kiv::EventLoop::instance().reset();
      auto inputs = std::make_unique<Inputs>(n);
      state.ResumeTiming();
      auto sm = inputs->make();
      Kiv::EventLoop::instance().runUntilIdle();
      state.PauseTiming();
      if (inputs->config->intfConfigSize() != static_cast<std::size_t>(n))
         state.SkipWithError("not every interface was resolved");
      // Tearing down is not part of start-up.
      sm.reset();
      inputs.reset();
      state.ResumeTiming();
   }
   state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StartUpWithTwoInputs)->Arg(64)->Arg(512)->Arg(4096);

}  // namespace
