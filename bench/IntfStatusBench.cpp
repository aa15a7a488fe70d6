// Cost of the configuration state machine's start-up over growing numbers
// of interfaces (ports, LAGs and sub-interfaces mixed), and of re-resolving
// one interface after its shape rate changed, which must not grow with
// the number of interfaces.
#include <benchmark/benchmark.h>

#include <string>

#include "Qos/Config/ConfigSm.h"
#include "platform/Kiv/EventLoop.h"
#include "tests/support/ConfigSmInputs.h"

namespace {

using Qos::Agent::ConfigSm;

struct Inputs : ConfigSmTest::ConfigSmInputs {
   // n interfaces in groups of seven: two ports shaped to a percent with a
   // sub-interface each, and a LAG with a shared rate over two more ports.
   explicit Inputs(int n) {
      for (int i = 0, port = 1, lag = 1; i < n; ++lag) {
         std::string const lagName = "Port-Channel" + std::to_string(lag);
         for (int k = 0; k < 2 && i < n; ++k, ++port, i += 2) {
            std::string const p = "Ethernet" + std::to_string(port);
            phyDir->intfStatusIs(Plexa::IntfId(p))->speedIs(Interface::EthSpeed::speed100Gbps);
            shapeIs(p, 25);
            shapeIs(p + ".10", 50);
         }
         for (int k = 0; k < 2 && i < n; ++k, ++port, ++i) {
            std::string const p = "Ethernet" + std::to_string(port);
            phyDir->intfStatusIs(Plexa::IntfId(p))->speedIs(Interface::EthSpeed::speed100Gbps);
            lagConfig->phyIntfIs(Plexa::IntfId(p))->lagIs(Plexa::IntfId(lagName));
            lagStatusDir->intfStatusIs(Plexa::IntfId(lagName))->memberIs(Plexa::IntfId(p));
         }
         if (i < n) {
            config->intfConfigIs(Plexa::IntfId(lagName))
                ->shapeRateIs(ConfigSmTest::kbpsRate(40'000'000, true));
            ++i;
         }
      }
   }
   void shapeIs(std::string const& intf, int percent) {
      config->intfConfigIs(Plexa::IntfId(intf))->shapeRateIs(ConfigSmTest::percentRate(percent));
   }
   Pelko::Ptr<ConfigSm> build() {
      auto sm = make();
      Kiv::EventLoop::instance().runUntilIdle();
      return sm;
   }
};

void BM_StartUp(benchmark::State& state) {
   for (auto _ : state) {
      state.PauseTiming();
      Kiv::EventLoop::instance().reset();
      Inputs inputs(static_cast<int>(state.range(0)));
      state.ResumeTiming();
      auto sm = inputs.build();
      benchmark::DoNotOptimize(sm.ptr());
      state.PauseTiming();
      sm.reset();
      state.ResumeTiming();
   }
   state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StartUp)->Arg(64)->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond);

// One port's shape rate changes; its interface machine has the port
// re-resolved.
void BM_OneShapeRateChange(benchmark::State& state) {
   Kiv::EventLoop::instance().reset();
   Inputs inputs(static_cast<int>(state.range(0)));
   auto sm = inputs.build();
   Plexa::IntfId const port("Ethernet1");
   auto const cfg = inputs.config->intfConfig(port);
   int percent = 10;
   for (auto _ : state) {
      percent = percent == 10 ? 20 : 10;
      cfg->shapeRateIs(ConfigSmTest::percentRate(percent));
      Kiv::EventLoop::instance().runUntilIdle();
   }
   if (inputs.status->intfStatus(port)->shapeRate().rate.value() != 1'000'000u * percent)
      state.SkipWithError("the change did not reach the status");
   sm.reset();
}
BENCHMARK(BM_OneShapeRateChange)->Arg(64)->Arg(512)->Arg(4096);

}  // namespace
