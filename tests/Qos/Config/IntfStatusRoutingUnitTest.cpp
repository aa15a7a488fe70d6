// The interface status routing alone, on the configuration state machine's
// inputs and fakes of what it calls: the default trust table, a LAG's rate
// shared among its listed members, the marks of the statuses it wrote, the
// numbering it drops for a port out of its LAG and its LAG shaping children.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Qos/Config/IntfStatusRouting.h"
#include "Qos/Config/NumberingMaps.h"
#include "Qos/Config/RateResolution.h"
#include "tests/Qos/Config/CollaboratorFixture.h"

namespace ConfigSmTest {
namespace {

using M = Bridging::SwitchportMode;
using T = Qos::TrustMode;

// Drives one routing object by direct calls over the fixture's shared configuration, status and
// LAG inputs. Two parameterized suites check returned values, the default trust and a member's
// part of a LAG rate, while the plain tests check what a call leaves behind in the status, the
// call log and the subscriber counts. The first fixture only records numbering requests in the
// log; the derived one near the end puts real numbering maps behind a second routing object on the
// same inputs. Both objects may hold LAG shaping children, which each fixture deletes before its
// members go.
class IntfStatusRoutingUnitTest : public CollaboratorFixture {
protected:
   ~IntfStatusRoutingUnitTest() override { routing.lagShapingSmDelAll(); }

   // Creates the interface's configuration if needed and sets its rate. The result can be handed
   // straight to lagMemberShapeRate, or left for updateIntfStatus to find through the shared
   // configuration.
   Pelko::Ptr<Qos::IntfConfig> shaped(std::string const& intf, Qos::ShapeRate const& rate) {
      auto c = config->intfConfigIs(Plexa::IntfId(intf));
      c->shapeRateIs(rate);
      return c;
   }

   // Declared before routing, which is constructed with it: members are built in this order and
   // destroyed in the reverse one.
   Qos::Agent::RateResolution rateResolution{in};
   Qos::Agent::IntfStatusRouting routing{in, numbering, rateResolution, txQueuePopulation, owner};
};

struct TrustCase {
   char const* intf;
   // Empty means that no switch interface configuration is made, so the routing gets a null
   // pointer.
   std::optional<Bridging::SwitchportMode> mode;
   Qos::TrustMode expected;
};

class DefaultTrustTest : public IntfStatusRoutingUnitTest,
                         public testing::WithParamInterface<TrustCase> {};

TEST_P(DefaultTrustTest, FollowsTheSwitchPortMode) {
   auto const& c = GetParam();
   Pelko::Ptr<Bridging::SwitchIntfConfig const> sw;
   if (c.mode) {
      auto made = bridging->switchIntfConfigIs(c.intf);
      made->switchportModeIs(*c.mode);
      sw = made;
   }
   // The interface configuration takes no part.
   auto const intfConfig = config->intfConfigIs(c.intf);
   // Untrusted differs from what most rows expect, so an answer taken from the configuration would
   // show. For the rows that do expect untrusted, the second call, with a null configuration,
   // proves that the answer comes from the mode.
   intfConfig->trustModeIs(Qos::TrustMode::untrusted_);
   EXPECT_EQ(routing.obtainDefaultTrust(intfConfig, sw, c.intf), c.expected);
   EXPECT_EQ(routing.obtainDefaultTrust(nullptr, sw, c.intf), c.expected);
}

// The sub-interface check wins over the mode: Ethernet1.5 is routed and stays unset, where a
// routed Ethernet1 gives DSCP. On a main interface both modes with a mirror source give untrusted,
// and a missing mode or the bare number 7 is answered with CoS, like access.
INSTANTIATE_TEST_SUITE_P(
    Modes, DefaultTrustTest,
    testing::Values(TrustCase{"Ethernet1.5", M::routed, T::trustModeUnset_},
                    TrustCase{"Port-Channel1.5", std::nullopt, T::trustModeUnset_},
                    TrustCase{"Ethernet1", std::nullopt, T::trustCos_},
                    TrustCase{"Ethernet1", M::access, T::trustCos_},
                    TrustCase{"Ethernet1", M::trunk, T::trustCos_},
                    TrustCase{"Ethernet1", M::dot1qTunnel, T::trustCos_},
                    TrustCase{"Ethernet1", M::mirrorSource, T::untrusted_},
                    TrustCase{"Ethernet1", M::mirrorDestination, T::trustCos_},
                    TrustCase{"Port-Channel2", M::mirrorSourceDestination, T::untrusted_},
                    TrustCase{"Ethernet1", M::routed, T::trustDscp_},
                    TrustCase{"Ethernet1", Bridging::SwitchportMode(7), T::trustCos_}));

struct LagCase {
   char const* name;
   Qos::ShapeRate lagRate;
   std::vector<char const*> members;  // listed by the LAG status; empty: no status
   char const* member;                // the interface whose rate is resolved
   char const* configured;            // the LAG or LAG sub-interface configured
   // In kbps, also where the LAG rate is given in percent.
   Pelko::U32 expected;
};

class LagShareTest : public IntfStatusRoutingUnitTest,
                     public testing::WithParamInterface<LagCase> {};

TEST_P(LagShareTest, SharesTheLagRateAmongItsMembers) {
   auto const& c = GetParam();
   // The percent row needs a port speed: 25 percent of 100 Gbps is 25,000,000 kbps, and a quarter
   // of that is 6,250,000. The percentage is thus taken of one member's speed, not of the LAG's
   // total.
   for (char const* port : {"Ethernet1", "Ethernet2", "Ethernet3", "Ethernet4", "Ethernet5"})
      phyDir->intfStatusIs(Plexa::IntfId(port))->speedIs(Interface::EthSpeed::speed100Gbps);
   // Without members the LAG status is not created at all, which differs from a status with an
   // empty list.
   if (!c.members.empty()) {
      auto const lag = lagStatusDir->intfStatusIs(Plexa::IntfId("Port-Channel1"));
      for (char const* m : c.members) lag->memberIs(Plexa::IntfId(m));
   }
   // A rate set on Port-Channel1.5 is still divided by the members of Port-Channel1, the one LAG
   // status made here.
   auto const cfg = shaped(c.configured, c.lagRate);
   auto const out = routing.lagMemberShapeRate(c.member, cfg);
   EXPECT_EQ(out.rate.value(), c.expected);
   // The result is a plain kbps rate. Were the flag or the percentage still set, a later step
   // could divide or convert the rate a second time.
   EXPECT_FALSE(out.shared);
   EXPECT_FALSE(out.percent.isValid());
}

std::vector<char const*> const four{"Ethernet1", "Ethernet2", "Ethernet3", "Ethernet4"};
std::vector<char const*> const three{"Ethernet1", "Ethernet2", "Ethernet3"};

// Division is by whole kbps: 40,000,000 over three gives 13,333,333 and 10 over three gives 3, but
// 2 over three is raised from 0 to 1. A port the LAG does not list yet, or a LAG without status,
// gets the full rate. The case names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Members, LagShareTest,
    testing::Values(
        LagCase{"SharedOverFour", kbpsRate(40'000'000, true), four, "Ethernet1", "Port-Channel1",
                10'000'000},
        LagCase{"SharedOverThree", kbpsRate(40'000'000, true), three, "Ethernet2", "Port-Channel1",
                13'333'333},
        LagCase{"NotShared", kbpsRate(40'000'000), four, "Ethernet1", "Port-Channel1", 40'000'000},
        LagCase{"PercentShared", percentRate(25, true), four, "Ethernet3", "Port-Channel1",
                6'250'000},
        LagCase{"NotYetListed", kbpsRate(40'000'000, true), three, "Ethernet5", "Port-Channel1",
                40'000'000},
        LagCase{"NoLagStatus",
                kbpsRate(40'000'000, true),
                {},
                "Ethernet1",
                "Port-Channel1",
                40'000'000},
        LagCase{"MemberSubIntfThroughPort", kbpsRate(40'000'000, true), four, "Ethernet1.7",
                "Port-Channel1", 10'000'000},
        LagCase{"LagSubIntfUsesItsLag", kbpsRate(30'000'000, true), three, "Ethernet1",
                "Port-Channel1.5", 10'000'000},
        LagCase{"RemainderDropped", kbpsRate(10, true), three, "Ethernet1", "Port-Channel1", 3},
        LagCase{"FewerKbpsThanMembers", kbpsRate(2, true), three, "Ethernet1", "Port-Channel1", 1}),
    [](auto const& info) { return std::string(info.param.name); });

// A status written, or found stale and deleted, is marked: the start-up
// resolves every interface once.
TEST_F(IntfStatusRoutingUnitTest, MarksTheStatusesItWrote) {
   // A status without any configuration stands for one left by an earlier run;
   // populateStatusUnconfigured has to delete it and still mark the interface.
   status->intfStatusIs("Ethernet1")->txQueueStatusIs(Qos::TxQueue(3));
   // Mirror source is used because its default trust, untrusted, gives Ethernet3 a status to write
   // without an interface configuration.
   bridging->switchIntfConfigIs("Ethernet3")->switchportModeIs(M::mirrorSource);
   routing.populateStatusUnconfigured("Ethernet1");
   routing.updateIntfStatus("Ethernet3");
   EXPECT_FALSE(status->intfStatus(Plexa::IntfId("Ethernet1")));
   ASSERT_TRUE(status->intfStatus(Plexa::IntfId("Ethernet3")));
   EXPECT_EQ(status->intfStatus(Plexa::IntfId("Ethernet3"))->trustMode(), T::untrusted_);
   EXPECT_TRUE(routing.verifiedIntfStatus("Ethernet1"));
   EXPECT_TRUE(routing.verifiedIntfStatus("Ethernet3"));
   // Ethernet9 was never routed, which shows that the mark is not simply set for any name.
   EXPECT_FALSE(routing.verifiedIntfStatus("Ethernet9"));
}

// A port out of its LAG loses the statuses and numbers of the LAG's
// sub-interfaces it carried.
TEST_F(IntfStatusRoutingUnitTest, APortOutOfItsLagDropsTheLagsSubInterfaceNumbers) {
   auto const carried = Qos::LagSubIntf::IntfToLagSubIntfNumMap::IntfToLagSubIntfNumMapIs(
       Plexa::IntfId("Ethernet1"));
   carried->lagSubIntfNumIs(8, true);
   // The fake numbering answers from this table, so 8 is what the routing finds as carried by
   // Ethernet1. The test configures no LAG for the port, which is what makes it a port out of its
   // LAG.
   numbering.lagSubIntfNums["Ethernet1"] = carried;
   status->intfStatusIs(Plexa::IntfId("Ethernet1.8"));
   shaped("Ethernet1", kbpsRate(5'000'000));
   routing.updateIntfStatus("Ethernet1");
   EXPECT_FALSE(status->intfStatus(Plexa::IntfId("Ethernet1.8")));
   // The fake only logs the request, so the drop shows as a line ending in false. It is searched
   // for because other calls may be logged around it.
   auto const calls = log.take();
   EXPECT_NE(
       std::find(calls.begin(), calls.end(), "updateIntfToLagSubIntfNumMap Ethernet1 8 false"),
       calls.end());
}

// A child is kept under the LAG's name but bound to one status object. Asking again with that
// object returns the same child; another object of the same name throws and leaves the first
// binding, with its single subscription, as it was.
TEST_F(IntfStatusRoutingUnitTest, LagShapingChildrenFollowOneStatusEachAndLetGoOfTheirOwner) {
   auto const lag = lagStatusDir->intfStatusIs(Plexa::IntfId("Port-Channel1"));
   auto const child = routing.lagShapingSmIs(lag);
   EXPECT_EQ(routing.lagShapingSmIs(lag), child) << "the child of the same status";
   // A second directory is needed to get a different status object under the same name.
   auto const other = Interface::EthLagIntfStatusDir::EthLagIntfStatusDirIs("other")->intfStatusIs(
       Plexa::IntfId("Port-Channel1"));
   EXPECT_ANY_THROW(routing.lagShapingSmIs(other));
   EXPECT_EQ(routing.lagShapingSm("Port-Channel1")->lagIntfStatus(), lag);
   EXPECT_EQ(lag->publisher().subscribers(), 1u);

   // The test still holds the child, so deletion must detach it and not rely on its destruction:
   // the owner pointer is cleared and the subscription ends. The member added afterwards therefore
   // logs nothing.
   routing.lagShapingSmDelAll();
   EXPECT_FALSE(child->configSm());
   EXPECT_EQ(lag->publisher().subscribers(), 0u);
   lag->memberIs(Plexa::IntfId("Ethernet1"));
   EXPECT_TRUE(log.take().empty());
}

// With the numbering kept for real: the sub-interfaces that name a group are
// numbered under it, and a group no longer configured loses its numbers
// with its status.
class IntfStatusRoutingNumberingTest : public IntfStatusRoutingUnitTest {
protected:
   // Runs before the base destructor, which then clears the children of routing. The children of
   // numbered go while the maps they may reach still exist.
   ~IntfStatusRoutingNumberingTest() override {
      numbered.lagShapingSmDelAll();
      maps.delAll();
   }
   bool hasNumbers(char const* intf, char const* group) const {
      return maps.intfSchGroupToSubIntfNumMapHas({Plexa::IntfId(intf), group});
   }

   Qos::Agent::NumberingMaps maps{in};
   // Takes the real maps where routing takes the fake, so maps has to be declared first.
   Qos::Agent::IntfStatusRouting numbered{in, maps, rateResolution, txQueuePopulation, owner};
};

TEST_F(IntfStatusRoutingNumberingTest, RemovedGroupsLoseTheirSubInterfaceNumbers) {
   auto const eth1 = config->intfConfigIs(Plexa::IntfId("Ethernet1"));
   eth1->schedulerGroupConfigIs("gold");
   eth1->schedulerGroupConfigIs("silver");
   config->intfConfigIs(Plexa::IntfId("Ethernet2"))->schedulerGroupConfigIs("silver");
   // Each sub-interface is filed under its parent port and the group it names: 10 under silver and
   // 20 under gold on Ethernet1, 10 under silver on Ethernet2.
   for (auto const& [sub, group] : std::vector<std::pair<char const*, char const*>>{
            {"Ethernet1.10", "silver"}, {"Ethernet1.20", "gold"}, {"Ethernet2.10", "silver"}}) {
      config->intfConfigIs(Plexa::IntfId(sub))->schedulerGroupNameIs(group);
      numbered.updateIntfStatus(sub);
   }
   for (char const* intf : {"Ethernet1", "Ethernet2"}) numbered.updateIntfStatus(intf);
   ASSERT_TRUE(hasNumbers("Ethernet1", "silver"));
   ASSERT_TRUE(hasNumbers("Ethernet1", "gold"));

   // Ethernet1.10 still names silver; its number goes because the parent no longer configures the
   // group and is routed again.
   eth1->schedulerGroupConfigDel("silver");
   numbered.updateIntfStatus("Ethernet1");
   EXPECT_FALSE(hasNumbers("Ethernet1", "silver"));
   EXPECT_TRUE(hasNumbers("Ethernet1", "gold"));
   EXPECT_TRUE(hasNumbers("Ethernet2", "silver")) << "the same group name elsewhere stays";
   EXPECT_FALSE(status->intfStatus(Plexa::IntfId("Ethernet1"))->schedulerGroupStatus("silver"));
}

}  // namespace
}  // namespace ConfigSmTest
