// Interface policing at growing sizes: one interface policer's commit, as
// a request and applied to the status; the start-up with one policer per
// interface; a profile whose creation cascades to 1,000 interface policers
// among others; a port joining a LAG of many members in per-member mode.
// A change must cost what it changes, a start-up what it starts.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Qos/Config/PolicingChildren.h"
#include "Qos/Policing/IntfPolicerStatus.h"
#include "bench/WorkCounts.h"
#include "platform/Kiv/EventLoop.h"
#include "platform/Runa/TaskSchedulerRoot.h"
#include "tests/Qos/Policing/PolicingTestSupport.h"
#include "tests/support/ConfigSmInputs.h"

namespace {

using PolicingTest::in;
using PolicingTest::PolicingInputs;
using PolicingTest::portKey;
using Qos::Agent::InterfacePolicingSm;
using Qos::Agent::IntfPolicerStatus;

std::string port(int i) {
   return "Ethernet" + std::to_string(i + 1);
}

void runLoop() {
   Kiv::EventLoop::instance().runUntilIdle();
}

// n ports, each with an input policer naming the profile "gold", and
// `others` more naming "silver".
struct Policing {
   Policing(int n, int others = 0) {
      Runa::TaskSchedulerRoot::instance().yieldBudgetIs({.checks = 0});
      in.profile("gold", 1);
      in.profile("silver", 2);
      for (int i = 0; i < n; ++i) {
         in.member(port(i).c_str(), "");
         in.intfPolicer(PolicingTest::in, portKey(port(i).c_str()), "gold", "", 10 + i);
      }
      for (int i = n; i < n + others; ++i)
         in.intfPolicer(PolicingTest::in, portKey(port(i).c_str()), "silver", "", 10 + i);
   }
   ~Policing() {
      task.reset();
      sm.reset();
      Runa::TaskSchedulerRoot::instance().reset();
   }
   void start() {
      sm = in.machine();
      task = in.task();
      runLoop();
   }
   PolicingInputs in;
   Pelko::Ptr<InterfacePolicingSm> sm;
   Pelko::Ptr<Qos::Agent::QosInterfacePolicingCodefSm> task;
};

// One policer committed again, with a new identity: its request (the
// machine alone).
void BM_IntfPolicerCommit(benchmark::State& state) {
   Policing p(static_cast<int>(state.range(0)));
   p.sm = p.in.machine();
   auto const entry = p.in.config->intfPolicer(portKey("Ethernet1"));
   double id = 1e6;
   for (auto _ : state) {
      entry->uniqueIdIs(++id);
      state.PauseTiming();
      p.in.requests->requestDelAll();
      state.ResumeTiming();
   }
}
BENCHMARK(BM_IntfPolicerCommit)->Arg(64)->Arg(4096)->Unit(benchmark::kMicrosecond);

// One policer committed again and applied: request, task run, status.
void BM_IntfPolicerStatusChange(benchmark::State& state) {
   Policing p(static_cast<int>(state.range(0)));
   p.start();
   auto const entry = p.in.config->intfPolicer(portKey("Ethernet1"));
   double id = 1e6;
   for (auto _ : state) {
      entry->uniqueIdIs(++id);
      runLoop();
   }
   if (p.in.status->intfPolicer(portKey("Ethernet1"))->uniqueId() != Qos::UniqueId(id))
      state.SkipWithError("the change did not reach the status");
}
BENCHMARK(BM_IntfPolicerStatusChange)->Arg(64)->Arg(4096)->Unit(benchmark::kMicrosecond);

// Start-up with one policer per interface: the machine's replay, the task
// working it off. The time per interface must not grow with n.
void BM_PolicingStartUp(benchmark::State& state) {
   int const n = static_cast<int>(state.range(0));
   for (auto _ : state) {
      state.PauseTiming();
      auto p = std::make_unique<Policing>(n);
      state.ResumeTiming();
      p->start();
      state.PauseTiming();
      if (p->in.status->intfPolicerSize() != static_cast<std::size_t>(n))
         state.SkipWithError("not every policer was applied");
      p.reset();
      state.ResumeTiming();
   }
   state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PolicingStartUp)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond);

// The profile "gold" arriving: its creation cascade applies its 1,000
// users, whatever else the configuration holds.
void BM_ProfileCascade(benchmark::State& state) {
   int const others = static_cast<int>(state.range(0));
   for (auto _ : state) {
      state.PauseTiming();
      auto p = std::make_unique<Policing>(1000, others);
      p->in.config->profileDel(InterfacePolicing::PolicerName("gold"));
      p->start();
      // The allocator merges the chunks the set-up freed at its next large
      // request: that cost grows with the set-up, not with the cascade.
      ::free(::malloc(1 << 16));
      state.ResumeTiming();
      p->in.profile("gold", 3);
      runLoop();
      state.PauseTiming();
      if (p->in.status->intfPolicerSize() != static_cast<std::size_t>(1000 + others))
         state.SkipWithError("the cascade did not apply every user");
      p.reset();
      state.ResumeTiming();
   }
}
BENCHMARK(BM_ProfileCascade)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond);

// The configuration state machine with a LAG of `members` ports and four
// policers on the LAG and its sub-interface, the hardware ready and LAG
// policers per member; the last port joins.
struct LagJoin {
   explicit LagJoin(int members) {
      Runa::TaskSchedulerRoot::instance().yieldBudgetIs({.checks = 0});
      in.hwStatus->hwInitializedIs(true);
      auto const pc = in.config->policingConfigIs();
      auto const lag = Plexa::IntfId("Port-Channel1");
      for (int i = 0; i <= members; ++i) {
         in.phyDir->intfStatusIs(Plexa::IntfId(port(i)));
         if (i < members) in.lagConfig->phyIntfIs(Plexa::IntfId(port(i)))->lagIs(lag);
      }
      auto const policer = [&](auto const& entry) {
         entry->policerNameIs(PolicingTest::Type::profilePolicer_,
                              InterfacePolicing::PolicerName("gold"));
         entry->uniqueIdIs(5);
      };
      policer(pc->intfPolicerIs(PolicingTest::lagKey("Port-Channel1")));
      policer(pc->intfPolicerOutputIs(PolicingTest::lagKey("Port-Channel1")));
      policer(pc->intfPolicerCpuIs(PolicingTest::lagKey("Port-Channel1")));
      policer(pc->intfPolicerIs(PolicingTest::lagKey("Port-Channel1.7")));
      sm = in.make();
      runLoop();
      joining = Plexa::IntfId(port(members));
   }
   ~LagJoin() {
      sm.reset();
      Runa::TaskSchedulerRoot::instance().reset();
   }
   void join() { in.lagConfig->phyIntfIs(joining)->lagIs(Plexa::IntfId("Port-Channel1")); }

   ConfigSmTest::ConfigSmInputs in;
   Pelko::Ptr<Qos::Agent::ConfigSm> sm;
   Plexa::IntfId joining;
};

void BM_LagMemberJoin(benchmark::State& state) {
   for (auto _ : state) {
      state.PauseTiming();
      auto j = std::make_unique<LagJoin>(static_cast<int>(state.range(0)));
      state.ResumeTiming();
      j->join();
      runLoop();
      state.PauseTiming();
      j.reset();
      state.ResumeTiming();
   }
}
BENCHMARK(BM_LagMemberJoin)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);

// The work checks: requests made, entries the machine looks at and status
// keys the task visits, together.
template <class Fn>
std::uint64_t policingWork(Fn&& fn) {
   auto const& made = InterfacePolicingSm::requestsMade();
   auto const& visited = InterfacePolicingSm::entriesVisited();
   auto const& keys = IntfPolicerStatus::keysVisited();
   std::uint64_t const before = made.count() + visited.count() + keys.count();
   fn();
   return made.count() + visited.count() + keys.count() - before;
}

std::uint64_t commitWork(int n) {
   Policing p(n);
   p.start();
   auto const entry = p.in.config->intfPolicer(portKey("Ethernet1"));
   return policingWork([&] {
      entry->uniqueIdIs(1e6);
      runLoop();
   });
}

std::uint64_t workPerInterfaceAtStartUp(int n) {
   Policing p(n);
   return policingWork([&] { p.start(); }) * 64 / static_cast<std::uint64_t>(n);
}

std::uint64_t cascadeWork(int others) {
   Policing p(1000, others);
   p.in.config->profileDel(InterfacePolicing::PolicerName("gold"));
   p.start();
   return policingWork([&] {
      p.in.profile("gold", 3);
      runLoop();
   });
}

std::uint64_t joinWork(int members) {
   LagJoin j(members);
   return policingWork([&] {
      j.join();
      runLoop();
   });
}

bool const counted =
    QosBench::workCountCheck("Policing/IntfPolicerCommit", {64, 4096}, commitWork) &&
    QosBench::workCountCheck("Policing/StartUpPerInterface", {64, 4096}, workPerInterfaceAtStartUp,
                             1.05) &&
    QosBench::workCountCheck("Policing/ProfileCascade", {64, 4096}, cascadeWork) &&
    QosBench::workCountCheck("Policing/LagMemberJoin", {16, 256}, joinWork);

}  // namespace
