// The global tx-queue to scheduler-profile table and the scheduler groups
// of an interface's status.
#include <string>
#include <vector>

#include "tests/Qos/Config/ConfigSmTest.h"

namespace ConfigSmTest {
namespace {

using Qos::TxQueueId;
using Qos::TxQueueSchedulerProfileName;

// Covers two separate parts of the status: the global queue-to-profile table, copied only under a
// hardware capability, and the scheduler groups of each interface, whose rates are resolved to
// kbps. Each fixture's constructor fills the configuration and a test may add to it. Then build()
// starts the machine, and run() lets it react to later edits. Anything set before build()
// therefore tests start-up, and anything after it tests the reaction to a change.
class SchedulerProfileTest : public Fixture {
protected:
   SchedulerProfileTest() {
      config->globalTxQueueToSchedulerProfileIs(TxQueueId(2), TxQueueSchedulerProfileName("low"));
   }
   std::string profile(int txq) const {
      return std::string(status->globalTxQueueToSchedulerProfile(TxQueueId(txq)));
   }
   Pelko::FieldId const table = Qos::Status::Attr::globalTxQueueToSchedulerProfile;
};

TEST_F(SchedulerProfileTest, WithoutTheCapabilityNothingIsCopied) {
   // A different capability, with a similar name: on its own it must not enable the copy.
   hwStatus->perTxQueueSchedulerProfileSupportedIs(true);
   Publications written(*status);
   build();
   config->globalTxQueueToSchedulerProfileIs(TxQueueId(3), TxQueueSchedulerProfileName("high"));
   run();
   EXPECT_EQ(written.count(table), 0u);
   // Queue 2 is configured as "low", so "default" here shows that start-up skipped it.
   EXPECT_EQ(profile(2), "default");
   EXPECT_EQ(profile(3), "default");
}

TEST_F(SchedulerProfileTest, StartUpCopiesEveryEntryAndThenEachChangedOne) {
   hwStatus->txQueueSchedulerProfileSupportedIs(true);
   // An entry the status holds but the configuration does not is reset.
   status->globalTxQueueToSchedulerProfileIs(TxQueueId(16), TxQueueSchedulerProfileName("stale"));
   Publications written(*status);
   build();
   // One write per slot although only queue 2 is configured; writing the unconfigured slots too is
   // what resets queue 16.
   EXPECT_EQ(written.count(table), TxQueueId::slots);
   EXPECT_EQ(profile(2), "low");
   EXPECT_EQ(profile(16), "default");

   written.clear();
   config->globalTxQueueToSchedulerProfileIs(TxQueueId(7), TxQueueSchedulerProfileName("high"));
   run();
   // Comparing the whole list shows that the other slots are not written again.
   EXPECT_EQ(written.changes(), (std::vector<Publications::Change>{{table, -1}}));
   EXPECT_EQ(profile(7), "high");
   EXPECT_EQ(profile(2), "low");
}

using E = Interface::EthSpeed;

Qos::GuaranteedBw percentBw(int percent) {
   return {Qos::GuaranteedBwVal(percent), Qos::GuaranteedBwUnit::guaranteedBwPercent_};
}
Qos::GuaranteedBw kbpsBw(Pelko::U32 kbps) {
   return {Qos::GuaranteedBwVal(kbps), Qos::GuaranteedBwUnit::guaranteedBwKbps_};
}

// Ethernet1 at 100 Gbps shaped to half: its groups' percents are of
// 50,000,000 kbps.
class SchedulerGroupTest : public Fixture {
protected:
   SchedulerGroupTest() {
      portSpeedIs("Ethernet1", E::speed100Gbps);
      portSpeedIs("Ethernet2", E::speed100Gbps);
      eth1 = shaped("Ethernet1", percentRate(50));
      groupIs(eth1, "gold", percentRate(40), percentBw(10));
      groupIs(eth1, "silver", kbpsRate(3000), kbpsBw(1000));
      eth1->schedulerGroupConfigIs("bronze");
      // Same name and rates as on Ethernet1, so a removal there that matched by name alone would
      // show up here.
      groupIs(config->intfConfigIs(Plexa::IntfId("Ethernet2")), "silver", kbpsRate(3000),
              kbpsBw(1000));
      // Sub-interfaces that name the groups, the one to go first.
      config->intfConfigIs(Plexa::IntfId("Ethernet1.10"))->schedulerGroupNameIs("silver");
      config->intfConfigIs(Plexa::IntfId("Ethernet1.20"))->schedulerGroupNameIs("gold");
      config->intfConfigIs(Plexa::IntfId("Ethernet2.10"))->schedulerGroupNameIs("silver");
   }
   static void groupIs(Pelko::Ptr<Qos::IntfConfig> const& intf, std::string const& name,
                       Qos::ShapeRate const& shape, Qos::GuaranteedBw bw) {
      auto g = intf->schedulerGroupConfigIs(name);
      g->shapeRateIs(shape);
      g->guaranteedBwIs(bw);
   }
   // Null when the interface has no status as well as when the group is missing, so a test
   // expecting absence should first check that the interface status exists.
   Pelko::Ptr<Qos::SchedulerGroupStatus const> group(std::string const& intf,
                                                     std::string const& name) const {
      auto const st = status->intfStatus(Plexa::IntfId(intf));
      return st ? st->schedulerGroupStatus(name) : nullptr;
   }

   Pelko::Ptr<Qos::IntfConfig> eth1;
};

TEST_F(SchedulerGroupTest, ConfiguredGroupsAreResolvedAgainstTheInterfaceCeiling) {
   eth1->schedulerGroupConfigIs("");
   build();
   auto const gold = group("Ethernet1", "gold");
   ASSERT_TRUE(gold);
   // 100 Gbps shaped to 50% is 50,000,000 kbps, and 40% of that is 20,000,000. Taking the percent
   // of the port speed would give 40,000,000.
   EXPECT_EQ(gold->shapeRate().rate.value(), 20'000'000u);
   EXPECT_EQ(gold->shapeRate().percent, Qos::Percent(101));
   // 10% of 50,000,000; the unit changes from percent to kbps as well.
   EXPECT_EQ(gold->guaranteedBw(), kbpsBw(5'000'000));

   auto const silver = group("Ethernet1", "silver");
   ASSERT_TRUE(silver);
   EXPECT_EQ(silver->shapeRate(), kbpsRate(3000));
   EXPECT_EQ(silver->guaranteedBw(), kbpsBw(1000));

   auto const bronze = group("Ethernet1", "bronze");
   ASSERT_TRUE(bronze) << "unset rates still give a status entry";
   EXPECT_EQ(bronze->shapeRate(), Qos::ShapeRate::unset());
   EXPECT_EQ(bronze->guaranteedBw(), Qos::GuaranteedBw::unset());

   EXPECT_FALSE(group("Ethernet1", "")) << "a group without a name gets no status";
   EXPECT_EQ(status->intfStatus(Plexa::IntfId("Ethernet1"))->schedulerGroupStatusSize(), 3u);
}

TEST_F(SchedulerGroupTest, RebuildUpdatesKeptGroupsAndDropsRemovedOnes) {
   build();
   // Held across the edits, to compare the entry's identity and to read the new rate through the
   // old pointer.
   auto const gold = group("Ethernet1", "gold");

   eth1->schedulerGroupConfig("gold")->shapeRateIs(percentRate(20));
   eth1->schedulerGroupConfigDel("silver");
   eth1->schedulerGroupConfigDel("bronze");
   run();

   EXPECT_EQ(group("Ethernet1", "gold"), gold) << "a kept group keeps its entry";
   // 20% of the 50,000,000 kbps ceiling.
   EXPECT_EQ(gold->shapeRate().rate.value(), 10'000'000u);
   // Ethernet1.10 still names silver; being named does not keep an entry whose configuration is
   // gone.
   EXPECT_FALSE(group("Ethernet1", "silver"));
   EXPECT_FALSE(group("Ethernet1", "bronze"));
   EXPECT_TRUE(group("Ethernet2", "silver")) << "the same group name elsewhere stays";
}

// A sub-interface names its parent's groups; one configured on the
// sub-interface itself has no machine following it, so it gets no status at
// start-up either, and a change later finds the status as a fresh start
// leaves it.
TEST_F(SchedulerGroupTest, GroupsConfiguredOnASubInterfaceGetNoStatus) {
   auto const sub = config->intfConfigIs(Plexa::IntfId("Ethernet1.10"));
   groupIs(sub, "own", kbpsRate(2000), kbpsBw(500));
   build();
   // Without this check, the missing group below could just mean that the sub-interface has no
   // status at all.
   ASSERT_TRUE(status->intfStatus(Plexa::IntfId("Ethernet1.10")));
   EXPECT_FALSE(group("Ethernet1.10", "own"));
   groupIs(sub, "later", kbpsRate(1000), kbpsBw(100));
   run();
   EXPECT_FALSE(group("Ethernet1.10", "later"));
   EXPECT_TRUE(group("Ethernet1", "silver")) << "the parent's groups stay";
}

}  // namespace
}  // namespace ConfigSmTest
