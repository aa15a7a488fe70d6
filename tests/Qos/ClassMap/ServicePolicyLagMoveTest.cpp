// A port joining, leaving or moving between LAGs moves its service-policy
// pairs: the LAG's policies (and its sub-interfaces') of every map type
// take it as a member, its own QoS policies let it go and take it back,
// and its own control-plane policy takes it back when the LAG's lets it go.
#include <regex>

#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/ClassMap/ServicePolicyStatusTest.h"

namespace SpStatusTest {
namespace {

Plexa::IntfId const eth1("Ethernet1");

class ServicePolicyLagMoveTest : public Fixture {
protected:
   ServicePolicyLagMoveTest() {
      attach(spKey(1, 0, "pm-in"), {"Ethernet1"});
      attach(spKey(1, 1, "pm-out"), {"Ethernet1"});
      attach(spKey(1, 0, "pm-lag1"), {"Port-Channel1"});
      attach(spKey(1, 1, "pm-sub1"), {"Port-Channel1.5"});
      attach(spKey(1, 0, "pm-lag2"), {"Port-Channel2"});
      attach(spKey(0, 0, "cp-own"), {"Ethernet1"});
      attach(spKey(0, 0, "cp-lag1"), {"Port-Channel1"});
      for (auto const* n : {"pm-in", "pm-out", "pm-lag1", "pm-sub1", "pm-lag2"}) pmapStatusIs(1, n);
      for (auto const* n : {"cp-own", "cp-lag1"}) pmapStatusIs(0, n);
      lagMemberIs(Plexa::IntfId("Ethernet2"), "Port-Channel1");
      lagMemberIs(eth1, "");
   }
   // The addIntf and delIntf calls since the last look, in order, as
   // "policy+member lag" and "policy-member lag".
   Strings calls() {
      static std::regex const call(
          R"(ServicePolicyConfigSm\( [^,]+, [^,]+, (\S+) \)::(addIntf|delIntf)\( (\S+) (\S*) \)$)");
      Strings out;
      for (auto const& line : capture.texts("QosSm")) {
         std::smatch m;
         if (!std::regex_match(line, m, call)) continue;
         out.push_back(m[1].str() + (m[2] == "addIntf" ? "+" : "-") + m[3].str() +
                       (m[4].length() ? " " + m[4].str() : ""));
      }
      capture.clear();
      return out;
   }
   Trace::CaptureSink capture{"QosSm/8"};
};

TEST_F(ServicePolicyLagMoveTest, CachedAndCurrentLagGiveTheMovesInOrder) {
   build();
   calls();
   // Joining: for each direction of the port's own QoS policies, the own
   // pair goes, then the LAG walk adds the member to every policy of the
   // LAG and its sub-interfaces, each first taking it from the policy
   // configured for the port itself.
   Strings const joinWalk = {"cp-lag1+Ethernet1 Port-Channel1",   "cp-own-Ethernet1",
                             "pm-lag1+Ethernet1 Port-Channel1",   "pm-in-Ethernet1",
                             "pm-sub1+Ethernet1 Port-Channel1.5", "pm-out-Ethernet1"};
   Strings join = {"pm-in-Ethernet1"};
   join.insert(join.end(), joinWalk.begin(), joinWalk.end());
   join.push_back("pm-out-Ethernet1");
   join.insert(join.end(), joinWalk.begin(), joinWalk.end());
   // Moving on: the old LAG's policies let the member go (its own
   // control-plane policy takes it back as the first does), then the new
   // LAG's take it; the port's own QoS policies are not touched.
   Strings toLag2;
   for (int i = 0; i < 2; ++i) {
      toLag2.push_back("cp-lag1-Ethernet1 Port-Channel1");
      if (i == 0) toLag2.push_back("cp-own+Ethernet1");
      toLag2.insert(toLag2.end(),
                    {"pm-lag1-Ethernet1 Port-Channel1", "pm-sub1-Ethernet1 Port-Channel1.5",
                     "pm-lag2+Ethernet1 Port-Channel2", "pm-in-Ethernet1"});
   }
   Strings const toNone = {"pm-lag2-Ethernet1 Port-Channel2", "pm-in+Ethernet1",
                           "pm-lag2-Ethernet1 Port-Channel2", "pm-out+Ethernet1"};
   struct Step {
      char const* lag;
      Strings expected;
   } const steps[] = {
       {"Port-Channel1", join},
       {"Port-Channel1", {}},
       {"Port-Channel2", toLag2},
       {"", toNone},
       {"", {}},
   };
   for (auto const& s : steps) {
      lagMemberIs(eth1, s.lag);
      run();
      EXPECT_EQ(calls(), s.expected) << "to '" << s.lag << "'";
   }
}

TEST_F(ServicePolicyLagMoveTest, LeavingRestoresEveryOwnMembershipAsAFreshStartHasThem) {
   build();
   auto const alone = snapshot();
   EXPECT_EQ(pairs(spKey(0, 0, "cp-own")), StringSet{"Ethernet1"});

   lagConfig->phyIntf(eth1)->lagIs(Plexa::IntfId("Port-Channel1"));
   run();
   EXPECT_EQ(pairs(spKey(0, 0, "cp-lag1")),
             (StringSet{"Ethernet1:Port-Channel1", "Ethernet2:Port-Channel1"}));
   EXPECT_EQ(pairs(spKey(0, 0, "cp-own")), StringSet{});
   EXPECT_EQ(pairs(spKey(1, 0, "pm-in")), std::nullopt);
   EXPECT_EQ(pairs(spKey(1, 1, "pm-sub1")),
             (StringSet{"Ethernet1:Port-Channel1.5", "Ethernet2:Port-Channel1.5"}));
   auto const joined = snapshot();

   // Removing the membership entry leaves the LAG the same way.
   lagConfig->phyIntfDel(eth1);
   run();
   EXPECT_EQ(snapshot(), alone);

   lagMemberIs(eth1, "Port-Channel1");
   run();
   EXPECT_EQ(snapshot(), joined);
   sm.reset();
   status->servicePolicyStatusDelAll();
   build();
   EXPECT_EQ(snapshot(), joined);
}

}  // namespace
}  // namespace SpStatusTest
