// The interface configuration machines driven through the configuration:
// which children an interface gets, the order of the start-up replay, and
// each change reaching the interface status.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "model/Pfc/PfcEntities.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Config/ConfigSmTest.h"

namespace ConfigSmTest {
namespace {

using T = Qos::TrustMode;

// Drives interface configuration entries through their setters and reads the outcome from the
// interface status, the trace lines and the subscriber counts of the entities. A capture opened
// before build() shows the start-up replay, one opened afterwards shows a single change. Three
// parameterized suites derive from this fixture and repeat fixed steps over kinds of interface,
// attributes and removals. Pointers taken before a deletion keep the entity readable, so a test
// can check that the retired machine has let go of it.
class IntfConfigSmTest : public Fixture {
protected:
   // An interface with two queues and one scheduler group.
   Pelko::Ptr<Qos::IntfConfig> queuedIntf(std::string const& name) {
      // These amounts fix the upper counts used below: two followed queues and one followed group
      // when every entry gets a child.
      auto c = config->intfConfigIs(Plexa::IntfId(name));
      c->txQueueConfigIs(Qos::TxQueue(1));
      c->txQueueConfigIs(Qos::TxQueue(2));
      c->schedulerGroupConfigIs("g1");
      return c;
   }
   // The hardware serves these unicast queues.
   void hwQueuesIs(std::vector<int> const& ids) {
      for (int id : ids) {
         Qos::HwTxQueue hq;
         hq.hwTxQueueId = static_cast<Pelko::U8>(id);
         hq.txQueue = Qos::TxQueue(id);
         hwStatus->cliTxQueueToHwTxQueueIs(Qos::TxQueue(id), hq);
      }
   }
   // How many of the interface's queue and group entries a child follows.
   static std::size_t followedQueues(Qos::IntfConfig const& c) {
      // Sums subscribers rather than entries, so the result equals the number of children only
      // while each entry has a single follower. An entry without a child adds 0.
      std::size_t n = 0;
      c.txQueueConfigForEach(
          [&](Qos::TxQueue const&, auto const& q) { n += q->publisher().subscribers(); });
      return n;
   }
   static std::size_t followedGroups(Qos::IntfConfig const& c) {
      std::size_t n = 0;
      c.schedulerGroupConfigForEach(
          [&](Pelko::String const&, auto const& g) { n += g->publisher().subscribers(); });
      return n;
   }
   // Gives a null pointer when the interface has no status, which the removal test relies on;
   // check it before reading fields.
   Pelko::Ptr<Qos::IntfStatus> statusOf(std::string const& intf) const {
      return status->intfStatus(Plexa::IntfId(intf));
   }
   // The captured lines that start with one of `heads`.
   static std::vector<std::string> linesOf(Trace::CaptureSink const& capture,
                                           std::vector<std::string> const& heads) {
      // Capture order is kept, so lines of different machines can be compared as one sequence. The
      // break below keeps a line that matches several heads from being listed twice.
      std::vector<std::string> out;
      for (auto const& t : capture.texts("QosSm"))
         for (auto const& h : heads)
            if (t.rfind(h, 0) == 0) {
               out.push_back(t);
               break;
            }
      return out;
   }
};

TEST_F(IntfConfigSmTest, StartUpReplaysAPlainPortInOrder) {
   portSpeedIs("Ethernet1", Interface::EthSpeed::speed100Gbps);
   queuedIntf("Ethernet1")->shapeRateIs(kbpsRate(5'000'000));
   // Opened before build(), since the replay happens while the machines are being constructed.
   Trace::CaptureSink capture("QosSm/8");
   build();
   auto const lines = linesOf(capture, {"IntfConfigSm(", "TxQueueConfigSm(",
                                        "SchedulerGroupConfigSm(", "ConfigSm::updateIntfStatus"});
   // Each child starts inside the handling of its own entry, before the next entry is replayed:
   // queue 1, queue 2, then the group. The interface status is computed twice, once right after
   // the interface machine initializes and once more after its last child has started.
   std::vector<std::string> const expected{
       "IntfConfigSm( Ethernet1 )::handleInitialized",
       "ConfigSm::updateIntfStatus ( Ethernet1 )",
       "IntfConfigSm( Ethernet1 )::handleTxQueueConfig : 1:0",
       "TxQueueConfigSm( Ethernet1, 1 )::handleInitialized",
       "IntfConfigSm( Ethernet1 )::handleTxQueueConfig : 2:0",
       "TxQueueConfigSm( Ethernet1, 2 )::handleInitialized",
       "IntfConfigSm( Ethernet1 )::handleSchedulerGroupConfig : g1",
       "SchedulerGroupConfigSm( Ethernet1, g1 )::handleInitialized:Ethernet1, g1",
       "ConfigSm::updateIntfStatus ( Ethernet1 )"};
   EXPECT_EQ(lines, expected);
   // The rewrite switch is recomputed before the interface's first status.
   auto const texts = capture.texts("QosSm");
   // Searched in the unfiltered texts, because the filter above drops the rewrite line. The
   // assertion that follows keeps the iterator from being dereferenced at the end.
   auto const init = std::find(texts.begin(), texts.end(), expected[0]);
   ASSERT_NE(init, texts.end());
   EXPECT_EQ(*std::next(init), "ConfigSm::updateCosRewrite");

   // The interface's child and its queue and group children follow their
   // entries.
   auto const c = config->intfConfig(Plexa::IntfId("Ethernet1"));
   EXPECT_EQ(c->publisher().subscribers(), 1u);
   EXPECT_EQ(followedQueues(*c), 2u);
   EXPECT_EQ(followedGroups(*c), 1u);
   ASSERT_TRUE(statusOf("Ethernet1"));
   EXPECT_EQ(statusOf("Ethernet1")->shapeRate().rate.value(), 5'000'000u);
}

// queues and groups are the expected follower counts out of the two queues and one group that
// queuedIntf() lays down.
struct KindCase {
   char const* intf;
   bool lagMember;
   std::size_t queues;
   std::size_t groups;
};

class IntfConfigSmKindTest : public IntfConfigSmTest,
                             public testing::WithParamInterface<KindCase> {};

TEST_P(IntfConfigSmKindTest, ChildrenFollowTheKindOfInterface) {
   auto const& k = GetParam();
   // Membership is set before build(), so the start-up replay already sees the port as a member.
   if (k.lagMember) lagMemberIs(k.intf, "Port-Channel1");
   queuedIntf(k.intf);
   Trace::CaptureSink capture("QosSm/8");
   build();
   auto const c = config->intfConfig(Plexa::IntfId(k.intf));
   // Holds for the LAG member as well: it has no queue or group children, but its own entry is
   // still followed.
   EXPECT_EQ(c->publisher().subscribers(), 1u);
   EXPECT_EQ(followedQueues(*c), k.queues);
   EXPECT_EQ(followedGroups(*c), k.groups);
   // Every queue entry is traced, also where it makes no child.
   std::string const head = "IntfConfigSm( " + std::string(k.intf) + " )::handleTxQueueConfig";
   // Two lines are expected even in the Ethernet2 row, where no queue is followed, so the choice
   // to make no child comes after the trace.
   EXPECT_EQ(linesOf(capture, {head}).size(), 2u);
}

// A LAG member gets no children at all, a sub-interface gets queue children but no group child,
// and a LAG is treated like a plain port.
INSTANTIATE_TEST_SUITE_P(Kinds, IntfConfigSmKindTest,
                         testing::Values(KindCase{"Ethernet1", false, 2, 1},
                                         KindCase{"Ethernet2", true, 0, 0},
                                         KindCase{"Ethernet1.10", false, 2, 0},
                                         KindCase{"Port-Channel1", false, 2, 1}));

TEST_F(IntfConfigSmTest, TrustModeRecomputesTheRewriteSwitchBeforeTheStatus) {
   auto const e1 = config->intfConfigIs(Plexa::IntfId("Ethernet1"));
   auto const e2 = config->intfConfigIs(Plexa::IntfId("Ethernet2"));
   build();
   EXPECT_FALSE(status->cosRewriteEnabled());

   Trace::CaptureSink capture("QosSm/8");
   e2->trustModeIs(T::trustDscp_);
   // The switch comes first, and only the interface that changed is recomputed; Ethernet1 must not
   // appear.
   EXPECT_EQ(linesOf(capture, {"ConfigSm::updateCosRewrite", "ConfigSm::updateIntfStatus"}),
             (std::vector<std::string>{"ConfigSm::updateCosRewrite",
                                       "ConfigSm::updateIntfStatus ( Ethernet2 )"}));
   EXPECT_TRUE(status->cosRewriteEnabled());
   EXPECT_EQ(statusOf("Ethernet2")->trustMode(), T::trustDscp_);

   // The configured mode wins over the trust modes, either way.
   config->cosRewriteEnabledIs(Qos::RewriteEnableMode::rewriteDisabled_);
   EXPECT_FALSE(status->cosRewriteEnabled());
   config->cosRewriteEnabledIs(Qos::RewriteEnableMode::rewriteEnabled_);
   // Takes away the trust-based reason for the switch while it is forced on. The return to dynamic
   // mode below then has to find it off.
   e2->trustModeIs(T::trustCos_);
   EXPECT_TRUE(status->cosRewriteEnabled());

   config->cosRewriteEnabledIs(Qos::RewriteEnableMode::rewriteDynamic_);
   EXPECT_FALSE(status->cosRewriteEnabled());
   // One interface is enough: Ethernet2 trusts CoS and asks for nothing, so Ethernet1 alone turns
   // the switch on, and deleting it turns the switch off again.
   e1->trustModeIs(T::untrusted_);
   EXPECT_TRUE(status->cosRewriteEnabled());
   // Once the interface that trusts nothing is gone, the switch goes off.
   config->intfConfigDel(Plexa::IntfId("Ethernet1"));
   EXPECT_FALSE(status->cosRewriteEnabled());
}

// The start-up of all children decides the switch from every interface,
// whatever an earlier run left in the status.
TEST_F(IntfConfigSmTest, StartUpSetsTheRewriteSwitchFromEveryInterface) {
   for (int i = 1; i <= 5; ++i) config->intfConfigIs(Plexa::IntfId("Ethernet" + std::to_string(i)));
   // Only the last of the five interfaces gives a reason for the switch, so a decision taken from
   // the earlier ones alone would leave it off.
   config->intfConfig(Plexa::IntfId("Ethernet5"))->trustModeIs(T::trustDscp_);
   build();
   EXPECT_TRUE(status->cosRewriteEnabled());
   // The machines go but the status stays, with the switch still on from the first run.
   sm.reset();

   // Nothing is listening at this point, so the second build() has to find the new mode itself and
   // turn the stale switch off.
   config->intfConfig(Plexa::IntfId("Ethernet5"))->trustModeIs(T::trustCos_);
   build();
   EXPECT_FALSE(status->cosRewriteEnabled());
}

// Each change after start-up reaches the interface status by itself.
struct ChangeCase {
   char const* name;
   void (*change)(Qos::IntfConfig&);
   bool (*written)(Qos::IntfStatus const&);
};

class IntfConfigSmChangeTest : public IntfConfigSmTest,
                               public testing::WithParamInterface<ChangeCase> {};

TEST_P(IntfConfigSmChangeTest, ReachesTheStatus) {
   portSpeedIs("Ethernet1", Interface::EthSpeed::speed100Gbps);
   auto const c = config->intfConfigIs(Plexa::IntfId("Ethernet1"));
   build();
   auto const before = statusOf("Ethernet1");
   // Stops the test here, as the next check dereferences the status.
   ASSERT_TRUE(before);
   // Guards the row itself: if the chosen value were already in the status, the final check would
   // pass without any change getting through.
   EXPECT_FALSE(GetParam().written(*before));
   GetParam().change(*c);
   // The status is looked up again instead of reusing the earlier pointer, so the check still
   // holds if the entry was replaced.
   EXPECT_TRUE(GetParam().written(*statusOf("Ethernet1")));
}

// To add an attribute, choose a value that differs from its default and a unique name of letters,
// digits and underscores, since the name becomes part of the test name. Configuration and status
// may spell an attribute differently, as with dscpPreserveIpMplsEncapMode and
// dscpPreserveMplsIpEncapMode.
INSTANTIATE_TEST_SUITE_P(
    Attributes, IntfConfigSmChangeTest,
    testing::Values(
        ChangeCase{
            "shapeRate", [](Qos::IntfConfig& c) { c.shapeRateIs(kbpsRate(3'000'000)); },
            [](Qos::IntfStatus const& s) { return s.shapeRate().rate.value() == 3'000'000; }},
        ChangeCase{"defaultCos", [](Qos::IntfConfig& c) { c.defaultCosIs(Qos::Cos(5)); },
                   [](Qos::IntfStatus const& s) { return s.defaultCos() == Qos::Cos(5); }},
        ChangeCase{"defaultDscp", [](Qos::IntfConfig& c) { c.defaultDscpIs(Qos::Dscp(46)); },
                   [](Qos::IntfStatus const& s) { return s.defaultDscp() == Qos::Dscp(46); }},
        ChangeCase{
            "guaranteedBw",
            [](Qos::IntfConfig& c) {
               Qos::GuaranteedBw bw;
               bw.bw = Qos::GuaranteedBwVal(1'000'000);
               // The unit is left as constructed; the row compares the value only.
               c.guaranteedBwIs(bw);
            },
            [](Qos::IntfStatus const& s) { return s.guaranteedBw().bw.value() == 1'000'000; }},
        ChangeCase{"tcToCosMapName",
                   [](Qos::IntfConfig& c) { c.tcToCosMapNameIs(Qos::TcToCosMapName("m1")); },
                   [](Qos::IntfStatus const& s) {
                      return s.tcToCosMapName() == Qos::TcToCosMapName("m1");
                   }},
        ChangeCase{"dscpPreserveIpMplsEncapMode",
                   [](Qos::IntfConfig& c) { c.dscpPreserveIpMplsEncapModeIs(true); },
                   [](Qos::IntfStatus const& s) { return s.dscpPreserveMplsIpEncapMode(); }},
        ChangeCase{
            "schedulerCompensation",
            [](Qos::IntfConfig& c) { c.schedulerCompensationIs(Qos::SchedulerCompensation(12)); },
            [](Qos::IntfStatus const& s) {
               return s.schedulerCompensation() == Qos::SchedulerCompensation(12);
            }}),
    [](auto const& info) { return std::string(info.param.name); });

// A sub-interface joins its parent's group by the name; a port only shows
// it in its status, which follows the name all the same.
TEST_F(IntfConfigSmTest, SchedulerGroupNameReachesTheStatusOfPortAndSubInterface) {
   // Neither interface has a group "g1" configured, so the name must reach the status without a
   // matching group.
   auto const port = config->intfConfigIs(Plexa::IntfId("Ethernet1"));
   auto const sub = config->intfConfigIs(Plexa::IntfId("Ethernet1.10"));
   build();
   Trace::CaptureSink capture("QosSm/8");
   port->schedulerGroupNameIs("g1");
   sub->schedulerGroupNameIs("g1");
   // One recompute per setter: naming the group on the port does not touch the sub-interface,
   // although it is the port's own.
   EXPECT_EQ(linesOf(capture, {"ConfigSm::updateIntfStatus"}),
             (std::vector<std::string>{"ConfigSm::updateIntfStatus ( Ethernet1 )",
                                       "ConfigSm::updateIntfStatus ( Ethernet1.10 )"}));
   EXPECT_EQ(statusOf("Ethernet1")->schedulerGroupName(), "g1");
   EXPECT_EQ(statusOf("Ethernet1.10")->schedulerGroupName(), "g1");
   port->schedulerGroupNameIs("");
   EXPECT_EQ(statusOf("Ethernet1")->schedulerGroupName(), "");
}

TEST_F(IntfConfigSmTest, PfcPortConfigChangesAndRemovalReachTheStatus) {
   // The global switch, the port's own enable and a nonzero fabricPfcDlb are all in place before
   // build(), so the status starts out filled and the removal below has something to clear.
   config->pfcGlobalEnabledIs(true);
   auto const c = config->intfConfigIs(Plexa::IntfId("Ethernet1"));
   c->fabricPfcDlbIs(1);
   auto const pfc = c->pfcPortConfigIs("Ethernet1");
   pfc->enabledIs(true);
   pfc->prioritiesIs(0x08);
   build();
   ASSERT_TRUE(statusOf("Ethernet1")->pfcPortStatus());
   EXPECT_EQ(statusOf("Ethernet1")->fabricPfcDlb(), 1);

   // The change is made on the nested entity, not on the interface entry, so it arrives only if
   // the machine follows that entity too. 0x18 adds bit 4 to the earlier 0x08.
   pfc->prioritiesIs(0x18);
   EXPECT_EQ(statusOf("Ethernet1")->pfcPortStatus()->priorities(), 0x18);

   Trace::CaptureSink capture("QosSm/8");
   c->pfcPortConfigDel();
   EXPECT_EQ(linesOf(capture, {"IntfConfigSm("}),
             (std::vector<std::string>{"IntfConfigSm( Ethernet1 )::handlePfcPortConfig ( "
                                       "Ethernet1 ) : PFC configuration is deleted"}));
   EXPECT_FALSE(statusOf("Ethernet1")->pfcPortStatus());
   // The configuration still says 1 here. Removing the PFC port entity alone brings the status
   // value to 0.
   EXPECT_EQ(statusOf("Ethernet1")->fabricPfcDlb(), 0);
   // The entity that went is no longer followed.
   EXPECT_EQ(pfc->publisher().subscribers(), 0u);
   capture.clear();
   // Differs from 0x18, so it is a real change that a machine still attached would have traced.
   pfc->prioritiesIs(0x01);
   EXPECT_TRUE(linesOf(capture, {"IntfConfigSm("}).empty());
}

// statusLeft is the expectation: whether an interface status remains once the configuration entry
// is deleted.
struct RemovalCase {
   char const* intf;
   bool routedPort;
   bool statusLeft;
};

class IntfConfigSmRemovalTest : public IntfConfigSmTest,
                                public testing::WithParamInterface<RemovalCase> {};

TEST_P(IntfConfigSmRemovalTest, StatusIsRewrittenWithoutTheConfiguration) {
   auto const& r = GetParam();
   portSpeedIs("Ethernet1", Interface::EthSpeed::speed100Gbps);
   // Set before build() and untouched by the deletion, so the port is still routed when its status
   // is recomputed.
   if (r.routedPort)
      bridging->switchIntfConfigIs(Plexa::IntfId(r.intf))
          ->switchportModeIs(Bridging::SwitchportMode::routed);
   // A shape rate other than unset is needed; otherwise the unset rate checked at the end could be
   // a leftover from before the deletion.
   queuedIntf(r.intf)->shapeRateIs(kbpsRate(5'000'000));
   build();
   auto const entry = config->intfConfig(Plexa::IntfId(r.intf));
   auto const queue = entry->txQueueConfig(Qos::TxQueue(1));

   Trace::CaptureSink capture("QosSm/8");
   config->intfConfigDel(Plexa::IntfId(r.intf));
   std::string const head = "IntfConfigSm( " + std::string(r.intf) + " )::doPrepareToDie";
   // The second head has no closing " )", so it would also match sub-interfaces of a port; each
   // row configures a single interface.
   auto const lines =
       linesOf(capture, {head, "ConfigSm::updateIntfStatus ( " + std::string(r.intf)});
   // Must stop on an empty list, because front() on an empty vector is undefined.
   ASSERT_FALSE(lines.empty());
   // The machine announces its end before any status recompute for the interface.
   EXPECT_EQ(lines.front(), head);
   // The retired machine and its queue children follow nothing any more.
   EXPECT_EQ(entry->publisher().subscribers(), 0u);
   EXPECT_EQ(queue->publisher().subscribers(), 0u);

   auto const st = statusOf(r.intf);
   EXPECT_EQ(bool(st), r.statusLeft);
   // Rows without a remaining status end here; the field checks below apply to the routed port.
   if (!st) return;
   EXPECT_EQ(st->shapeRate(), Qos::ShapeRate::unset());
   // No trust mode was configured, so this is what a routed port falls back to without a
   // configuration entry.
   EXPECT_EQ(st->trustMode(), Qos::TrustMode::trustDscp_);
}

// Ethernet1 appears twice with nothing but the routed mode differing, which pins the surviving
// status on that mode.
INSTANTIATE_TEST_SUITE_P(Interfaces, IntfConfigSmRemovalTest,
                         testing::Values(RemovalCase{"Ethernet1", false, false},
                                         RemovalCase{"Ethernet1", true, true},
                                         RemovalCase{"Ethernet1.10", false, false}));

TEST_F(IntfConfigSmTest, QueueEntriesComeAndGoUnlessTheInterfaceIsALagMember) {
   auto const c = config->intfConfigIs(Plexa::IntfId("Ethernet1"));
   build();
   auto const q3 = c->txQueueConfigIs(Qos::TxQueue(3));
   // Baseline made outside the LAG: this child is the one that the removal while a member must
   // leave alone.
   EXPECT_EQ(q3->publisher().subscribers(), 1u);
   // Joining a LAG keeps the children made before; new entries get none,
   // and a removal while a member leaves the child in place.
   lagMemberIs("Ethernet1", "Port-Channel1");
   auto const q4 = c->txQueueConfigIs(Qos::TxQueue(4));
   EXPECT_EQ(q4->publisher().subscribers(), 0u);
   // Membership is looked at when the entry changes, so this removal passes by the child of queue
   // 3, although that child was made before the port joined.
   c->txQueueConfigDel(Qos::TxQueue(3));
   EXPECT_EQ(q3->publisher().subscribers(), 1u);
   // Leaving counts from the next entry change on: queue 5 gets a child at once, and its removal
   // retires that child again.
   lagConfig->phyIntfDel(Plexa::IntfId("Ethernet1"));
   c->txQueueConfigDel(Qos::TxQueue(4));
   auto const q5 = c->txQueueConfigIs(Qos::TxQueue(5));
   EXPECT_EQ(q5->publisher().subscribers(), 1u);
   c->txQueueConfigDel(Qos::TxQueue(5));
   EXPECT_EQ(q5->publisher().subscribers(), 0u);
}

}  // namespace
}  // namespace ConfigSmTest
