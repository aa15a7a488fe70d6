// What the whole switch (bench/WholeSwitch.h) holds in memory at 64, 4,096
// and 16,384 ports, as the allocator counts it (mallinfo2's bytes in use):
//   inputsKiBPerPort   the state the platform gives the agent, made before
//                      start-up (the host's copy of the inputs, hardware
//                      counts included);
//   agentKiBPerPort    what start-up adds: machines, indexes and outputs;
//   processKiBPerPort  both;
//   counterKiB         what one counter costs the whole process: the
//                      process of the switch less that of the same switch
//                      whose hardware reports no counts, per count the
//                      hardware reports (a class on an interface, an
//                      input policer): its hardware input, status,
//                      baseline and running entry.
// QOS_BENCH_CENSUS=1 prints, per entity type, how many the state holds
// after start-up and the bytes of their objects (collection nodes aside).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "bench/WholeSwitch.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "platform/Kiv/Dir.h"
#include "platform/Zephlog/Zephlog.h"

namespace {

using QosBench::traceDir;
using QosBench::WholeSwitch;

double heapBytes() {
   // Returns what the allocator keeps in its caches of freed chunks.
   ::malloc_trim(0);
   return static_cast<double>(::mallinfo2().uordblks);
}

// The counts the hardware reports: a class on an interface of its
// policy-map, an input policer.
std::size_t hardwareCounts(WholeSwitch const& sw) {
   std::size_t n = 0;
   auto const acl = sw.at<Qos::AclSliceHwStatus>("qos/hardware/acl/status/slice/slice0");
   acl->pmapTypeForEach([&](auto const&, auto const& type) {
      type->pmapForEach([&](auto const&, auto const& pmap) {
         pmap->cmapForEach(
             [&](auto const&, auto const& cmap) { n += cmap->counterIntfStatusSize(); });
      });
   });
   auto const policing =
       sw.at<Qos::InterfacePolicingHwStatus>("qos/hardware/policing/status/slice0");
   return n + policing->intfPolicerHwStatusSize();
}

// The hardware's counts taken away before start-up: a switch whose slices
// report nothing.
void hardwareCountsDel(WholeSwitch& sw) {
   sw.at<Kiv::Dir>("qos/hardware/acl/status/slice")->entryDel("slice0");
   sw.at<Kiv::Dir>("qos/hardware/policing/status")->entryDel("slice0");
}

struct Heap {
   double inputs = 0, agent = 0;
   std::size_t counts = 0;
};

Heap heapOf(int ports, bool aggregateLag, bool counts) {
   double const before = heapBytes();
   auto sw = std::make_unique<WholeSwitch>(ports, aggregateLag);
   Heap h;
   h.counts = hardwareCounts(*sw);
   if (!counts) hardwareCountsDel(*sw);
   double const made = heapBytes();
   sw->start();
   if (auto const missing = sw->missing(); !missing.empty())
      throw std::runtime_error("start-up wrote no " + missing);
   h.inputs = made - before;
   h.agent = heapBytes() - made;
   return h;
}

// Entities of each type reachable from the registered paths: their number
// and the bytes of their objects as allocated.
struct Census {
   std::map<std::string, std::pair<std::size_t, std::size_t>> types;
   void add(Kiv::Entity const& e) {
      auto const* t = e.typeInfo();
      auto& [n, bytes] = types[t ? t->name : "?"];
      ++n;
      bytes += ::malloc_usable_size(const_cast<Kiv::Entity*>(&e)) + sizeof(void*);
      if (auto const* dir = dynamic_cast<Kiv::Dir const*>(&e))
         dir->entityPtrIteratorConst([&](auto const&, auto const& c) { add(*c); });
      if (auto const* codec = Kiv::jsonCodec(t); codec && codec->forEachChild)
         codec->forEachChild(e, Kiv::ChildVisitor([&](char const*, std::string const&,
                                                      Kiv::Entity const& c) { add(c); }));
   }
   void print(int ports) const {
      std::fprintf(stderr, "entities at %d ports: type, count, bytes each, bytes per port\n",
                   ports);
      for (auto const& [type, nb] : types)
         std::fprintf(stderr, "%-45s %8zu %6.0f %8.1f\n", type.c_str(), nb.first,
                      double(nb.second) / double(nb.first), double(nb.second) / ports);
   }
};

void census(int ports) {
   WholeSwitch sw(ports);
   sw.start();
   Census c;
   sw.em->forEachUnder("", [&](auto const&, auto const& e) {
      if (e) c.add(*e);
   });
   c.print(ports);
}

void BM_WholeSwitchMemory(benchmark::State& state) {
   (void)traceDir();
   int const ports = static_cast<int>(state.range(0));
   bool const aggregateLag = state.range(1) != 0;
   Heap with, without;
   for (auto _ : state) {
      try {
         with = heapOf(ports, aggregateLag, true);
         without = heapOf(ports, aggregateLag, false);
      } catch (std::exception const& x) {
         state.SkipWithError(x.what());
         return;
      }
   }
   state.counters["inputsKiBPerPort"] = with.inputs / 1024 / ports;
   state.counters["agentKiBPerPort"] = with.agent / 1024 / ports;
   state.counters["processKiBPerPort"] = (with.inputs + with.agent) / 1024 / ports;
   state.counters["counters"] = double(with.counts);
   state.counters["counterKiB"] =
       (with.inputs + with.agent - without.inputs - without.agent) / 1024 / double(with.counts);
   if (state.range(1) == 0 && std::getenv("QOS_BENCH_CENSUS")) census(ports);
}
BENCHMARK(BM_WholeSwitchMemory)
    ->ArgNames({"", "aggregateLag"})
    ->ArgsProduct({{64, 4096, 16384}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
   benchmark::Initialize(&argc, argv);
   if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
   benchmark::RunSpecifiedBenchmarks();
   Zephlog::shutdown();
   std::error_code ignored;
   std::filesystem::remove_all(traceDir(), ignored);
   benchmark::Shutdown();
   return 0;
}
