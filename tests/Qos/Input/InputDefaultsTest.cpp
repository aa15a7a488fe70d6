// What counts as a default tx-queue configuration, a default interface entry
// of the resolved configuration, and the same per-drop-precedence WRED
// threshold: tables of one change each.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Qos/Input/IntfConfigPruning.h"
#include "Qos/Input/TxQueueDefaults.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/PolicingEntities.h"

namespace {

using Qos::Agent::dpWredConfigMatches;
using Qos::Agent::isDefaultIntfConfig;
using Qos::Agent::isDefaultTxQueueConfig;

// Checks the predicates that tell a default tx queue or interface entry from a configured one, and
// the one that compares WRED thresholds. Each table row holds a change and the expected answer;
// the loop makes a new entity, applies the change and asks the predicate, so a row shows the
// effect of that change alone. The values here serve the rows that set a whole threshold
// configuration on a queue.
Qos::QueueThresholdConfig thresholds() {
   return Qos::QueueThresholdConfig{10, 20, Qos::QueueThresholdUnit::bytes_, Qos::Percent(5), 1};
}

struct QueueCase {
   std::string name;
   // Changes the entity in place. The rows can use auto& lambdas because this signature fixes the
   // argument type.
   std::function<void(Qos::TxQueueConfig&)> change;
   bool isDefault;
};

TEST(TxQueueDefaults, EveryListedAttributeDecidesAndNothingElse) {
   std::vector<QueueCase> const cases{
       {"untouched", [](auto&) {}, true},
       {"ecnDelayThreshold",
        [](auto& q) {
           // Values are set here and the queue still counts as default, so this attribute on its
           // own does not make a queue configured.
           q.ecnDelayThresholdIs(Qos::EcnDelayThreshold{1, 5});
        },
        true},
       {"shapeRate percent without a rate",
        [](auto& q) {
           Qos::ShapeRate r;
           // Only the rate decides: percent 30 and the shared flag are set, the rate stays as
           // constructed, and the queue is still default. The later shapeRate row sets the rate to
           // 7 and turns the answer.
           r.percent = Qos::Percent(30);
           r.shared = true;
           q.shapeRateIs(r);
        },
        true},
       {"guaranteedBw unit without a value",
        [](auto& q) {
           Qos::GuaranteedBw g;
           // A unit says nothing until bw has a value. The later row that sets bw to 7 leaves the
           // unit alone and is not default.
           g.unit = Qos::GuaranteedBwUnit::guaranteedBwPercent_;
           q.guaranteedBwIs(g);
        },
        true},
       {"empty dpConfig", [](auto& q) { q.dpConfigIs(); }, true},
       {"priority", [](auto& q) { q.priorityIs(Qos::TxQueuePriority::priorityStrict_); }, false},
       {"bandwidth", [](auto& q) { q.bandwidthIs(Qos::Percent(30)); }, false},
       {"bandwidthWeight", [](auto& q) { q.bandwidthWeightIs(Qos::BwWeight(3)); }, false},
       {"shapeRate",
        [](auto& q) {
           Qos::ShapeRate r;
           r.rate = Qos::ShapeRateVal(7);
           q.shapeRateIs(r);
        },
        false},
       {"guaranteedBw",
        [](auto& q) {
           Qos::GuaranteedBw g;
           g.bw = Qos::GuaranteedBwVal(7);
           q.guaranteedBwIs(g);
        },
        false},
       {"ecnConfig", [](auto& q) { q.ecnConfigIs(thresholds()); }, false},
       {"ecnDelayConfig", [](auto& q) { q.ecnDelayConfigIs(thresholds()); }, false},
       {"bufferBasedDecnConfig",
        [](auto& q) {
           q.bufferBasedDecnConfigIs({1, 2});
        },
        false},
       {"delayEcnEnabled", [](auto& q) { q.delayEcnEnabledIs(true); }, false},
       {"schedulerProfile",
        [](auto& q) { q.schedulerProfileIs(Qos::TxQueueSchedulerProfileName("fast")); }, false},
       {"wredConfig", [](auto& q) { q.wredConfigIs(thresholds()); }, false},
       {"nonEctConfig", [](auto& q) { q.nonEctConfigIs(thresholds()); }, false},
       {"dropThresholds",
        [](auto& q) { q.dropThresholdsIs(Qos::DropPrecedence(1), Qos::PercentAllowedZero(0)); },
        false},
       {"dropThreshold",
        [](auto& q) {
           q.dropThresholdIs(Qos::DropThreshold{500, Qos::DropThresholdUnit()});
        },
        false},
       {"dpWredConfig entry",
        [](auto& q) {
           // An empty dpConfig is default, as a row above shows, so it is the entry for drop
           // precedence 0 that tips the answer, not the child that holds it.
           q.dpConfigIs()->dpWredConfigIs(Qos::DropPrecedence(0), 1, 2,
                                          Qos::QueueThresholdUnit::bytes_, Qos::Percent(3), 4);
        },
        false},
       {"weightConfig", [](auto& q) { q.weightConfigIs(1); }, false},
       {"latencyThreshold",
        [](auto& q) {
           q.latencyThresholdIs(Qos::LatencyThreshold{5, Qos::QueueThresholdUnit::microseconds_});
        },
        false},
   };
   for (auto const& c : cases) {
      // A new queue for each row keeps one change from deciding the next: once a row had set the
      // priority, a shared queue would stay non-default and hide what the later rows do.
      auto q = Qos::TxQueueConfig::TxQueueConfigIs(Qos::TxQueue{Qos::TxQueueId(2)});
      c.change(*q);
      // The loop goes on after a failure, so the row's name is needed to tell which attribute was
      // judged wrongly.
      EXPECT_EQ(isDefaultTxQueueConfig(*q), c.isDefault) << c.name;
   }
}

TEST(TxQueueDefaults, WredThresholdsMatchOnlyWithEqualValuesOfTheSameDropPrecedence) {
   auto a = Qos::DpConfig::DpConfigIs("a");
   auto b = Qos::DpConfig::DpConfigIs("b");
   // The limits, unit and percent are fixed, so two results can differ only in the precedence and
   // weight passed in. The result is returned as a pointer to const, the form in which the
   // predicate gets it here.
   auto const make = [](Pelko::Ptr<Qos::DpConfig> const& dp, int precedence, Qos::Weight weight) {
      return Pelko::Ptr<Qos::WredDpThreshold const>(
          dp->dpWredConfigIs(Qos::DropPrecedence(precedence), 1, 2, Qos::QueueThresholdUnit::bytes_,
                             Qos::Percent(3), weight));
   };
   auto const a0 = make(a, 0, 4);
   // Both hold precedence 0 and weight 4 but belong to different DpConfigs, which shows that the
   // owner does not count.
   EXPECT_TRUE(dpWredConfigMatches(a0, make(b, 0, 4)));
   EXPECT_FALSE(dpWredConfigMatches(a0, make(b, 1, 4))) << "held under another name";
   // A third DpConfig keeps weight 5 from being written over the precedence 0 entry that "b"
   // already holds.
   auto const other = Qos::DpConfig::DpConfigIs("c");
   EXPECT_FALSE(dpWredConfigMatches(a0, make(other, 0, 5))) << "another weight";
}

struct EntryCase {
   std::string name;
   std::function<void(Qos::IntfConfig&)> change;
   bool isDefault;
};

TEST(IntfConfigDefaults, EveryAttributeButFabricPfcDlbDecides) {
   // The timeout is 3 in both timer rows, so the flag alone separates them: clear, the timeout is
   // ignored; set, the entry is no longer default. The rows capture this lambda by reference,
   // which holds because they run within this test.
   auto const timer = [](bool flag) {
      Pfc::PortTimerConfig t;
      t.usePortTimerValues = flag;
      t.timeout = 3;
      return t;
   };
   // Zero is a value here, not an absence: a default CoS, default DSCP or scheduler compensation
   // of 0 makes the entry non-default. Turning the PFC watchdog off counts too, while a PFC port
   // with nothing changed does not.
   std::vector<EntryCase> const cases{
       {"untouched", [](auto&) {}, true},
       {"fabricPfcDlb", [](auto& c) { c.fabricPfcDlbIs(1); }, true},
       {"default PFC port", [](auto& c) { c.pfcPortConfigIs("p"); }, true},
       {"PFC timer values behind a clear flag",
        [&](auto& c) { c.pfcPortConfigIs("p")->portTimerConfigIs(timer(false)); }, true},
       {"shapeRate rate 838000001 with a percent",
        [](auto& c) {
           // The rate is left as constructed; setting the percent to 10 does not make the entry
           // configured.
           Qos::ShapeRate r;
           r.percent = Qos::Percent(10);
           c.shapeRateIs(r);
        },
        true},
       {"PFC timer flag", [&](auto& c) { c.pfcPortConfigIs("p")->portTimerConfigIs(timer(true)); },
        false},
       {"PFC enabled", [](auto& c) { c.pfcPortConfigIs("p")->enabledIs(true); }, false},
       {"PFC priorities", [](auto& c) { c.pfcPortConfigIs("p")->prioritiesIs(4); }, false},
       {"PFC watchdog off", [](auto& c) { c.pfcPortConfigIs("p")->watchdogEnabledIs(false); },
        false},
       {"PFC watchdog action",
        [](auto& c) { c.pfcPortConfigIs("p")->watchdogPortActionIs(Pfc::WatchdogAction::drop); },
        false},
       {"trustMode", [](auto& c) { c.trustModeIs(Qos::TrustMode::trustCos_); }, false},
       {"defaultCos", [](auto& c) { c.defaultCosIs(Qos::Cos(0)); }, false},
       {"defaultDscp", [](auto& c) { c.defaultDscpIs(Qos::Dscp(0)); }, false},
       {"schedulerCompensation",
        [](auto& c) { c.schedulerCompensationIs(Qos::SchedulerCompensation(0)); }, false},
       {"schedulerGroupName", [](auto& c) { c.schedulerGroupNameIs("g"); }, false},
       {"schedulerGroupConfig", [](auto& c) { c.schedulerGroupConfigIs("g"); }, false},
       {"dscpPreserve", [](auto& c) { c.dscpPreserveIpMplsEncapModeIs(true); }, false},
       {"txQueueConfig", [](auto& c) { c.txQueueConfigIs(Qos::TxQueue{Qos::TxQueueId(0)}); },
        false},
       {"dscpRewriteMapName", [](auto& c) { c.dscpRewriteMapNameIs(Qos::DscpRewriteMapName("m")); },
        false},
       {"tcDpToExpMapName", [](auto& c) { c.tcDpToExpMapNameIs(Qos::TcDpToExpMapName("m")); },
        false},
       {"cosToTcProfileName", [](auto& c) { c.cosToTcProfileNameIs(Qos::CosToTcProfileName("p")); },
        false},
       {"expToTcProfileName", [](auto& c) { c.expToTcProfileNameIs(Qos::ExpToTcProfileName("p")); },
        false},
       {"dscpToTcMapName", [](auto& c) { c.dscpToTcMapNameIs(Qos::DscpToTcMapName("m")); }, false},
       {"dscpToDscpRewriteMapName",
        [](auto& c) { c.dscpToDscpRewriteMapNameIs(Qos::DscpToDscpMapName("m")); }, false},
       {"tcToCosMapName", [](auto& c) { c.tcToCosMapNameIs(Qos::TcToCosMapName("m")); }, false},
       {"cpuTcToCosMapName", [](auto& c) { c.cpuTcToCosMapNameIs(Qos::TcToCosMapName("m")); },
        false},
       {"policerPktSizeAdjProfileName",
        [](auto& c) {
           c.policerPktSizeAdjProfileNameIs(InterfacePolicing::PolicerPktSizeAdjProfileName("p"));
        },
        false},
   };
   for (auto const& c : cases) {
      // Made anew for each row, so that a child such as the PFC port of one row is not there in
      // the next.
      auto e = Qos::IntfConfig::IntfConfigIs(Plexa::IntfId("Ethernet1"));
      c.change(*e);
      EXPECT_EQ(isDefaultIntfConfig(*e), c.isDefault) << c.name;
   }
}

}  // namespace
