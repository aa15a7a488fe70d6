// A port's LAG membership followed after start-up: joining, leaving and
// moving between LAGs re-resolve the port through its membership child,
// and incremental membership changes end where a fresh start begins.
#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Config/ConfigSmTest.h"

namespace ConfigSmTest {
namespace {

using E = Interface::EthSpeed;
// Checks that a port takes the QoS settings and sub-interfaces of the LAG it belongs to, and
// returns to its own when it leaves. Tests change membership through lagConfig, call run() to have
// the change handled, and compare the resulting interface statuses, the port-to-LAG map and the
// LAG sub-interface numbers. Subscriber counts on the membership entries show whether a child
// follows them. The last test compares a series of incremental changes with restarts on the same
// final inputs.
Plexa::IntfId const eth1("Ethernet1");
Plexa::IntfId const pc1("Port-Channel1");
Plexa::IntfId const pc2("Port-Channel2");

// Ethernet1 has settings of its own and a sub-interface; each LAG has other
// settings and a sub-interface of its own.
class LagMembershipTest : public Fixture {
protected:
   // Every rate is different, and so are the sub-interface numbers 7, 9 and 4, so a rate or an
   // existing sub-interface is enough to tell whose settings a port has taken.
   LagMembershipTest() {
      for (char const* p : {"Ethernet1", "Ethernet2", "Ethernet3"}) portSpeedIs(p, E::speed10Gbps);
      shaped("Ethernet1", kbpsRate(1'000'000))->trustModeIs(Qos::TrustMode::untrusted_);
      shaped("Ethernet1.7", kbpsRate(100'000));
      shaped("Port-Channel1", kbpsRate(2'000'000));
      shaped("Port-Channel1.9", kbpsRate(200'000));
      shaped("Port-Channel2", kbpsRate(3'000'000));
      shaped("Port-Channel2.4", kbpsRate(300'000));
   }
   Pelko::U32 rateOf(std::string const& intf) const {
      auto const st = status->intfStatus(Plexa::IntfId(intf));
      return st ? st->shapeRate().rate.value() : 0;
   }
   bool hasStatus(std::string const& intf) const {
      return status->intfStatus(Plexa::IntfId(intf)) != nullptr;
   }
   // A port that is not in the map yields a default IntfId, which is what the tests compare with
   // to say "in no LAG".
   Plexa::IntfId lagOf(Plexa::IntfId const& port) const {
      auto const* lag = intfToLagMap->portToLag(port);
      return lag ? *lag : Plexa::IntfId();
   }
   void expectOwnSettings() const {
      EXPECT_EQ(rateOf("Ethernet1"), 1'000'000u);
      EXPECT_EQ(status->intfStatus(eth1)->trustMode(), Qos::TrustMode::untrusted_);
      EXPECT_EQ(rateOf("Ethernet1.7"), 100'000u);
      // Numbers 9 and 4 belong to the two LAGs, so a status left under either would mean that
      // leaving did not clean up the LAG's sub-interfaces.
      EXPECT_FALSE(hasStatus("Ethernet1.9"));
      EXPECT_FALSE(hasStatus("Ethernet1.4"));
      EXPECT_EQ(lagOf(eth1), Plexa::IntfId());
   }
   void expectLagSettings(Plexa::IntfId const& lag) const {
      // Every LAG other than pc1 is checked against Port-Channel2's numbers, so callers may pass
      // only pc1 or pc2.
      bool const first = lag == pc1;
      EXPECT_EQ(rateOf("Ethernet1"), first ? 2'000'000u : 3'000'000u);
      // Neither LAG sets a trust mode, so the port must show trustCos_ and not the untrusted_ of
      // its own configuration.
      EXPECT_EQ(status->intfStatus(eth1)->trustMode(), Qos::TrustMode::trustCos_);
      EXPECT_FALSE(hasStatus("Ethernet1.7"));
      // A rate of 0 here means no status: in pc1 the port has Ethernet1.9 at 200,000 and no
      // Ethernet1.4, and in pc2 it has Ethernet1.4 at 300,000 and no Ethernet1.9.
      EXPECT_EQ(rateOf("Ethernet1.9"), first ? 200'000u : 0u);
      EXPECT_EQ(rateOf("Ethernet1.4"), first ? 0u : 300'000u);
      EXPECT_EQ(lagOf(eth1), lag);
      EXPECT_EQ(lagConfig->phyIntf(eth1)->publisher().subscribers(), 1u)
          << "the port's membership child follows its entry";
   }
   // Everything the membership decides, in one comparable text.
   std::map<std::string, std::string> snapshot() const {
      std::map<std::string, std::string> out;
      status->intfStatusForEach([&](Plexa::IntfId const& intf, auto const& st) {
         out[intf.stringValue()] =
             fmt::format("{} {}", static_cast<int>(st->trustMode()), st->shapeRate());
      });
      intfToLagMap->portToLagForEach([&](Plexa::IntfId const& port, Plexa::IntfId const& lag) {
         // The "lag " prefix keeps these keys apart from the plain interface names stored above,
         // so the two kinds of entry cannot overwrite each other.
         out["lag " + port.stringValue()] = lag.stringValue();
      });
      lagNums->lagToLagSubIntfMapForEach([&](Plexa::IntfId const& lag, auto const& nums) {
         nums->lagSubIntfNumForEach(
             [&](Pelko::U32 n) { out[fmt::format("lagSub {}.{}", lag, n)] = ""; });
      });
      return out;
   }
};

// One way of joining and leaving a LAG. childStays says whether the membership entry outlives the
// leave: clearing its LAG keeps the entry and its subscriber, while deleting the entry takes the
// subscriber away. A null before means that start-up finds no entry for the port.
struct JoinLeave {
   char const* name;
   std::function<void(LagMembershipTest&)> before;  // ahead of start-up
   std::function<void(Lag::Input::Config&)> join;
   std::function<void(Lag::Input::Config&)> leave;
   bool childStays;
   friend void PrintTo(JoinLeave const& c, std::ostream* os) { *os << c.name; }
};

// The using-declaration makes the fixture's lagMemberIs public, so that the parameter lambdas,
// which are not members, can call it.
class LagJoinLeaveTest : public LagMembershipTest, public testing::WithParamInterface<JoinLeave> {
public:
   using LagMembershipTest::lagMemberIs;
};

TEST_P(LagJoinLeaveTest, JoiningTakesTheLagsSettingsAndLeavingRestoresTheOwn) {
   auto const& c = GetParam();
   if (c.before) c.before(*this);
   build();
   expectOwnSettings();

   c.join(*lagConfig);
   run();
   expectLagSettings(pc1);
   // The entry is held from before the leave because one of the ways removes it from lagConfig,
   // and its subscribers are counted afterwards.
   auto const entry = lagConfig->phyIntf(eth1);

   c.leave(*lagConfig);
   run();
   expectOwnSettings();
   EXPECT_EQ(entry->publisher().subscribers(), c.childStays ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LagJoinLeaveTest,
    testing::Values(JoinLeave{"LagSetAndCleared",
                              [](LagMembershipTest& t) {
                                 // The cast holds because before is called only from this suite's
                                 // test body, with the running test itself. The entry has to be
                                 // made ahead of build(), since this way's join and leave look it
                                 // up with phyIntf and do not create it.
                                 static_cast<LagJoinLeaveTest&>(t).lagMemberIs(eth1, "");
                              },
                              [](Lag::Input::Config& l) { l.phyIntf(eth1)->lagIs(pc1); },
                              [](Lag::Input::Config& l) { l.phyIntf(eth1)->lagDel(); }, true},
                    JoinLeave{"EntryAddedAndRemoved", nullptr,
                              [](Lag::Input::Config& l) { l.phyIntfIs(eth1)->lagIs(pc1); },
                              [](Lag::Input::Config& l) { l.phyIntfDel(eth1); }, false}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(LagMembershipTest, APortMovingBetweenLagsTakesTheNewLagsSettings) {
   lagMemberIs(eth1, "Port-Channel1");
   lagMemberIs("Ethernet2", "Port-Channel1");
   build();
   expectLagSettings(pc1);
   // Capturing starts after build(), so the child's start-up line is not counted and a line found
   // below could only come from the move.
   Trace::CaptureSink capture("QosSm/8");

   lagConfig->phyIntf(eth1)->lagIs(pc2);
   run();
   expectLagSettings(pc2);
   auto const lines = capture.texts("QosSm");
   EXPECT_EQ(std::count(lines.begin(), lines.end(),
                        "EthPhyIntfLagConfigQosSm( Ethernet1 )::handleInitialized"),
             0)
       << "the same child";
   // The other member stays where it was.
   EXPECT_EQ(lagOf(Plexa::IntfId("Ethernet2")), pc1);
   EXPECT_EQ(rateOf("Ethernet2.9"), 200'000u);
}

// The moves of the port's service-policy associations, read from the
// trace lines their handler writes for each direction.
TEST_F(LagMembershipTest, PlansTheServicePolicyMovesAgainstTheCachedLag) {
   lagMemberIs(eth1, "");
   build();
   Trace::CaptureSink capture("QosSm/8");
   // Turns the captured lines into signed names: a line ending in ") add to pmap on Port-Channel1"
   // becomes "+Port-Channel1". The offsets 17 and 19 are the lengths of the two search strings and
   // must change with them. Clearing the capture leaves each step with only its own lines.
   auto const moves = [&] {
      std::vector<std::string> out;
      for (auto const& line : capture.texts("QosSm"))
         if (auto const at = line.find(") add to pmap on "); at != std::string::npos)
            out.push_back("+" + line.substr(at + 17));
         else if (auto const del = line.find(") del from pmap on "); del != std::string::npos)
            out.push_back("-" + line.substr(del + 19));
      capture.clear();
      return out;
   };
   using V = std::vector<std::string>;
   // Repeats the whole sequence, not each element, so the expected order is remove and add for one
   // direction, then remove and add for the other.
   auto const twice = [](V v) {
      V out = v;
      out.insert(out.end(), v.begin(), v.end());
      return out;
   };
   // Only the port's own QoS policies of the two directions, and the
   // LAG's walks.
   struct Step {
      char const* lag;
      V expected;
   } const steps[] = {
       {"Port-Channel1", twice({"-Ethernet1", "+Port-Channel1"})},
       {"Port-Channel1", {}},
       {"Port-Channel2", twice({"-Port-Channel1", "+Port-Channel2"})},
       {"", twice({"-Port-Channel2", "+Ethernet1"})},
       {"", {}},
   };
   // The steps build on each other: each removal names the interface that the step before left
   // associated, and setting the same LAG again must produce no moves.
   for (auto const& s : steps) {
      lagMemberIs(eth1, s.lag);
      run();
      EXPECT_EQ(moves(), s.expected) << "to '" << s.lag << "'";
   }
}

TEST_F(LagMembershipTest, ASwitchedOffMachineMissesMembershipChanges) {
   lagMemberIs(eth1, "");
   build();
   sm->hasNotificationActiveIs(false);
   lagConfig->phyIntf(eth1)->lagIs(pc1);
   lagConfig->phyIntfIs(Plexa::IntfId("Ethernet2"))->lagIs(pc1);
   run();
   expectOwnSettings();
   EXPECT_EQ(lagConfig->phyIntf(Plexa::IntfId("Ethernet2"))->publisher().subscribers(), 0u)
       << "no child for an entry made meanwhile";
   sm->hasNotificationActiveIs(true);
   // A new change is made after switching on again, and the port must end in pc2, not in the pc1
   // it was given meanwhile.
   lagConfig->phyIntf(eth1)->lagIs(pc2);
   run();
   expectLagSettings(pc2);
}

TEST_F(LagMembershipTest, NothingReachesAGoneMachine) {
   lagMemberIs(eth1, "Port-Channel1");
   build();
   sm.reset();
   EXPECT_EQ(lagConfig->phyIntf(eth1)->publisher().subscribers(), 0u);
   lagConfig->phyIntf(eth1)->lagIs(pc2);
   run();
   // The map outlives the machine and keeps its last answer, so pc1 shows that the move to pc2 was
   // not handled.
   EXPECT_EQ(lagOf(eth1), pc1);
}

// Incremental membership changes end where a fresh start on the final
// inputs begins.
TEST_F(LagMembershipTest, IncrementalChangesEndAsAFreshStart) {
   lagMemberIs("Ethernet2", "Port-Channel1");
   lagStatusDir->intfStatusIs(pc1)->memberIs(Plexa::IntfId("Ethernet2"));
   build();
   lagConfig->phyIntfIs(eth1)->lagIs(pc1);
   run();
   lagConfig->phyIntfIs(Plexa::IntfId("Ethernet3"))->lagIs(pc2);
   run();
   lagConfig->phyIntf(Plexa::IntfId("Ethernet2"))->lagDel();
   run();
   lagConfig->phyIntf(eth1)->lagIs(pc2);
   run();
   lagConfig->phyIntfDel(Plexa::IntfId("Ethernet3"));
   run();
   // By now Ethernet1 is in Port-Channel2, Ethernet2 has an entry without a LAG, and Ethernet3 has
   // no entry.
   auto const incremental = snapshot();

   sm.reset();
   build();
   EXPECT_EQ(snapshot(), incremental) << "a restart on the outputs as left";
   sm.reset();
   // The first restart could reuse outputs that were already right. Emptying them while no machine
   // exists makes the second one rebuild everything from the inputs alone.
   status->intfStatusDelAll();
   intfToLagMap->portToLagDelAll();
   lagNums->lagToLagSubIntfMapDelAll();
   build();
   EXPECT_EQ(snapshot(), incremental);
   // Equal snapshots could all be wrong in the same way, so the final membership is also checked
   // by name.
   EXPECT_EQ(incremental.at("lag Ethernet1"), "Port-Channel2");
   EXPECT_FALSE(incremental.count("lag Ethernet3"));
}

}  // namespace
}  // namespace ConfigSmTest
