// Re-resolution on inputs other than the configuration: sub-interfaces
// appearing, the slices' hardware status, the traffic-manager mapping and
// the global PFC switch.
#include <string>
#include <vector>

#include "model/Pfc/PfcEntities.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Config/TxQueueTestSupport.h"

namespace ConfigSmTest {
namespace {

using E = Interface::EthSpeed;
Plexa::IntfId const eth1("Ethernet1");

class ReresolveInputsTest : public Fixture {
protected:
   // The port speed is what a default shape is derived from: 10 Gbps appears as 10'000'000 kbps in
   // the tests below.
   ReresolveInputsTest() { portSpeedIs(eth1, E::speed10Gbps); }
   Pelko::Ptr<Qos::IntfStatus> statusOf(std::string const& intf) const {
      return status->intfStatus(Plexa::IntfId(intf));
   }
   // Gives 0 both for an interface without status and for a rate of 0; tests that need to tell
   // them apart ask statusOf() as well.
   Pelko::U32 rateOf(std::string const& intf) const {
      auto const st = statusOf(intf);
      return st ? st->shapeRate().rate.value() : 0;
   }
   void subIntfAppears(std::string const& intf) {
      subIntfDir->intfStatusIs(Plexa::IntfId(intf));
      run();
   }
};

class SubIntfDefaultShapeTest : public ReresolveInputsTest,
                                public testing::WithParamInterface<bool> {};

// Runs with the allocation flag on and off, and covers sub-interfaces present at start-up, new,
// already resolved and removed.
TEST_P(SubIntfDefaultShapeTest, ANewSubIntfGetsItsParentsShapingOnlyWhenAlwaysAllocated) {
   bool const always = GetParam();
   config->subIntfTxQueueAllocationAlwaysIs(always);
   subIntfDir->intfStatusIs(Plexa::IntfId("Ethernet1.6"));
   // Its own shaping gives Ethernet1.3 a status in both modes, which the marker written further
   // down depends on.
   shaped("Ethernet1.3", kbpsRate(2'000));
   build();
   EXPECT_EQ(rateOf("Ethernet1.6"), always ? 10'000'000u : 0u);  // present at start-up

   subIntfAppears("Ethernet1.5");
   // Stops here on a mismatch, because the block below dereferences the status.
   ASSERT_EQ(statusOf("Ethernet1.5") != nullptr, always);
   if (always) {
      EXPECT_EQ(rateOf("Ethernet1.5"), 10'000'000u);
      EXPECT_TRUE(statusOf("Ethernet1.5")->unShapedSubinterface());
      // The sub-interface's number, 5 for Ethernet1.5, must also be entered under its parent.
      EXPECT_TRUE(subIntfNums->intfToSubIntfNumMap(eth1)->subIntfNum(5));
   }

   // One that has a status already is left as it is.
   statusOf("Ethernet1.3")->shapeRateIs(kbpsRate(7));
   // The 7 was put straight into the status, so it survives only if the arrival does not resolve
   // the interface again; its configuration asks for 2'000.
   subIntfAppears("Ethernet1.3");
   EXPECT_EQ(rateOf("Ethernet1.3"), 7u);

   // One that goes keeps its status.
   subIntfDir->intfStatusDel(Plexa::IntfId("Ethernet1.5"));
   run();
   // Without the flag there was no status to keep, and the removal must not create one.
   EXPECT_EQ(statusOf("Ethernet1.5") != nullptr, always);
}

INSTANTIATE_TEST_SUITE_P(Flag, SubIntfDefaultShapeTest, testing::Bool(),
                         [](auto const& info) { return info.param ? "Always" : "OnDemand"; });

// A notification for the directory as a whole names no sub-interface, so the handler has to go
// through them and pick those without status.
TEST_F(ReresolveInputsTest, TheDirectorysOwnChangeAllocatesEachSubIntfWithoutStatus) {
   config->subIntfTxQueueAllocationAlwaysIs(true);
   build();
   // Both sub-interfaces appear while the machine does not listen, so their own notifications are
   // missed.
   sm->hasNotificationActiveIs(false);
   subIntfAppears("Ethernet1.8");
   subIntfAppears("Ethernet1.9");
   status->intfStatusIs(Plexa::IntfId("Ethernet1.9"))->shapeRateIs(kbpsRate(7));
   sm->hasNotificationActiveIs(true);
   // Listening again does not make up for what was missed.
   EXPECT_FALSE(statusOf("Ethernet1.8"));
   // Published by hand and without a key, which leads to the handler for the whole directory
   // instead of the one for a single entry.
   subIntfDir->publisher().publish(ConfigSm::subIntfStatusDirAttr);
   run();
   EXPECT_EQ(rateOf("Ethernet1.8"), 10'000'000u);
   EXPECT_EQ(rateOf("Ethernet1.9"), 7u);  // had a status already
}

// Port-Channel1.5 shares its LAG's shaping among the LAG's two members
// while a slice announces it.
class ShapedLagSubIntfTest : public ReresolveInputsTest {
protected:
   ShapedLagSubIntfTest() {
      portSpeedIs("Ethernet2", E::speed10Gbps);
      auto const lag = lagStatusDir->intfStatusIs(Plexa::IntfId("Port-Channel1"));
      // Membership is entered on both sides, in the members' configuration and in the LAG's
      // status.
      for (char const* m : {"Ethernet1", "Ethernet2"}) {
         lagMemberIs(Plexa::IntfId(m), "Port-Channel1");
         lag->memberIs(Plexa::IntfId(m));
      }
      shaped("Port-Channel1", kbpsRate(8'000'000));
      shaped("Port-Channel1.5", kbpsRate(4'000'000, true));
   }
   // The slice is not entered in the directory here, so a test decides when the machine gets to
   // see it.
   Pelko::Ptr<Qos::SliceHwStatus> slice(std::string const& name, bool shared) {
      auto const s = Qos::SliceHwStatus::SliceHwStatusIs(name);
      s->shapedLagSubIntfLoadbalanceIs(shared);
      return s;
   }
};

// The sub-interface's 4'000'000 kbps appear in full on a member, or as 4'000'000 / 2 = 2'000'000
// on each of the two while the slice announces sharing.
TEST_F(ShapedLagSubIntfTest, FollowsTheSlicesHardwareStatus) {
   build();
   EXPECT_EQ(rateOf("Ethernet1.5"), 4'000'000u);

   auto const s0 = slice("0", true);
   sliceDir->entryIs("0", s0);
   run();
   EXPECT_EQ(rateOf("Ethernet1.5"), 2'000'000u);
   EXPECT_EQ(rateOf("Ethernet2.5"), 2'000'000u);

   // Changes the entry itself and not the directory, so the machine must be subscribed to the
   // slice as well.
   s0->shapedLagSubIntfLoadbalanceIs(false);
   run();
   EXPECT_EQ(rateOf("Ethernet1.5"), 4'000'000u);

   // A replaced entry is followed in place of the old one.
   auto const s0b = slice("0", true);
   // The old entry last said false, so the return to 2'000'000 can come only from the new one.
   sliceDir->entryIs("0", s0b);
   run();
   EXPECT_EQ(rateOf("Ethernet2.5"), 2'000'000u);
   s0->shapedLagSubIntfLoadbalanceIs(false);
   run();
   EXPECT_EQ(rateOf("Ethernet2.5"), 2'000'000u);

   // With no slice left to announce sharing, the full rate applies again.
   sliceDir->entryDel("0");
   run();
   EXPECT_EQ(rateOf("Ethernet2.5"), 4'000'000u);
   s0b->shapedLagSubIntfLoadbalanceIs(true);
   run();
   EXPECT_EQ(rateOf("Ethernet2.5"), 4'000'000u);
}

TEST_F(ShapedLagSubIntfTest, SlicesChangesReResolveNothingWithTheToggleOff) {
   // Overridden before build(), so the machine is constructed with the toggle off.
   Toggle::overrideIs("SharedShapingOnLagSubIntf", false);
   build();
   auto const s0 = slice("0", false);
   sliceDir->entryIs("0", s0);
   run();
   // Begins after the start-up, whose own resolutions would otherwise be found. The trace is
   // searched instead of the rate, because a resolution that gave the same rate would go
   // unnoticed.
   Trace::CaptureSink capture("QosSm/8");
   s0->shapedLagSubIntfLoadbalanceIs(true);
   run();
   for (auto const& line : capture.texts("QosSm"))
      EXPECT_EQ(line.find("updateIntfStatus"), std::string::npos) << line;
}

// The test holds the slice and the fixture the directory, so both outlive the machine and can
// still notify. A reaction would show as 2'000'000.
TEST_F(ShapedLagSubIntfTest, ASliceGoneWithTheMachineReachesNothing) {
   auto const s0 = slice("0", false);
   sliceDir->entryIs("0", s0);
   build();
   sm.reset();
   s0->shapedLagSubIntfLoadbalanceIs(true);
   sliceDir->entryIs("1", slice("1", true));
   run();
   EXPECT_EQ(rateOf("Ethernet1.5"), 4'000'000u);
}

// Entering the traffic-manager mode recomputes the interface's tx-queues
// and nothing else of its status.
TEST_F(ReresolveInputsTest, TheTrafficManagerModeRecomputesOnlyTxQueues) {
   hardwareIs(*hwStatus, 8);
   config->intfConfigIs(eth1)->txQueueConfigIs(txq(7))->priorityIs(
       Qos::TxQueuePriority::priorityStrict_);
   build();
   // The reference for the recomputation: the queues are wiped below and must come back with the
   // same description.
   auto const queues = describeTxQueues(*status, eth1);
   ASSERT_FALSE(queues.empty());
   auto const st = statusOf("Ethernet1");
   // Wiped queues and a marker rate of 7 tell the two outcomes apart: recomputing the queues
   // restores the first and leaves the second.
   st->txQueueStatusDelAll();
   st->shapeRateIs(kbpsRate(7));

   // Ethernet9 has no status, and entering the mode must not create one for it.
   tmMapping->schedulerMode1PIs(Plexa::IntfId("Ethernet9"));
   tmMapping->schedulerMode1PIs(eth1);
   run();
   EXPECT_EQ(describeTxQueues(*status, eth1), queues);
   EXPECT_EQ(rateOf("Ethernet1"), 7u);
   EXPECT_FALSE(statusOf("Ethernet9"));

   // Gone with the machine: nothing reaches it.
   st->txQueueStatusDelAll();
   sm.reset();
   tmMapping->schedulerMode1PDel(eth1);
   run();
   EXPECT_EQ(describeTxQueues(*status, eth1), "");
}

// The ports enable PFC themselves, yet they have no PFC status until the global switch is on as
// well.
TEST_F(ReresolveInputsTest, ThePfcSwitchReResolvesEveryConfiguredInterfaceOnly) {
   for (char const* intf : {"Ethernet1", "Ethernet2"})
      config->intfConfigIs(Plexa::IntfId(intf))->pfcPortConfigIs(intf)->enabledIs(true);
   build();
   // Has a status but no configuration, so it must be passed over; the 5 is a marker that would
   // show whether it was touched.
   status->intfStatusIs(Plexa::IntfId("Ethernet9"))->fabricPfcDlbIs(5);
   EXPECT_FALSE(statusOf("Ethernet1")->pfcPortStatus());

   config->pfcGlobalEnabledIs(true);
   run();
   EXPECT_TRUE(statusOf("Ethernet1")->pfcPortStatus());
   EXPECT_TRUE(statusOf("Ethernet2")->pfcPortStatus());
   EXPECT_EQ(statusOf("Ethernet9")->fabricPfcDlb(), 5u);

   // Switching off must remove the port's PFC status again, not just stop updating it.
   config->pfcGlobalEnabledIs(false);
   run();
   EXPECT_FALSE(statusOf("Ethernet1")->pfcPortStatus());
}

// Every input followed for the membership children and the reactors is
// left when the machine goes, also when its construction fails late.
class FollowedInputsTest : public ReresolveInputsTest {
protected:
   // Puts an entry into the collections that are followed per entry, so the subscriptions on the
   // entries can be counted along with those on their containers.
   FollowedInputsTest() {
      lagMemberIs(eth1, "Port-Channel1");
      bridging->switchIntfConfigIs(eth1);
      tmMapping->schedulerMode1PIs(eth1);
      sliceDir->entryIs("0", Qos::SliceHwStatus::SliceHwStatusIs("0"));
   }
   // Counts for four containers and one entry each of the LAG configuration, the bridging and the
   // slices, plus the traffic-manager mapping and the sub-interface directory among the
   // containers' side, eight in all and in a fixed order.
   std::vector<std::size_t> subscribers() const {
      std::vector<std::size_t> out;
      for (Kiv::Entity const* e : std::vector<Kiv::Entity const*>{
               lagConfig.ptr(), lagConfig->phyIntf(eth1).ptr(), bridging.ptr(),
               bridging->switchIntfConfig(eth1).ptr(), subIntfDir.ptr(), tmMapping.ptr(),
               sliceDir.ptr(), sliceDir->entry("0").ptr()})
         out.push_back(e->publisher().subscribers());
      return out;
   }
};

TEST_F(FollowedInputsTest, TearDownLeavesThem) {
   build();
   // Parentheses make this eight elements of value 1. One subscription per entity also rules out
   // that an input is followed twice.
   EXPECT_EQ(subscribers(), std::vector<std::size_t>(8, 1));
   sm.reset();
   EXPECT_EQ(subscribers(), std::vector<std::size_t>(8, 0));
}

// An object whose constructor throws normally gets no destructor call, so the subscriptions taken
// up to that point must be released in another way.
TEST_F(FollowedInputsTest, AConstructionThatThrowsLeavesThem) {
   {
      // Throws at the trace line of a start-up handler, when the inputs are already being
      // followed. The block ends the sink before the checks.
      ThrowingSink sink("ConfigSm::handleSubIntfAllocationForDefaultShape");
      EXPECT_THROW(build(), std::runtime_error);
   }
   EXPECT_FALSE(sm);
   EXPECT_EQ(subscribers(), std::vector<std::size_t>(8, 0));
}

}  // namespace
}  // namespace ConfigSmTest
