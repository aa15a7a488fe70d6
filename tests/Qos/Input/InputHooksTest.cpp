// Every attribute that input selection follows reaches the routine that
// chooses it again. Each row writes one attribute of a running agent's
// inputs (the value it holds already: a write publishes all the same) and
// names the forwarder's line it must trace; an attribute whose change went
// nowhere would trace nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/Pfc/PfcEntities.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/NamedMapEntities.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Input/MergeTestSupport.h"

namespace InputTest {
namespace {

// Builds one input with a full set of children, starts the agent on it and runs the whole table
// against that one agent. For each row a new capture is opened, the row writes through a pointer
// kept in Followed, run() lets the agent react, and the row's line must be among those traced. The
// rows share state and are not undone, so their order is part of the test. This key is the service
// policy that made() creates, and its name p1 returns in the line expected of the intfIds row.
Qos::ServicePolicyKey const policy{Qos::MapType::mapQos_, Qos::Direction::directionInput_,
                                   Pelko::String("p1")};

// An input "a" whose Ethernet1 has every child a reactor follows.
struct Followed {
   // The rows write through these pointers and do not look the entities up again, so each must
   // still be the one the agent follows when its row runs. That is why the rows that replace a
   // child come last.
   Pelko::Ptr<Qos::Input::Config> in;
   Pelko::Ptr<Qos::IntfConfig> e;
   Pelko::Ptr<Qos::TxQueueConfig> q;
   // Good for writes only while it is the queue's own child: after the row that deletes dpConfig,
   // a write through this pointer would no longer change the queue's configuration.
   Pelko::Ptr<Qos::DpConfig> dp;
   Pelko::Ptr<Qos::SchedulerGroupConfig> g;
   // The row that puts "other" in its place leaves this pointer on the former child, so rows that
   // write PFC attributes belong before it.
   Pelko::Ptr<Pfc::PortConfig> pfc;
   Pelko::Ptr<Qos::EcnIntfCounterConfig> ecn;
   // The entry of queue 0, for the counterEnable row; the row that adds a counter goes through the
   // parent above and makes queue 2.
   Pelko::Ptr<Qos::EcnTxQueueCounterConfig> ecnQueue;
   Pelko::Ptr<Qos::ServicePolicyConfig> sp;
};

struct Row {
   // Goes only into the failure message. Attributes that exist on more than one entity carry a
   // prefix to tell them apart, such as "queue shapeRate" and "group shapeRate".
   char const* attribute;
   // Makes a single write, as a second one would leave open which of them caused the line.
   std::function<void(Followed&)> write;
   // The full text of one trace line, not a part of it. Where it ends in an interface, the match
   // also proves that the change was taken to the right one, as with Ethernet2 in the intfConfig
   // row.
   std::string line;
};

// The prefix holds the name of the input, so it fits only the one that made() calls "a"; another
// name there would fail the whole table.
std::string forwarder(std::string const& rest) {
   return "InputConfigSm( a )::" + rest;
}

// Besides the rows that write back a held value, some clear what made() never set, such as
// ecnConfig, and some bring a new value or child, such as queue 1, group g2 or interface
// Ethernet2. Each must be traced alike. A new row should use a queue, group or interface no
// earlier row has made if it is meant to test a new child.
std::vector<Row> const rows{
    // The interface entry's selections.
    {"schedulerCompensation",
     [](Followed& f) { f.e->schedulerCompensationIs(f.e->schedulerCompensation()); },
     forwarder("doFindBestSchedulerCompensation")},
    {"fabricPfcDlb", [](Followed& f) { f.e->fabricPfcDlbIs(f.e->fabricPfcDlb()); },
     forwarder("doFindBestFabricPfcDlb : Ethernet1")},
    {"defaultCos", [](Followed& f) { f.e->defaultCosIs(f.e->defaultCos()); },
     forwarder("doFindBestDefaultCos : Ethernet1")},
    {"defaultDscp", [](Followed& f) { f.e->defaultDscpIs(f.e->defaultDscp()); },
     forwarder("doFindBestDefaultDscp : Ethernet1")},
    {"trustMode", [](Followed& f) { f.e->trustModeIs(f.e->trustMode()); },
     forwarder("doFindBestTrustMode : Ethernet1")},
    {"shapeRate", [](Followed& f) { f.e->shapeRateIs(f.e->shapeRate()); },
     forwarder("doFindBestShapeRate : Ethernet1")},
    {"guaranteedBw", [](Followed& f) { f.e->guaranteedBwIs(f.e->guaranteedBw()); },
     forwarder("doFindBestGuaranteedBw : Ethernet1")},
    {"dscpRewriteMapName",
     [](Followed& f) { f.e->dscpRewriteMapNameIs(f.e->dscpRewriteMapName()); },
     forwarder("doFindBestDscpRewriteMap : Ethernet1")},
    {"tcDpToExpMapName", [](Followed& f) { f.e->tcDpToExpMapNameIs(f.e->tcDpToExpMapName()); },
     forwarder("doFindBestTcDpToExpNamedMap : Ethernet1")},
    {"dscpPreserveIpMplsEncapMode",
     [](Followed& f) { f.e->dscpPreserveIpMplsEncapModeIs(f.e->dscpPreserveIpMplsEncapMode()); },
     forwarder("doFindBestDscpPreserveMode ( Ethernet1 )")},
    {"cosToTcProfileName",
     [](Followed& f) { f.e->cosToTcProfileNameIs(f.e->cosToTcProfileName()); },
     forwarder("doFindBestCosToTcProfile ( Ethernet1 )")},
    {"expToTcProfileName",
     [](Followed& f) { f.e->expToTcProfileNameIs(f.e->expToTcProfileName()); },
     forwarder("doFindBestExpToTcProfile ( Ethernet1 )")},
    {"dscpToTcMapName", [](Followed& f) { f.e->dscpToTcMapNameIs(f.e->dscpToTcMapName()); },
     forwarder("doFindBestDscpToTcNamedMap ( Ethernet1 )")},
    {"dscpToDscpRewriteMapName",
     [](Followed& f) { f.e->dscpToDscpRewriteMapNameIs(f.e->dscpToDscpRewriteMapName()); },
     forwarder("doFindBestDscpToDscpNamedMap ( Ethernet1 )")},
    {"tcToCosMapName", [](Followed& f) { f.e->tcToCosMapNameIs(f.e->tcToCosMapName()); },
     forwarder("doFindBestTcToCosNamedMap ( Ethernet1 )")},
    {"cpuTcToCosMapName", [](Followed& f) { f.e->cpuTcToCosMapNameIs(f.e->cpuTcToCosMapName()); },
     forwarder("doFindBestCpuTcToCosNamedMap ( Ethernet1 )")},
    {"policerPktSizeAdjProfileName",
     [](Followed& f) { f.e->policerPktSizeAdjProfileNameIs(f.e->policerPktSizeAdjProfileName()); },
     forwarder("handlePolicerPktSizeAdjProfileName ( Ethernet1 )")},
    {"schedulerGroupName",
     [](Followed& f) { f.e->schedulerGroupNameIs(f.e->schedulerGroupName()); },
     forwarder("doFindBestSchedulerGroupName : Ethernet1")},
    // The interface entry's children.
    {"txQueueConfig", [](Followed& f) { f.e->txQueueConfigIs(txq(1)); },
     forwarder("doFindBestIntfTxQueueConfig : Ethernet1")},
    {"schedulerGroupConfig", [](Followed& f) { f.e->schedulerGroupConfigIs("g2"); },
     forwarder("doFindBestIntfSchedulerGroupConfig : Ethernet1")},
    // A tx queue's attributes.
    {"priority", [](Followed& f) { f.q->priorityIs(f.q->priority()); },
     forwarder("doFindBestIntfTxQueueConfig : Ethernet1")},
    {"bandwidth", [](Followed& f) { f.q->bandwidthIs(f.q->bandwidth()); },
     forwarder("doFindBestIntfTxQueueConfig : Ethernet1")},
    {"bandwidthWeight", [](Followed& f) { f.q->bandwidthWeightIs(f.q->bandwidthWeight()); },
     forwarder("doFindBestIntfTxQueueConfig : Ethernet1")},
    {"queue shapeRate", [](Followed& f) { f.q->shapeRateIs(f.q->shapeRate()); },
     forwarder("doFindBestIntfTxQueueConfig : Ethernet1")},
    {"ecnConfig", [](Followed& f) { f.q->ecnConfigDel(); },
     forwarder("doFindBestIntfTxQueueConfig : Ethernet1")},
    {"ecnDelayConfig", [](Followed& f) { f.q->ecnDelayConfigDel(); },
     forwarder("doFindBestIntfTxQueueConfig : Ethernet1")},
    {"wredConfig", [](Followed& f) { f.q->wredConfigDel(); },
     forwarder("doFindBestIntfTxQueueConfig : Ethernet1")},
    {"nonEctConfig", [](Followed& f) { f.q->nonEctConfigDel(); },
     forwarder("doFindBestIntfTxQueueConfig : Ethernet1")},
    {"weightConfig", [](Followed& f) { f.q->weightConfigIs(f.q->weightConfig()); },
     forwarder("doFindBestIntfTxQueueConfig : Ethernet1")},
    {"dropThresholds",
     [](Followed& f) { f.q->dropThresholdsIs(Qos::DropPrecedence(1), Qos::PercentAllowedZero(5)); },
     forwarder("doFindBestIntfTxQueueConfig : Ethernet1")},
    {"dropThreshold", [](Followed& f) { f.q->dropThresholdIs(f.q->dropThreshold()); },
     forwarder("doFindBestIntfTxQueueConfig : Ethernet1")},
    {"queue guaranteedBw", [](Followed& f) { f.q->guaranteedBwIs(f.q->guaranteedBw()); },
     forwarder("doFindBestIntfTxQueueConfig : Ethernet1")},
    {"delayEcnEnabled", [](Followed& f) { f.q->delayEcnEnabledIs(f.q->delayEcnEnabled()); },
     forwarder("doFindBestIntfTxQueueConfig : Ethernet1")},
    {"ecnDelayThreshold", [](Followed& f) { f.q->ecnDelayThresholdIs(f.q->ecnDelayThreshold()); },
     forwarder("doFindBestIntfTxQueueConfig : Ethernet1")},
    {"latencyThreshold", [](Followed& f) { f.q->latencyThresholdIs(f.q->latencyThreshold()); },
     forwarder("doFindBestIntfTxQueueConfig : Ethernet1")},
    {"bufferBasedDecnConfig", [](Followed& f) { f.q->bufferBasedDecnConfigDel(); },
     forwarder("doFindBestIntfTxQueueConfig : Ethernet1")},
    {"schedulerProfile", [](Followed& f) { f.q->schedulerProfileIs(f.q->schedulerProfile()); },
     forwarder("doFindBestIntfTxQueueConfig : Ethernet1")},
    {"dpWredConfig",
     [](Followed& f) {
        // Drop precedence 1 is new to this dpConfig, which made() leaves empty. The change sits
        // below the queue, yet the line expected is that of the tx-queue selection for Ethernet1,
        // the same as for the queue's own attributes.
        f.dp->dpWredConfigIs(Qos::DropPrecedence(1), 10, 20, Qos::QueueThresholdUnit::bytes_,
                             Qos::Percent(5), Qos::Weight(1));
     },
     forwarder("doFindBestIntfTxQueueConfig : Ethernet1")},
    // A scheduler group's and the PFC port configuration's attributes.
    {"group shapeRate", [](Followed& f) { f.g->shapeRateIs(f.g->shapeRate()); },
     forwarder("doFindBestIntfSchedulerGroupConfig : Ethernet1")},
    {"group guaranteedBw", [](Followed& f) { f.g->guaranteedBwIs(f.g->guaranteedBw()); },
     forwarder("doFindBestIntfSchedulerGroupConfig : Ethernet1")},
    {"enabled", [](Followed& f) { f.pfc->enabledIs(f.pfc->enabled()); },
     forwarder("doFindBestPfcPortConfig : Ethernet1")},
    {"priorities", [](Followed& f) { f.pfc->prioritiesIs(f.pfc->priorities()); },
     forwarder("doFindBestPfcPortConfig : Ethernet1")},
    {"watchdogEnabled", [](Followed& f) { f.pfc->watchdogEnabledIs(f.pfc->watchdogEnabled()); },
     forwarder("doFindBestPfcPortConfig : Ethernet1")},
    {"watchdogPortAction",
     [](Followed& f) { f.pfc->watchdogPortActionIs(f.pfc->watchdogPortAction()); },
     forwarder("doFindBestPfcPortConfig : Ethernet1")},
    {"portTimerConfig", [](Followed& f) { f.pfc->portTimerConfigIs(f.pfc->portTimerConfig()); },
     forwarder("doFindBestPfcPortConfig : Ethernet1")},
    // ECN counters, service policies and the input's own attributes.
    {"ecnTxQueueCounterConfig", [](Followed& f) { f.ecn->ecnTxQueueCounterConfigIs(txq(2)); },
     forwarder("doFindBestEcnIntfQueueCounterConfig : Ethernet1")},
    {"counterEnable", [](Followed& f) { f.ecnQueue->counterEnableIs(f.ecnQueue->counterEnable()); },
     forwarder("doFindBestEcnIntfQueueCounterConfig : Ethernet1")},
    {"intfIds", [](Followed& f) { f.sp->intfIdsIs(Plexa::IntfId("Ethernet2"), true); },
     forwarder("doFindBestServicePolicyConfig : Ethernet2, 1:0:p1")},
    {"clearCountersTime", [](Followed& f) { f.sp->clearCountersTimeIs(3); },
     forwarder("doUpdateServicePolicyClearCountersTime")},
    {"intfConfigPriority", [](Followed& f) { f.in->intfConfigPriorityIs(20); },
     forwarder("handleIntfConfigPriority")},
    {"configPriority", [](Followed& f) { f.in->configPriorityIs(f.in->configPriority()); },
     forwarder("doFindBestCosToTcMap")},
    {"cosToTcMap", [](Followed& f) { f.in->cosToTcMapIs(Qos::Cos(1), Qos::TrafficClass(2)); },
     forwarder("doFindBestCosToTcMap")},
    {"intfConfig", [](Followed& f) { f.in->intfConfigIs(Plexa::IntfId("Ethernet2")); },
     forwarder("doFindBestTrustMode : Ethernet2")},
    {"ecnIntfCounterConfig",
     [](Followed& f) { f.in->ecnIntfCounterConfigIs(Plexa::IntfId("Ethernet2")); },
     forwarder("doFindBestEcnIntfQueueCounterConfig : Ethernet2")},
    {"servicePolicyConfig",
     [](Followed& f) {
        // The output direction and the name p2 make this a new key, so a policy is added beside
        // the first one. It has no interfaces yet, and the expected line names none.
        f.in->servicePolicyConfigIs(Qos::ServicePolicyKey{
            Qos::MapType::mapQos_, Qos::Direction::directionOutput_, Pelko::String("p2")});
     },
     forwarder("doFindBestServicePolicyConfig")},
    {"policingConfig", [](Followed& f) { f.in->policingConfigIs(); },
     forwarder("doInterfacePolicingQosConfigSync")},
    // Children replaced, last: the rows above write the ones made first.
    {"pfcPortConfig replaced", [](Followed& f) { f.e->pfcPortConfigIs("other"); },
     forwarder("doFindBestPfcPortConfig : Ethernet1")},
    {"dpConfig replaced", [](Followed& f) { f.q->dpConfigDel(); },
     forwarder("doFindBestIntfTxQueueConfig : Ethernet1")},
};

class InputHooksTest : public MergeFixture {
protected:
   // Has to be called before start(), so that the agent meets the whole tree at start-up and the
   // rows then test changes to entities it already follows, not their first discovery.
   Followed made() {
      Followed f;
      // Priority 10 is above 0, and differs from the 20 that the intfConfigPriority row writes, so
      // that row makes a real change.
      f.in = input("a", 10);
      f.e = entry(f.in, "Ethernet1");
      f.e->trustModeIs(Qos::TrustMode::trustCos_);
      // Queue 0 is used here and for the ECN counter below; the rows that add a queue take 1 and
      // 2, so that they make a new entry and do not get this one back.
      f.q = f.e->txQueueConfigIs(txq(0));
      f.q->weightConfigIs(2);
      // Made although it stays empty, since the dpWredConfig row needs a child that was there when
      // the agent started.
      f.dp = f.q->dpConfigIs();
      // The name must differ from the g2 of the schedulerGroupConfig row, or that row would find
      // the group in place and add nothing.
      f.g = f.e->schedulerGroupConfigIs("g1");
      f.pfc = f.e->pfcPortConfigIs("Ethernet1");
      f.ecn = f.in->ecnIntfCounterConfigIs(Plexa::IntfId("Ethernet1"));
      f.ecnQueue = f.ecn->ecnTxQueueCounterConfigIs(txq(0));
      f.sp = f.in->servicePolicyConfigIs(policy);
      // The policy is on Ethernet1 from the start. The intfIds row adds Ethernet2 and expects a
      // line with Ethernet2, so a line for the interface already held would not do.
      f.sp->intfIdsIs(Plexa::IntfId("Ethernet1"), true);
      return f;
   }
};

TEST_F(InputHooksTest, EveryFollowedAttributeReachesItsForwarder) {
   Followed f = made();
   start();
   for (auto const& row : rows) {
      // Opened after start() and anew for each row, so that no line from start-up or from an
      // earlier row can satisfy this one. The priority and bandwidth rows expect the same text:
      // with one capture for the whole table, the line of the first would pass for the second.
      Trace::CaptureSink capture("QosSm/0-9");
      row.write(f);
      // Has to come between the write and the check, as the agent reacts to the change during this
      // call.
      run();
      // One change may trace further lines, so it is enough that the expected one is among them. A
      // failed row does not end the loop: a single run reports each attribute that went nowhere,
      // by its name.
      EXPECT_THAT(capture.texts("QosSm"), testing::Contains(row.line)) << row.attribute;
   }
}

}  // namespace
}  // namespace InputTest
