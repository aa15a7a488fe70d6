// A service policy's interfaces as member/LAG pairs: a LAG stands as its
// configured ports, a LAG member configured on its own counts only for
// control-plane and PDP policies, and an interface joins at most one
// service policy of a map type and direction.
#include "tests/Qos/ClassMap/ServicePolicyStatusTest.h"

namespace SpStatusTest {
namespace {

struct ServicePolicyMembershipCase {
   char const* name;
   int type;
   Strings listed;
   std::optional<StringSet> expected;  // nullopt: no status
   friend void PrintTo(ServicePolicyMembershipCase const& c, std::ostream* os) { *os << c.name; }
};

class ServicePolicyMembershipTest
    : public Fixture,
      public testing::WithParamInterface<ServicePolicyMembershipCase> {
protected:
   ServicePolicyMembershipTest() {
      lagMemberIs(Plexa::IntfId("Ethernet2"), "Port-Channel1");
      lagMemberIs(Plexa::IntfId("Ethernet3"), "Port-Channel1");
      lagMemberIs(Plexa::IntfId("Ethernet4"), "Port-Channel2");
      lagMemberIs(Plexa::IntfId("Ethernet5"), "");
      for (int t : {0, 1, 2}) pmapStatusIs(t, "pm");
   }
};

// The same interfaces give the same status whether they are there at
// start-up or added one by one afterwards.
TEST_P(ServicePolicyMembershipTest, ConfiguredInterfacesBecomePairs) {
   auto const& c = GetParam();
   auto const key = spKey(c.type, 0, "pm");
   attach(key, c.listed);
   build();
   EXPECT_EQ(pairs(key), c.expected) << "at start-up";

   sm.reset();
   status->servicePolicyStatusDelAll();
   config->servicePolicyConfigDel(key);
   build();
   auto const sp = attach(key, {});
   for (auto const& i : c.listed) sp->intfIdsIs(Plexa::IntfId(i), true);
   run();
   EXPECT_EQ(pairs(key), c.expected) << "added later";

   for (auto const& i : c.listed) sp->intfIdsDel(Plexa::IntfId(i));
   run();
   EXPECT_EQ(pairs(key), c.type == 0 ? std::optional<StringSet>(StringSet{}) : std::nullopt)
       << "all removed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServicePolicyMembershipTest,
    testing::Values(
        ServicePolicyMembershipCase{"PlainPort", 1, {"Ethernet1"}, StringSet{"Ethernet1"}},
        ServicePolicyMembershipCase{"PortSubIntf", 1, {"Ethernet1.10"}, StringSet{"Ethernet1.10"}},
        ServicePolicyMembershipCase{
            "LagAsItsPorts",
            1,
            {"Port-Channel1"},
            StringSet{"Ethernet2:Port-Channel1", "Ethernet3:Port-Channel1"}},
        ServicePolicyMembershipCase{
            "LagSubIntfAsItsParentsPorts",
            2,
            {"Port-Channel1.5"},
            StringSet{"Ethernet2:Port-Channel1.5", "Ethernet3:Port-Channel1.5"}},
        ServicePolicyMembershipCase{"QosLagMemberFollowsItsLag", 1, {"Ethernet2"}, std::nullopt},
        ServicePolicyMembershipCase{
            "QosLagMemberBesidePort", 1, {"Ethernet2", "Ethernet5"}, StringSet{"Ethernet5"}},
        ServicePolicyMembershipCase{
            "ControlPlaneLagMemberIsAPort", 0, {"Ethernet2"}, StringSet{"Ethernet2"}},
        ServicePolicyMembershipCase{
            "PdpLagMemberIsAPort", 2, {"Ethernet4"}, StringSet{"Ethernet4"}},
        ServicePolicyMembershipCase{"LagWithoutMembers", 1, {"Port-Channel9"}, std::nullopt},
        ServicePolicyMembershipCase{"ControlPlaneWithoutInterfaces", 0, {}, StringSet{}}),
    [](auto const& info) { return std::string(info.param.name); });

class ServicePolicyMovesTest : public Fixture {
protected:
   ServicePolicyMovesTest() {
      lagMemberIs(Plexa::IntfId("Ethernet2"), "Port-Channel1");
      lagMemberIs(Plexa::IntfId("Ethernet3"), "Port-Channel1");
      pmapStatusIs(1, "pmA", {"Ethernet1", "Port-Channel1", "Ethernet9"});
      pmapStatusIs(1, "pmB");
      sm = make();
      sm->servicePolicies().counterPollSmIs(&poller);
      run();
   }
   ~ServicePolicyMovesTest() override { sm.reset(); }
   FakeCounterPoll poller;
   Qos::ServicePolicyKey const a = spKey(1, 0, "pmA");
   Qos::ServicePolicyKey const b = spKey(1, 0, "pmB");
};

// The policy that loses the interface cleans its counters and, left
// without interfaces, its status goes.
TEST_F(ServicePolicyMovesTest, AnInterfaceTakenByAnotherPolicyLeavesTheFirstThroughItsMachine) {
   attach(a, {"Ethernet1"});
   run();
   EXPECT_EQ(pairs(a), StringSet{"Ethernet1"});
   attach(b, {"Ethernet1"});
   run();
   EXPECT_EQ(pairs(b), StringSet{"Ethernet1"});
   EXPECT_EQ(pairs(a), std::nullopt);
   EXPECT_EQ(counterNames(1, "pmA"), StringSet{});
   EXPECT_EQ(poller.clears, Strings{"1:pmA"});
}

TEST_F(ServicePolicyMovesTest, ALagTakenByAnotherPolicyTakesAllItsMembers) {
   attach(a, {"Port-Channel1", "Ethernet1"});
   run();
   EXPECT_EQ(pairs(a),
             (StringSet{"Ethernet1", "Ethernet2:Port-Channel1", "Ethernet3:Port-Channel1"}));
   attach(b, {"Port-Channel1"});
   run();
   EXPECT_EQ(pairs(b), (StringSet{"Ethernet2:Port-Channel1", "Ethernet3:Port-Channel1"}));
   EXPECT_EQ(pairs(a), StringSet{"Ethernet1"});
   EXPECT_EQ(counterNames(1, "pmA"), (StringSet{"Ethernet1", "Ethernet9"}));
   // The first policy's own removal, when it comes, finds the pairs gone.
   detach(a, "Port-Channel1");
   run();
   EXPECT_EQ(pairs(a), StringSet{"Ethernet1"});
   EXPECT_EQ(pairs(b), (StringSet{"Ethernet2:Port-Channel1", "Ethernet3:Port-Channel1"}));
}

// The counters of a LAG are named after it and shared by its members: they
// go with the last one.
TEST_F(ServicePolicyMovesTest, AMemberLeavingKeepsTheCountersTheOthersShare) {
   attach(a, {"Port-Channel1", "Ethernet1"});
   run();
   lagConfig->phyIntf(Plexa::IntfId("Ethernet3"))->lagDel();
   run();
   EXPECT_EQ(pairs(a), (StringSet{"Ethernet1", "Ethernet2:Port-Channel1"}));
   EXPECT_EQ(counterNames(1, "pmA"), (StringSet{"Ethernet1", "Ethernet9", "Port-Channel1"}));
   lagConfig->phyIntfDel(Plexa::IntfId("Ethernet2"));
   run();
   EXPECT_EQ(pairs(a), StringSet{"Ethernet1"});
   EXPECT_EQ(counterNames(1, "pmA"), (StringSet{"Ethernet1", "Ethernet9"}));
}

// For a PDP (or control-plane) policy a LAG member stands on its own only
// while no policy of the same kind takes its LAG, whichever came first.
TEST_F(ServicePolicyMovesTest, ALagsPdpPolicyTakesTheMemberFromItsOwnUntilItGoes) {
   auto const own = spKey(2, 0, "pdOwn");
   auto const lag = spKey(2, 0, "pdLag");
   pmapStatusIs(2, "pdOwn");
   pmapStatusIs(2, "pdLag");
   StringSet const members{"Ethernet2:Port-Channel1", "Ethernet3:Port-Channel1"};
   attach(lag, {"Port-Channel1"});
   run();
   attach(own, {"Ethernet2"});
   run();
   EXPECT_EQ(pairs(own), std::nullopt);
   EXPECT_EQ(pairs(lag), members);
   detach(lag, "Port-Channel1");
   run();
   EXPECT_EQ(pairs(own), StringSet{"Ethernet2"});
   attach(lag, {"Port-Channel1.5"});
   run();
   EXPECT_EQ(pairs(own), std::nullopt);
   config->servicePolicyConfigDel(lag);
   run();
   EXPECT_EQ(pairs(own), StringSet{"Ethernet2"});
}

TEST_F(ServicePolicyMovesTest, AddingAndRemovingTwiceChangesNothingMore) {
   attach(a, {"Ethernet1", "Ethernet5"});
   run();
   auto const m = machine(a);
   m->addIntf(Plexa::IntfId("Ethernet2"), Plexa::IntfId("Port-Channel1"));
   auto const once = snapshot();
   m->addIntf(Plexa::IntfId("Ethernet2"), Plexa::IntfId("Port-Channel1"));
   EXPECT_EQ(snapshot(), once);
   m->delIntf(Plexa::IntfId("Ethernet1"), Plexa::IntfId());
   auto const removed = snapshot();
   auto const counters = counterNames(1, "pmA");
   m->delIntf(Plexa::IntfId("Ethernet1"), Plexa::IntfId());
   EXPECT_EQ(snapshot(), removed);
   EXPECT_EQ(counterNames(1, "pmA"), counters);
   EXPECT_EQ(counters, (StringSet{"Ethernet9", "Port-Channel1"}));
}

TEST_F(ServicePolicyMovesTest, APeerPortInTheLagIsImpossible) {
   attach(b, {"Port-Channel1"});
   run();
   sm->hasNotificationActiveIs(false);
   lagMemberIs(Plexa::IntfId("PeerEthernet7"), "Port-Channel1");
   EXPECT_THROW(machine(b)->handleIntf(Plexa::IntfId("Port-Channel1")), Pelko::FatalAssertion);
}

}  // namespace
}  // namespace SpStatusTest
