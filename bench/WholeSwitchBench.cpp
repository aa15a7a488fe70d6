// The whole switch (bench/WholeSwitch.h) at 64, 1,024, 4,096 and 16,384
// ports: start-up, with its time per port and its ratio to a bare write of
// every output the agent wrote (bench/BareWrite.h), and the single changes
// that must cost the same at every size, each with the loop run until idle
// (the agent's share; the service policies' debounce timers stay armed).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Qos/ClassMap/ServicePolicies.h"
#include "Qos/Config/IntfStatusRouting.h"
#include "Qos/Config/PolicingChildren.h"
#include "Qos/Config/TxQueueResolution.h"
#include "Qos/Config/children/SchedulerGroupConfigSm.h"
#include "Qos/Input/IntfConfigPruning.h"
#include "Qos/Input/PolicingSync.h"
#include "Qos/Input/ServicePolicySelection.h"
#include "Qos/Input/TxQueueMerge.h"
#include "Qos/Pfc/IntfPfcStatusSm.h"
#include "Qos/PolicyMap/NamedPolicerFollowers.h"
#include "Qos/Sm/ConfigTreeFollower.h"
#include "bench/BareWrite.h"
#include "bench/WholeSwitch.h"
#include "bench/WorkCounts.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/PolicingEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "platform/Interface/InterfaceEntities.h"
#include "platform/Kiv/ConfigMergeSm.h"
#include "platform/Kiv/Dir.h"
#include "platform/Lag/LagEntities.h"
#include "platform/Zephlog/Zephlog.h"

namespace {

using QosBench::traceDir;
using QosBench::WholeSwitch;

constexpr int sizes[] = {64, 1024, 4096, 16384};

void traceDirIs() {
   (void)traceDir();
}

// The first start-up of a run pays for the code and the allocator's first
// pages; one small switch started before any is measured takes that.
void warmedUp() {
   static bool const warm = [] {
      WholeSwitch sw(64);
      sw.start();
      return true;
   }();
   (void)warm;
}

// The thread's CPU time, so that a shared machine's other work stays out of
// the ratio to the bare write.
double cpuSeconds() {
   timespec t{};
   ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
   return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_WholeSwitchStartUp(benchmark::State& state) {
   traceDirIs();
   int const ports = static_cast<int>(state.range(0));
   bool const aggregateLag = state.range(1) != 0;
   warmedUp();
   double bare = 0, startUp = 0, heap = 0;
   for (auto _ : state) {
      state.PauseTiming();
      auto sw = std::make_unique<WholeSwitch>(ports, aggregateLag);
      ::free(::malloc(1 << 16));
      auto const heapBefore = ::mallinfo2().uordblks;
      double const begin = cpuSeconds();
      state.ResumeTiming();
      sw->start();
      state.PauseTiming();
      startUp += cpuSeconds() - begin;
      heap = static_cast<double>(::mallinfo2().uordblks - heapBefore);
      if (auto const missing = sw->missing(); !missing.empty()) {
         state.SkipWithError(("start-up wrote no " + missing).c_str());
         break;
      }
      QosBench::BareOutputs const outputs(*sw->em);
      double const bareBegin = cpuSeconds();
      auto written = outputs.write();
      bare += cpuSeconds() - bareBegin;
      written.clear();
      sw.reset();
      state.ResumeTiming();
   }
   state.counters["perPort"] = benchmark::Counter(
       ports, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
   state.counters["xBareWrite"] = startUp / bare;
   // What the agent holds once started: machines, indexes and outputs.
   state.counters["agentKiBPerPort"] = heap / 1024 / ports;
}
BENCHMARK(BM_WholeSwitchStartUp)
    ->ArgNames({"", "aggregateLag"})
    ->ArgsProduct({{64, 1024, 4096, 16384}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The switch the changes of one size share, started once; main() releases
// it before the statics of the libraries it uses go.
std::unique_ptr<WholeSwitch>& sharedSwitch() {
   static std::unique_ptr<WholeSwitch> sw;
   return sw;
}

WholeSwitch& switchOf(int ports, bool aggregateLag = false,
                      int groupPorts = QosBench::defaultGroupPorts) {
   auto& sw = sharedSwitch();
   if (!sw || sw->ports() != ports || sw->aggregateLag() != aggregateLag ||
       sw->groupPorts() != groupPorts) {
      static bool const released = [] {
         return std::atexit([] { sharedSwitch().reset(); }) == 0;
      }();
      (void)released;
      sw.reset();
      traceDirIs();
      sw = std::make_unique<WholeSwitch>(ports, aggregateLag, groupPorts);
      sw->start();
   }
   return *sw;
}

Pelko::Ptr<Qos::Input::Config> cliOf(WholeSwitch& sw) {
   return sw.at<Qos::Input::Config>("qos/input/config/cli");
}
Pelko::Ptr<Qos::Input::AclConfig> aclOf(WholeSwitch& sw) {
   return sw.at<Qos::Input::AclConfig>("qos/acl/input/cli");
}
Pelko::Ptr<Qos::ServicePolicyConfig> policyOf(WholeSwitch& sw, int pmap) {
   return cliOf(sw)->servicePolicyConfig(Qos::ServicePolicyKey{
       Qos::mapQos_, Qos::Direction::directionInput_, QosBench::policyMap(pmap)});
}
Plexa::IntfId intf(std::string const& name) {
   return Plexa::IntfId(name);
}
Pelko::Ptr<Qos::IntfPolicerInfoConfig> inputPolicerOf(WholeSwitch& sw, int port) {
   return cliOf(sw)->policingConfig()->intfPolicer(
       Qos::IntfPairKey(intf(QosBench::ethernet(port)), Plexa::IntfId()));
}

// A small input of four ports of the first group, above the command
// line's priority: what it holds does not grow with the switch, and so
// neither may what its leaving or its return costs.
Pelko::Ptr<Qos::Input::Config> smallInput() {
   auto in = Qos::Input::Config::ConfigIs("small");
   in->intfConfigPriorityIs(30);
   for (int p = 1; p <= 4; ++p) {
      auto const e = in->intfConfigIs(intf(QosBench::ethernet(p)));
      e->trustModeIs(Qos::TrustMode::trustDscp_);
      e->defaultDscpIs(Qos::Dscp(10));
   }
   return in;
}

void smallInputIs(WholeSwitch& sw, bool present) {
   static Pelko::Ptr<Qos::Input::Config> const in = smallInput();
   auto const dir = sw.at<Kiv::Dir>("qos/input/config");
   if (present)
      dir->entryIs("small", in);
   else
      dir->entryDel("small");
}

void lagMemberIs(WholeSwitch& sw, int port, bool member) {
   auto const lagConfig = sw.at<Lag::Input::Config>("lag/input/config/cli");
   auto const lagStatus = sw.at<Interface::EthLagIntfStatusDir>("interface/status/eth/lag");
   auto const p = intf(QosBench::ethernet(port));
   auto const lag = intf(QosBench::portChannel(1));
   if (member) {
      lagConfig->phyIntfIs(p)->lagIs(lag);
      lagStatus->intfStatusIs(lag)->memberIs(p);
   } else {
      lagConfig->phyIntf(p)->lagDel();
      lagStatus->intfStatus(lag)->memberDel(p);
   }
}

// One single change: `on` makes it, !on takes it back; the benchmark
// alternates the two.
struct Change {
   char const* name;
   std::function<void(WholeSwitch&, bool on)> make;
};

std::vector<Change> const& changes() {
   static std::vector<Change> const all{
       {"ClassMapMatchCommitted",
        [](WholeSwitch& sw, bool on) {
           auto const c = aclOf(sw)->cmapType(Qos::mapQos_)->cmap(QosBench::classMap(0));
           c->match(Qos::ClassMapMatchOption::matchIpAccessGroup_)
               ->strValueIs(QosBench::acl(on ? 1 : 0));
           c->versionIs(c->version() + 1);
        }},
       {"PolicyMapActionCommitted",
        [](WholeSwitch& sw, bool on) {
           auto const p = aclOf(sw)->pmapType(Qos::mapQos_)->pmap(QosBench::policyMap(0));
           p->classAction(QosBench::classMap(0))
               ->policyAction(Qos::ActionType::actionSetDscp_)
               ->valueIs(on ? 20 : 10);
           p->versionIs(p->version() + 1);
        }},
       {"PfcWatchdogTimeout",
        [](WholeSwitch& sw, bool on) { cliOf(sw)->watchdogTimeoutIs(on ? 2.5 : 1.5); }},
       {"LagLeavesOrJoinsPolicy",
        [](WholeSwitch& sw, bool on) {
           auto const lag = intf(QosBench::portChannel(1));
           if (on)
              policyOf(sw, 0)->intfIdsDel(lag);
           else
              policyOf(sw, 0)->intfIdsIs(lag, true);
        }},
       {"PortMovesToAnotherPolicy",
        [](WholeSwitch& sw, bool on) {
           auto const port = intf(QosBench::ethernet(1));
           policyOf(sw, on ? 0 : 1)->intfIdsDel(port);
           policyOf(sw, on ? 1 : 0)->intfIdsIs(port, true);
        }},
       // Ethernet4 has an input policer of its own, the LAG one too.
       {"PortJoinsOrLeavesLag", [](WholeSwitch& sw, bool on) { lagMemberIs(sw, 4, on); }},
       {"IntfPolicerNamesAnotherProfile",
        [](WholeSwitch& sw, bool on) {
           static double id = 1e6;
           auto const policer = inputPolicerOf(sw, 1);
           policer->policerNameIs(InterfacePolicing::PolicerType::profilePolicer_,
                                  InterfacePolicing::PolicerName(on ? QosBench::ownProfileOf(2)
                                                                    : QosBench::profileOf(0)));
           policer->uniqueIdIs(Qos::UniqueId(++id));
        }},
       {"IntfShapeRate",
        [](WholeSwitch& sw, bool on) {
           Qos::ShapeRate rate;
           rate.rate = Qos::ShapeRateVal(on ? 40 : 50);
           rate.percent = Qos::Percent(on ? 40 : 50);
           cliOf(sw)->intfConfig(intf(QosBench::ethernet(1)))->shapeRateIs(rate);
        }},
       {"HwReadinessFlips",
        [](WholeSwitch& sw, bool on) {
           sw.at<Qos::HwStatus>("qos/hardware/status/global")->hwInitializedIs(!on);
        }},
       {"InputLeavesOrReturns",
        [](WholeSwitch& sw, bool on) {
           static Pelko::Ptr<Kiv::Entity> profile;
           auto const dir = sw.at<Kiv::Dir>("qos/input/config");
           if (on) {
              profile = dir->entryDel("qosProfile");
           } else {
              dir->entryIs("qosProfile", profile);
              profile = nullptr;
           }
        }},
       {"SmallInputLeavesOrReturns", [](WholeSwitch& sw, bool on) { smallInputIs(sw, !on); }},
       {"GlobalSetting", [](WholeSwitch& sw, bool on) { cliOf(sw)->dscpRewriteEnabledIs(!on); }},
       {"SchedulerGroupRate",
        [](WholeSwitch& sw, bool on) {
           Qos::ShapeRate rate;
           rate.rate = Qos::ShapeRateVal(on ? 10'000'000 : 20'000'000);
           cliOf(sw)
               ->intfConfig(intf(QosBench::ethernet(1)))
               ->schedulerGroupConfig("sg")
               ->shapeRateIs(rate);
        }},
       {"PfcPortSetting",
        [](WholeSwitch& sw, bool on) {
           cliOf(sw)
               ->intfConfig(intf(QosBench::ethernet(1)))
               ->pfcPortConfig()
               ->prioritiesIs(on ? 8 : 24);
        }},
   };
   return all;
}

void runChange(benchmark::State& state, Change const& change) {
   auto& sw = switchOf(static_cast<int>(state.range(0)), state.range(1) != 0);
   bool on = false;
   for (auto _ : state) {
      on = !on;
      change.make(sw, on);
      WholeSwitch::settle();
   }
   if (on) {
      change.make(sw, false);
      WholeSwitch::settle();
   }
   // The time per interface with a status, for the changes that reach
   // every interface.
   state.counters["perIntf"] = benchmark::Counter(
       sw.intfs(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The change of that name.
Change const& changeNamed(std::string_view name) {
   return *std::find_if(changes().begin(), changes().end(),
                        [name](Change const& c) { return std::string_view(c.name) == name; });
}

// The change made and undone, each followed by its reaction.
void makeAndUndo(WholeSwitch& sw, Change const& change) {
   for (bool on : {true, false}) {
      change.make(sw, on);
      WholeSwitch::settle();
   }
}

// The LAG join in both LAG modes of interface policing; the others in the
// per-member mode. QOS_BENCH_CHANGES=N runs each change N times instead of
// for a minimum time (a short run pays a large state's cold memory).
bool const registered = [] {
   char const* const fixed = std::getenv("QOS_BENCH_CHANGES");
   for (int ports : sizes)
      for (auto const& change : changes())
         for (int aggregateLag : {0, 1}) {
            if (aggregateLag && std::string_view(change.name) != "PortJoinsOrLeavesLag") continue;
            auto const b = benchmark::RegisterBenchmark(
                ("BM_WholeSwitch/" + std::string(change.name)).c_str(),
                [&change](benchmark::State& s) { runChange(s, change); });
            b->Unit(benchmark::kMicrosecond);
            if (fixed) b->Iterations(std::atoi(fixed));
            if (aggregateLag)
               b->Args({ports, 1})->ArgNames({"", "aggregateLag"});
            else
               b->Arg(ports);
         }
   return true;
}();

// Work counts of single changes, at 64 and 1,024 ports.
std::uint64_t mergedByClassMapCommit(int ports) {
   auto& sw = switchOf(ports);
   auto const& change = changes()[0];
   auto const work = Pelko::workOf(Kiv::ConfigMergeSm::entriesMerged(), [&] {
      change.make(sw, true);
      WholeSwitch::settle();
   });
   change.make(sw, false);
   WholeSwitch::settle();
   return work;
}

bool const counted = QosBench::workCountCheck("WholeSwitch/ClassMapCommitEntriesMerged", {64, 1024},
                                              mergedByClassMapCommit);

// Interfaces and service policies the service-policy machines visit for
// one change and its undoing, after a first round that settles the walks.
// (A commit on settled interfaces visits none, which the tests check.)
std::uint64_t servicePolicyVisits(int ports, Change const& change) {
   auto& sw = switchOf(ports);
   auto const round = [&] { makeAndUndo(sw, change); };
   round();
   return Pelko::workOf(Qos::Agent::ServicePolicies::intfsVisited(), round);
}

bool const visitsCounted = [] {
   for (auto const& change : changes()) {
      std::string const name = change.name;
      if (name != "LagLeavesOrJoinsPolicy" && name != "PortMovesToAnotherPolicy" &&
          name != "PortJoinsOrLeavesLag")
         continue;
      QosBench::workCountCheck("WholeSwitch/ServicePolicyVisits/" + name, {64, 1024},
                               [&change](int ports) { return servicePolicyVisits(ports, change); });
   }
   return true;
}();
// The output entries input selection looks at when the small input leaves
// and when it returns.
std::uint64_t visitedBySmallInput(int ports) {
   auto& sw = switchOf(ports);
   smallInputIs(sw, true);
   WholeSwitch::settle();
   auto const work = Pelko::workOf(Qos::Agent::IntfConfigPruning::entriesVisited(), [&] {
      smallInputIs(sw, false);
      WholeSwitch::settle();
      smallInputIs(sw, true);
      WholeSwitch::settle();
   });
   smallInputIs(sw, false);
   WholeSwitch::settle();
   return work;
}

bool const countedInputs = QosBench::workCountCheck("WholeSwitch/SmallInputEntriesVisited",
                                                    {64, 1024}, visitedBySmallInput);

// The policing records the sync at the small input's start visits, once a
// first round has settled it: none while the policing configurations stay
// as they are, so that it never grows with the switch (a count that may be
// 0, unlike workCountCheck's).
std::uint64_t policingRecordsBySmallInput(int ports) {
   auto& sw = switchOf(ports);
   auto const round = [&] {
      for (bool present : {false, true}) {
         smallInputIs(sw, present);
         WholeSwitch::settle();
      }
   };
   smallInputIs(sw, true);
   WholeSwitch::settle();
   round();
   auto const work = Pelko::workOf(Qos::Agent::PolicingSync::recordsVisited(), round);
   smallInputIs(sw, false);
   WholeSwitch::settle();
   return work;
}

bool const countedPolicing = QosBench::workCheck(
    "WholeSwitch/SmallInputPolicingRecordsVisited", {64, 1024, 4096}, policingRecordsBySmallInput,
    [](std::vector<int> const&, std::vector<std::uint64_t> const& counts) {
       for (auto const c : counts)
          if (c > counts[0]) return std::string("the work grows with the size");
       return std::string();
    });
// The interfaces the scheduler-group machines re-resolve when one port's
// group changes its rate: every port names a group of that name, but only
// the port that defines it reads it.
std::uint64_t reresolvedByGroupRate(int ports) {
   auto& sw = switchOf(ports);
   auto const& change = changeNamed("SchedulerGroupRate");
   auto const work = Pelko::workOf(Qos::Agent::SchedulerGroupConfigSm::reresolved(), [&] {
      change.make(sw, true);
      WholeSwitch::settle();
   });
   change.make(sw, false);
   WholeSwitch::settle();
   return work;
}

bool const groupCounted = QosBench::workCountCheck("WholeSwitch/GroupRateIntfsReresolved",
                                                   {64, 1024}, reresolvedByGroupRate);

// Queue layouts when an input leaves and returns: each reaction lays an
// interface's queues out once, however many of its inputs it changes.
std::uint64_t layoutsByInput(int ports, std::string_view name) {
   auto& sw = switchOf(ports);
   return Pelko::workOf(Qos::Agent::TxQueueResolution::layouts(),
                        [&] { makeAndUndo(sw, changeNamed(name)); });
}

bool const layoutsCounted = [] {
   QosBench::workPerSizeCheck(
       "WholeSwitch/TxQueueLayoutsPerPort/InputLeavesOrReturns", {64, 1024},
       [](int ports) { return layoutsByInput(ports, "InputLeavesOrReturns"); }, 2);
   QosBench::workCountCheck(
       "WholeSwitch/TxQueueLayouts/SmallInputLeavesOrReturns", {64, 1024},
       [](int ports) { return layoutsByInput(ports, "SmallInputLeavesOrReturns"); });
   return true;
}();

// Queue layouts when the hardware readiness falls and rises again: the
// fall lays nothing out (it only withdraws the queues), the rise lays each
// interface with a status out once, however many machines ask for it.
std::uint64_t layoutsByReadinessFlip(int ports) {
   auto& sw = switchOf(ports);
   return Pelko::workOf(Qos::Agent::TxQueueResolution::layouts(),
                        [&] { makeAndUndo(sw, changeNamed("HwReadinessFlips")); });
}

bool const flipLayoutsCounted = QosBench::workCheck(
    "WholeSwitch/TxQueueLayoutsPerIntf/HwReadinessFlips", {64, 1024}, layoutsByReadinessFlip,
    [](std::vector<int> const& sizes, std::vector<std::uint64_t> const& counts) {
       for (std::size_t i = 0; i < counts.size(); ++i) {
          if (counts[i] == 0) return std::string("nothing was counted");
          if (counts[i] > std::uint64_t(sizes[i] + sizes[i] / 4))
             return "more than one layout per interface at " + std::to_string(sizes[i]);
       }
       return std::string();
    });

// Interfaces input selection merges tx-queues for when the readiness
// falls and rises again: none, once a full merge has run, since the flag
// is none of the merge's inputs.
std::uint64_t mergesByReadinessFlip(int ports) {
   auto& sw = switchOf(ports);
   makeAndUndo(sw, changeNamed("HwReadinessFlips"));
   return Pelko::workOf(Qos::Agent::TxQueueMerge::intfsMerged(),
                        [&] { makeAndUndo(sw, changeNamed("HwReadinessFlips")); });
}

bool const flipMergesCounted = QosBench::workCheck(
    "WholeSwitch/TxQueueMerges/HwReadinessFlips", {64, 1024}, mergesByReadinessFlip,
    [](std::vector<int> const& sizes, std::vector<std::uint64_t> const& counts) {
       for (std::size_t i = 0; i < counts.size(); ++i)
          if (counts[i] != 0) return "an interface merged again at " + std::to_string(sizes[i]);
       return std::string();
    });

// Interface statuses populated when the input holding every plain port
// leaves and returns: each of the two reactions populates a status once
// (a plain port's and its sub-interface's), however many of its attributes
// the input gave.
std::uint64_t populationsByInput(int ports) {
   auto& sw = switchOf(ports);
   return Pelko::workOf(Qos::Agent::IntfStatusRouting::populations(),
                        [&] { makeAndUndo(sw, changeNamed("InputLeavesOrReturns")); });
}

bool const populationsCounted = QosBench::workCheck(
    "WholeSwitch/IntfStatusPopulationsPerPort/InputLeavesOrReturns", {64, 1024}, populationsByInput,
    [](std::vector<int> const& sizes, std::vector<std::uint64_t> const& counts) {
       for (std::size_t i = 0; i < counts.size(); ++i)
          if (counts[i] > 2 * std::uint64_t(sizes[i] / 2 + sizes[i] / 4))
             return "more than one population per reaction and status at " +
                    std::to_string(sizes[i]);
       return std::string();
    });

// The numbering entries looked at when Ethernet1's scheduler group leaves
// its status (its sub-interface named it): at most one, however many ports
// have groups.
std::uint64_t numberingVisitedByGroupLeaving(int ports) {
   auto& sw = switchOf(ports);
   auto const port = cliOf(sw)->intfConfig(intf(QosBench::ethernet(1)));
   auto const group = port->schedulerGroupConfig("sg");
   auto const rate = group->shapeRate();
   auto const work = Pelko::workOf(Qos::Agent::IntfStatusRouting::groupNumberingVisited(), [&] {
      port->schedulerGroupConfigDel("sg");
      WholeSwitch::settle();
   });
   port->schedulerGroupConfigIs("sg")->shapeRateIs(rate);
   WholeSwitch::settle();
   return work;
}

bool const groupLeavingCounted = QosBench::workCheck(
    "WholeSwitch/GroupLeavingNumberingVisited", {64, 4096}, numberingVisitedByGroupLeaving,
    [](std::vector<int> const&, std::vector<std::uint64_t> const& counts) {
       for (auto const c : counts) {
          if (c == 0) return std::string("nothing was counted");
          if (c > 1) return std::string("more than one numbering entry visited");
       }
       return std::string();
    });

// A switch with a profile group per eight ports, so that the checks below
// count at 8 and 256 profile groups on 64 and 2,048 ports.
constexpr int smallGroupPorts = 8;

WholeSwitch& switchWithProfileGroups(int groups) {
   return switchOf(groups * smallGroupPorts, false, smallGroupPorts);
}

// A count that stands for a check that reached nothing it measures.
constexpr std::uint64_t nothingReached = ~std::uint64_t(0);

// The entries the policing status's follower (the policy-maps' shared
// policers) visits while Ethernet1's input policer leaves the status and
// returns: none, however many profiles, instances and priority-group
// instances the status holds.
std::uint64_t followerVisitsByIntfPolicerWrites(int groups) {
   auto& sw = switchWithProfileGroups(groups);
   auto const policing = cliOf(sw)->policingConfig();
   Qos::IntfPairKey const key(intf(QosBench::ethernet(1)), Plexa::IntfId());
   auto const status = sw.at<Qos::Status>("qos/status")->policingStatus();
   auto const saved = Kiv::entityValueJson(*policing->intfPolicer(key));
   bool written = false;
   auto const work = Pelko::workOf(Qos::Agent::ConfigTreeFollower::entriesVisited(), [&] {
      policing->intfPolicerDel(key);
      WholeSwitch::settle();
      written = !status->intfPolicer(key);
      Kiv::entityFromJson(*policing->intfPolicerIs(key), saved);
      WholeSwitch::settle();
      written = written && status->intfPolicer(key);
   });
   return written ? work : nothingReached;
}

// The entries it visits while a profile comes and goes: the profile's
// alone, however many the status holds.
std::uint64_t followerVisitsByProfile(int groups) {
   auto& sw = switchWithProfileGroups(groups);
   auto const policing = cliOf(sw)->policingConfig();
   InterfacePolicing::PolicerName const name("extra");
   auto const status = sw.at<Qos::Status>("qos/status")->policingStatus();
   bool written = false;
   auto const work = Pelko::workOf(Qos::Agent::ConfigTreeFollower::entriesVisited(), [&] {
      Kiv::entityFromJson(*policing->profileIs(name), QosBench::profileJson(7, 70'000));
      WholeSwitch::settle();
      written = bool(status->profile(name));
      policing->profileDel(name);
      WholeSwitch::settle();
      written = written && !status->profile(name);
   });
   return written ? work : nothingReached;
}

// The interface sets of packet-size adjustment profiles looked at per
// interface population while Ethernet1 names another profile and its own
// again: its old set and its new one, however many profiles there are.
std::uint64_t pktSizeAdjSetsPerPopulation(int groups) {
   auto& sw = switchWithProfileGroups(groups);
   auto const port = cliOf(sw)->intfConfig(intf(QosBench::ethernet(1)));
   std::uint64_t populations = 0;
   auto const sets = Pelko::workOf(Qos::Agent::PolicingChildren::pktSizeAdjSetsVisited(), [&] {
      populations = Pelko::workOf(Qos::Agent::IntfStatusRouting::populations(), [&] {
         for (int profile : {1, 0}) {
            port->policerPktSizeAdjProfileNameIs(InterfacePolicing::PolicerPktSizeAdjProfileName(
                QosBench::pktSizeProfileOf(profile)));
            WholeSwitch::settle();
         }
      });
   });
   return populations ? (sets + populations - 1) / populations : nothingReached;
}

// Each count at most `bound`, and reached.
QosBench::WorkVerdict atMost(std::uint64_t bound) {
   return [bound](std::vector<int> const&, std::vector<std::uint64_t> const& counts) {
      for (auto const c : counts) {
         if (c == nothingReached) return std::string("the change did not reach the status");
         if (c > bound) return "more than " + std::to_string(bound);
      }
      return std::string();
   };
}

bool const followerCounted =
    QosBench::workCheck("WholeSwitch/FollowerEntriesVisitedPerIntfPolicerStatusWrite", {8, 256},
                        followerVisitsByIntfPolicerWrites, atMost(0)) &&
    QosBench::workCheck(
        "WholeSwitch/FollowerEntriesVisitedPerProfile", {8, 256}, followerVisitsByProfile,
        [](std::vector<int> const& sizes, std::vector<std::uint64_t> const& counts) {
           if (auto const failed = atMost(nothingReached - 1)(sizes, counts); !failed.empty())
              return failed;
           if (counts[0] == 0) return std::string("nothing was counted");
           for (auto const c : counts)
              if (c > counts[0]) return std::string("the work grows with the size");
           return std::string();
        }) &&
    QosBench::workCheck("WholeSwitch/PktSizeAdjSetsVisitedPerPopulation", {8, 256},
                        pktSizeAdjSetsPerPopulation, atMost(2));

// Changes handed to the per-port PFC machines while the agent starts: at
// most two per port.
std::uint64_t pfcPortDispatchesAtStartUp(int ports) {
   sharedSwitch().reset();
   traceDirIs();
   WholeSwitch sw(ports);
   return Pelko::workOf(Qos::Agent::IntfPfcStatusSm::dispatches(), [&] { sw.start(); });
}

bool const pfcCounted = QosBench::workPerSizeCheck("WholeSwitch/PfcPortDispatchesAtStartUp",
                                                   {64, 1024}, pfcPortDispatchesAtStartUp, 2);

// Named-policer followers the agent makes while it starts, per named policer
// of the switch (one per map type, however many policy-maps there are).
std::uint64_t followersPerNamedPolicerAtStartUp(int ports) {
   sharedSwitch().reset();
   traceDirIs();
   WholeSwitch sw(ports);
   auto const made =
       Pelko::workOf(Qos::Agent::NamedPolicerFollowers::followersMade(), [&] { sw.start(); });
   return made / std::uint64_t(sw.at<Qos::Status>("qos/status")->namedPolicerSize());
}

bool const namedPolicersCounted =
    QosBench::workCountCheck("WholeSwitch/NamedPolicerFollowersPerPolicerAtStartUp", {64, 1024},
                             followersPerNamedPolicerAtStartUp);

// The service policies input selection looks at when a port moves to
// another policy and back.
std::uint64_t policiesVisitedByPortMove(int ports) {
   auto& sw = switchOf(ports);
   return Pelko::workOf(Qos::Agent::ServicePolicySelection::policiesVisited(),
                        [&] { makeAndUndo(sw, changeNamed("PortMovesToAnotherPolicy")); });
}

bool const countedPolicies = QosBench::workCountCheck("WholeSwitch/PortMovePoliciesVisited",
                                                      {64, 1024}, policiesVisitedByPortMove);

}  // namespace

int main(int argc, char** argv) {
   benchmark::Initialize(&argc, argv);
   if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
   benchmark::RunSpecifiedBenchmarks();
   sharedSwitch().reset();
   Zephlog::shutdown();
   std::error_code ignored;
   std::filesystem::remove_all(traceDir(), ignored);
   benchmark::Shutdown();
   return 0;
}
