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
      buildWith(poller);
   }
   ~ServicePolicyMovesTest() override { sm.reset(); }
   FakeCounterPoll poller;
   Qos::ServicePolicyKey const a = spKey(1, 0, "pmA");
   Qos::ServicePolicyKey const b = spKey(1, 0, "pmB");
};

// The policy that takes the interface takes the pair out of the first's
// status directly: that status stays, with its counters, until the first
// policy's own removal of the interface cleans them and, left without
// interfaces, deletes it.
TEST_F(ServicePolicyMovesTest, AnInterfaceTakenByAnotherPolicyLeavesTheFirstsStatusDirectly) {
   attach(a, {"Ethernet1"});
   run();
   EXPECT_EQ(pairs(a), StringSet{"Ethernet1"});
   attach(b, {"Ethernet1"});
   run();
   EXPECT_EQ(pairs(b), StringSet{"Ethernet1"});
   EXPECT_EQ(pairs(a), StringSet{});
   EXPECT_EQ(counterNames(1, "pmA"), (StringSet{"Ethernet1", "Ethernet9", "Port-Channel1"}));
   EXPECT_EQ(poller.clears, Strings{});
   detach(a, "Ethernet1");
   run();
   EXPECT_EQ(pairs(a), std::nullopt);
   EXPECT_EQ(counterNames(1, "pmA"), StringSet{});
   EXPECT_EQ(poller.clears, Strings{"1:pmA"});
   EXPECT_EQ(pairs(b), StringSet{"Ethernet1"});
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
   EXPECT_EQ(counterNames(1, "pmA"), (StringSet{"Ethernet1", "Ethernet9", "Port-Channel1"}));
   // The first policy's own removal, when it comes, finds the pairs gone
   // and cleans its counters of the LAG's name.
   detach(a, "Port-Channel1");
   run();
   EXPECT_EQ(pairs(a), StringSet{"Ethernet1"});
   EXPECT_EQ(counterNames(1, "pmA"), (StringSet{"Ethernet1", "Ethernet9"}));
   EXPECT_EQ(pairs(b), (StringSet{"Ethernet2:Port-Channel1", "Ethernet3:Port-Channel1"}));
}

// The counters of a LAG are named after it: a member that leaves takes
// them from every class, also while other members remain.
TEST_F(ServicePolicyMovesTest, AMemberLeavingTakesTheCountersOfItsLag) {
   attach(a, {"Port-Channel1", "Ethernet1"});
   run();
   lagConfig->phyIntf(Plexa::IntfId("Ethernet3"))->lagDel();
   run();
   EXPECT_EQ(pairs(a), (StringSet{"Ethernet1", "Ethernet2:Port-Channel1"}));
   EXPECT_EQ(counterNames(1, "pmA"), (StringSet{"Ethernet1", "Ethernet9"}));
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

// A LAG member listed by a control-plane or PDP policy of its own and
// reached by one of its LAG (or a LAG sub-interface): whichever comes
// first, and also when the port joins the LAG last, the member stands in
// the LAG's policy while that one has a status, and on its own otherwise.
struct OwnOrLagCase {
   char const* name;
   int type;
   char const* lagIntf;
   bool lagPmapReady;
   friend void PrintTo(OwnOrLagCase const& c, std::ostream* os) { *os << c.name; }
};

class ServicePolicyOwnOrLagTest : public Fixture, public testing::WithParamInterface<OwnOrLagCase> {
protected:
   enum class Order { startUp, ownFirst, lagFirst, memberJoinsLast };

   // The policies and the membership in `order`; the machine runs
   // throughout except for the start-up order.
   void configure(Order order) {
      auto const& c = GetParam();
      pmapStatusIs(c.type, "own");
      if (c.lagPmapReady) pmapStatusIs(c.type, "lag");
      lagMemberIs(Plexa::IntfId("Ethernet2"),
                  order == Order::memberJoinsLast ? "" : "Port-Channel1");
      lagMemberIs(Plexa::IntfId("Ethernet3"), "Port-Channel1");
      if (order != Order::startUp) build();
      auto const own = [&] { attach(spKey(c.type, 0, "own"), {"Ethernet2"}); };
      auto const lag = [&] { attach(spKey(c.type, 0, "lag"), {c.lagIntf}); };
      order == Order::lagFirst ? (lag(), run(), own()) : (own(), run(), lag());
      run();
      if (order == Order::startUp) build();
      if (order == Order::memberJoinsLast) lagMemberIs(Plexa::IntfId("Ethernet2"), "Port-Channel1");
      run();
   }
   // What the two policies hold while the LAG's has a status (or not).
   void expectHeld(bool byLag, std::string const& when) const {
      auto const& c = GetParam();
      auto const own = pairs(spKey(c.type, 0, "own"));
      auto const lag = pairs(spKey(c.type, 0, "lag"));
      // A control-plane status stays without interfaces.
      std::optional<StringSet> const ownLeft =
          c.type == 0 ? std::optional<StringSet>(StringSet{}) : std::nullopt;
      std::string const through = std::string(":") + c.lagIntf;
      if (byLag) {
         EXPECT_EQ(own, ownLeft) << when;
         EXPECT_EQ(lag, (StringSet{"Ethernet2" + through, "Ethernet3" + through})) << when;
      } else {
         EXPECT_EQ(own, StringSet{"Ethernet2"}) << when;
         EXPECT_EQ(lag, std::nullopt) << when;
      }
   }
};

TEST_P(ServicePolicyOwnOrLagTest, TheMemberStandsWhereAFreshStartPutsIt) {
   auto const& c = GetParam();
   for (auto const order :
        {Order::startUp, Order::ownFirst, Order::lagFirst, Order::memberJoinsLast}) {
      std::string const when = "order " + std::to_string(static_cast<int>(order));
      sm.reset();
      config->servicePolicyConfigDelAll();
      status->servicePolicyStatusDelAll();
      configure(order);
      expectHeld(c.lagPmapReady, when);
      // The LAG's policy-map arrives (or is committed again), then goes.
      pmapStatusIs(c.type, "lag");
      commitPmap(c.type, "lag");
      expectHeld(true, when + ", policy-map there");
      qosAclConfig->pmapType(static_cast<Qos::MapType>(c.type))->pmapDel("lag");
      run();
      expectHeld(false, when + ", policy-map gone");
   }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServicePolicyOwnOrLagTest,
    testing::Values(OwnOrLagCase{"ControlPlaneLag", 0, "Port-Channel1", true},
                    OwnOrLagCase{"ControlPlaneLagWithoutPolicyMap", 0, "Port-Channel1", false},
                    OwnOrLagCase{"PdpLagSubIntf", 2, "Port-Channel1.5", true},
                    OwnOrLagCase{"PdpLagSubIntfWithoutPolicyMap", 2, "Port-Channel1.5", false}),
    [](auto const& info) { return std::string(info.param.name); });

// The machine alone, as the LAG membership children call it.
TEST_F(ServicePolicyMovesTest, AddingAndRemovingTwiceChangesNothingMore) {
   sm.reset();
   attach(a, {"Ethernet1", "Ethernet5"});
   buildAlone();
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
   sm.reset();
   attach(b, {"Port-Channel1"});
   buildAlone().notificationActiveIs(false);
   lagMemberIs(Plexa::IntfId("PeerEthernet7"), "Port-Channel1");
   EXPECT_THROW(machine(b)->handleIntf(Plexa::IntfId("Port-Channel1")), Pelko::FatalAssertion);
}

}  // namespace
}  // namespace SpStatusTest
