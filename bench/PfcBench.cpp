// The PFC status mirror alone, on a QoS status of n ports that each carry a
// PFC port status with priorities and watchdog timers: its start-up per
// port, which must stay flat as n grows, and the two single changes that
// must cost the same at every size (the global watchdog timeout, one
// port's priorities). The work-count checks count what the PFC machines
// are handed for each change; the start-up's count is checked on the whole
// switch (WholeSwitchBench.cpp).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "Qos/Pfc/IntfPfcStatusSm.h"
#include "Qos/Pfc/PfcStatusSm.h"
#include "bench/WorkCounts.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Kiv/EventLoop.h"

namespace {

using Qos::Agent::IntfPfcStatusSm;
using Qos::Agent::PfcStatusSm;

Plexa::IntfId port(int p) {
   return Plexa::IntfId("Ethernet" + std::to_string(p));
}

// The resolved status the mirror starts on, as the configuration state
// machine leaves it: global watchdog settings and n ports with PFC.
struct PfcSwitch {
   explicit PfcSwitch(int ports) {
      Kiv::EventLoop::instance().reset();
      status->watchdogTimeoutIs(1.5);
      status->watchdogPollingIntervalIs(0.5);
      status->rxPfcPrioritiesHonoredIs(24);
      Pfc::PortTimerConfig timers;
      timers.usePortTimerValues = true;
      timers.timeout = 2;
      timers.pollingInterval = 0.5;
      for (int p = 1; p <= ports; ++p) {
         auto const pfc = status->intfStatusIs(port(p))->pfcPortStatusIs(port(p).stringValue());
         pfc->enabledIs(true);
         pfc->prioritiesIs(24);
         pfc->watchdogPortActionIs(Pfc::WatchdogAction::drop);
         if (p % 2) pfc->portTimerConfigIs(timers);
      }
   }
   void start() {
      mirror = PfcStatusSm::PfcStatusSmIs(status, pfcConfig);
      Kiv::EventLoop::instance().runUntilIdle();
   }

   Pelko::Ptr<Qos::Status> status = Qos::Status::StatusIs("status");
   Pelko::Ptr<Pfc::Config> pfcConfig = Pfc::Config::ConfigIs("config");
   Pelko::Ptr<PfcStatusSm> mirror;
};

// What the PFC machines were handed while fn ran.
std::uint64_t dispatchesOf(std::function<void()> const& fn) {
   std::uint64_t ports = 0;
   std::uint64_t const mirror = Pelko::workOf(PfcStatusSm::dispatches(), [&] {
      ports = Pelko::workOf(IntfPfcStatusSm::dispatches(), fn);
   });
   return mirror + ports;
}

// Each iteration tears its switch down before the next is built. Left to
// its defaults the allocator hands the freed top of the heap and its large
// blocks back to the system once they pass its thresholds, which only the
// larger sizes do, and the next start-up then pays page faults the smaller
// sizes never see. The heap is kept instead, so every size starts up on a
// heap already faulted in, as the smaller ones do by default.
void keepHeapBetweenIterations() {
#if defined(__GLIBC__)
   static bool const kept = [] {
      mallopt(M_MMAP_THRESHOLD, 32 << 20);
      mallopt(M_TRIM_THRESHOLD, 1 << 30);
      return true;
   }();
   (void)kept;
#endif
}

void BM_PfcStartUp(benchmark::State& state) {
   int const ports = static_cast<int>(state.range(0));
   keepHeapBetweenIterations();
   for (auto _ : state) {
      state.PauseTiming();
      auto sw = std::make_unique<PfcSwitch>(ports);
      state.ResumeTiming();
      sw->start();
      state.PauseTiming();
      if (sw->pfcConfig->portConfigSize() != std::size_t(ports))
         state.SkipWithError("a port has no entry");
      sw.reset();
      state.ResumeTiming();
   }
   state.counters["perPort"] = benchmark::Counter(
       ports, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PfcStartUp)->Arg(64)->Arg(1024)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond);

// One change: `on` makes it, !on takes it back.
using Change = std::function<void(PfcSwitch&, bool on)>;

void watchdogTimeout(PfcSwitch& sw, bool on) {
   sw.status->watchdogTimeoutIs(on ? 2.5 : 1.5);
}
void portPriorities(PfcSwitch& sw, bool on) {
   sw.status->intfStatus(port(1))->pfcPortStatus()->prioritiesIs(on ? 8 : 24);
}

void runChange(benchmark::State& state, Change const& change) {
   PfcSwitch sw(static_cast<int>(state.range(0)));
   sw.start();
   bool on = false;
   for (auto _ : state) {
      on = !on;
      change(sw, on);
      Kiv::EventLoop::instance().runUntilIdle();
   }
}

void BM_PfcWatchdogTimeout(benchmark::State& state) {
   runChange(state, watchdogTimeout);
}
void BM_PfcPortPriorities(benchmark::State& state) {
   runChange(state, portPriorities);
}
BENCHMARK(BM_PfcWatchdogTimeout)->Arg(64)->Arg(4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PfcPortPriorities)->Arg(64)->Arg(4096)->Unit(benchmark::kMicrosecond);

// A change and its reverse.
QosBench::WorkAt changeDispatches(Change change) {
   return [change](int ports) {
      PfcSwitch sw(ports);
      sw.start();
      return dispatchesOf([&] {
         change(sw, true);
         change(sw, false);
         Kiv::EventLoop::instance().runUntilIdle();
      });
   };
}

bool const counted = QosBench::workCountCheck("Pfc/WatchdogTimeoutDispatches", {64, 1024},
                                              changeDispatches(watchdogTimeout)) &&
                     QosBench::workCountCheck("Pfc/PortPrioritiesDispatches", {64, 1024},
                                              changeDispatches(portPriorities));

}  // namespace
