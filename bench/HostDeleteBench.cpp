// What a delete change costs the host: the entry it names removed from an
// input whose other entries grow with the switch. The cost stays what the
// delete removes: compare /4096 with /64.
#include <benchmark/benchmark.h>

#include <string>

#include "host/Changes.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/InputEntities.h"
#include "platform/Pelko/Ptr.h"

namespace {

constexpr int queuesPerPort = 8;

Plexa::IntfId port(int i) {
   return Plexa::IntfId("Ethernet" + std::to_string(i + 1));
}

void queuesIs(Qos::IntfConfig& intf) {
   for (int q = 0; q < queuesPerPort; ++q)
      intf.txQueueConfigIs(Qos::TxQueue{static_cast<std::uint8_t>(q)})->bandwidthIs(10);
}

// An input with `ports` ports, each with its queues and ECN counters.
Pelko::Ptr<Qos::Input::Config> inputOf(int ports) {
   auto input = Qos::Input::Config::ConfigIs("cli");
   for (int i = 0; i < ports; ++i) {
      queuesIs(*input->intfConfigIs(port(i)));
      input->ecnIntfCounterConfigIs(port(i));
   }
   return input;
}

void BM_DeleteOneQueue(benchmark::State& state) {
   auto const ports = static_cast<int>(state.range(0));
   auto const input = inputOf(ports);
   auto const intf = input->intfConfig(port(ports / 2));
   std::string const path = "intfConfig/" + port(ports / 2).stringValue() + "/txQueueConfig/3:0";
   for (auto _ : state) {
      Host::deleteEntry(*input, path);
      intf->txQueueConfigIs(Qos::TxQueue{3});
   }
}
BENCHMARK(BM_DeleteOneQueue)->Arg(64)->Arg(4096);

void BM_DeleteOnePort(benchmark::State& state) {
   auto const ports = static_cast<int>(state.range(0));
   auto const input = inputOf(ports);
   auto const victim = port(ports / 2);
   std::string const path = "intfConfig/" + victim.stringValue();
   for (auto _ : state) {
      Host::deleteEntry(*input, path);
      queuesIs(*input->intfConfigIs(victim));
   }
}
BENCHMARK(BM_DeleteOnePort)->Arg(64)->Arg(4096);

}  // namespace
