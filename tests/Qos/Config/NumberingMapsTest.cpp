// The LAG and sub-interface numbering maps and their queries, alone on the
// configuration state machine's inputs.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Qos/Config/NumberingMaps.h"
#include "platform/Pelko/Assert.h"
#include "platform/Toggle/Toggle.h"
#include "tests/Qos/Config/CollaboratorFixture.h"
#include "tests/Qos/Config/ConfigSmTest.h"

namespace ConfigSmTest {
namespace {

// Calls the numbering maps directly and reads the results from the shared mapping entities or from
// the object's own sets. The add flag of an update inserts or removes one number, and an entry
// exists only while it holds a number. The queries go the other way: they combine a port's LAG
// membership with the sub-interface directory. No owner reports input changes here, so while the
// maps follow the LAG input the tests must report each membership change themselves.
class NumberingMapsTest : public CollaboratorFixture {
protected:
   // Switched on for every test, so getLagIntfId answers from the followed index unless a test
   // turns it off again.
   NumberingMapsTest() { maps.lagInputFollowedIs(true); }
   ~NumberingMapsTest() override { maps.delAll(); }

   // Port `port` is configured into `lag` ("" for a membership entry
   // without a LAG), reported to the followed index as the owner reports it.
   void lagMemberIs(Plexa::IntfId const& port, std::string const& lag) {
      auto entry = lagConfig->phyIntfIs(port);
      if (!lag.empty()) entry->lagIs(Plexa::IntfId(lag));
      // Comes last: the call passes only the port, so the LAG must already be in the entry to be
      // picked up.
      maps.lagInputPortChanged(port);
   }

   // Gives an empty set both for a missing entry and for one without numbers. Tests that care
   // about the difference ask for the entry itself.
   std::set<Pelko::U32> portNumbers(Plexa::IntfId const& port) const {
      std::set<Pelko::U32> out;
      if (auto e = subIntfNums->intfToSubIntfNumMap(port))
         e->subIntfNumForEach([&](Pelko::U32 n) { out.insert(n); });
      return out;
   }
   std::set<Pelko::U32> lagNumbers(Plexa::IntfId const& lag) const {
      std::set<Pelko::U32> out;
      if (auto e = lagNums->lagToLagSubIntfMap(lag))
         e->lagSubIntfNumForEach([&](Pelko::U32 n) { out.insert(n); });
      return out;
   }
   // Read from the maps object and not from a shared entity, as this set is kept inside it.
   std::set<Pelko::U32> sharedShaping(Plexa::IntfId const& lag) const {
      std::set<Pelko::U32> out;
      if (auto e = maps.lagToSharedShapingLagSubIntfMap(lag))
         e->lagSubIntfNumForEach([&](Pelko::U32 n) { out.insert(n); });
      return out;
   }
   // Runs the call and returns the text of the assertion it broke, or an empty text if none broke.
   // Any other exception passes through and fails the test.
   template <class F>
   static std::string fatal(F&& f) {
      try {
         f();
      } catch (Pelko::FatalAssertion const& e) {
         return e.failure.expression;
      }
      return "";
   }

   Qos::Agent::NumberingMaps maps{in};
};

TEST_F(NumberingMapsTest, PortSubInterfaceNumbersComeAndGoWithTheirEntry) {
   // Watches the mapping that holds the entries, so creating or removing an entry counts but
   // changing the numbers within one does not.
   Publications written(*subIntfNums);
   maps.updateIntfToSubIntfNumMap("Ethernet1", 10, true);
   maps.updateIntfToSubIntfNumMap("Ethernet1", 20, true);
   // A repeated add has no effect: the set goes {10}, {10, 20}, {10, 20}, and one removal of each
   // number is enough to empty it.
   maps.updateIntfToSubIntfNumMap("Ethernet1", 20, true);
   maps.updateIntfToSubIntfNumMap("Ethernet1", 10, false);
   EXPECT_EQ(portNumbers("Ethernet1"), (std::set<Pelko::U32>{20}));
   maps.updateIntfToSubIntfNumMap("Ethernet1", 20, false);
   EXPECT_FALSE(subIntfNums->intfToSubIntfNumMap("Ethernet1"));
   EXPECT_EQ(written.count(Qos::IntfToSubIntfNumMapping::Attr::intfToSubIntfNumMap), 2u)
       << "the entry was made once and removed once";

   written.clear();
   // Removing from a port without an entry must not create one, and removing 8 from {7} must
   // change nothing.
   maps.updateIntfToSubIntfNumMap("Ethernet2", 5, false);
   maps.updateIntfToSubIntfNumMap("Ethernet1", 7, true);
   maps.updateIntfToSubIntfNumMap("Ethernet1", 8, false);
   EXPECT_EQ(portNumbers("Ethernet1"), (std::set<Pelko::U32>{7}));
   EXPECT_FALSE(subIntfNums->intfToSubIntfNumMap("Ethernet2"));
}

TEST_F(NumberingMapsTest, LagSubInterfaceNumbersComeAndGoWithTheirEntry) {
   maps.updateLagToLagSubIntfNumMap("Port-Channel1", 10, true);
   maps.updateLagToLagSubIntfNumMap("Port-Channel1", 11, true);
   // The same number under another LAG is separate, so it must survive when the first LAG is
   // emptied.
   maps.updateLagToLagSubIntfNumMap("Port-Channel2", 10, true);
   EXPECT_EQ(lagNumbers("Port-Channel1"), (std::set<Pelko::U32>{10, 11}));
   maps.updateLagToLagSubIntfNumMap("Port-Channel1", 10, false);
   maps.updateLagToLagSubIntfNumMap("Port-Channel1", 11, false);
   EXPECT_FALSE(lagNums->lagToLagSubIntfMap("Port-Channel1"));
   EXPECT_EQ(lagNumbers("Port-Channel2"), (std::set<Pelko::U32>{10}));
}

TEST_F(NumberingMapsTest, MemberAndSchedulingGroupSetsKeepAnEntityOnlyWhileNotEmpty) {
   maps.updateIntfToLagSubIntfNumMap("Ethernet1", 4, true);
   // Added twice but held once, so the single removal below already drops the entity.
   maps.updateIntfToLagSubIntfNumMap("Ethernet1", 4, true);
   ASSERT_TRUE(maps.intfToLagSubIntfNumMap("Ethernet1"));
   EXPECT_EQ(maps.intfToLagSubIntfNumMap("Ethernet1")->lagSubIntfNumSize(), 1u);
   maps.updateIntfToLagSubIntfNumMap("Ethernet1", 4, false);
   EXPECT_FALSE(maps.intfToLagSubIntfNumMap("Ethernet1"));

   Qos::SubIntf::IntfSchedulingGroup const key("Ethernet1", "g1");
   maps.updateIntfSchGroupToSubIntfNumMap("Ethernet1", "g1", 5, true);
   maps.updateIntfSchGroupToSubIntfNumMap("Ethernet1", "", 6, true);
   ASSERT_TRUE(maps.intfSchGroupToSubIntfNumMapHas(key));
   EXPECT_EQ(maps.intfSchGroupToSubIntfNumMap(key)->subIntfNumSize(), 1u);
   EXPECT_FALSE(maps.intfSchGroupToSubIntfNumMapHas({"Ethernet1", ""}));
   maps.updateIntfSchGroupToSubIntfNumMap("Ethernet1", "g1", 5, false);
   EXPECT_FALSE(maps.intfSchGroupToSubIntfNumMapHas(key));
}

TEST_F(NumberingMapsTest, PortToLagEntryFollowsMembership) {
   maps.updateIntfToLagMap("Ethernet1", "Port-Channel1");
   EXPECT_EQ(*intfToLagMap->portToLag("Ethernet1"), Plexa::IntfId("Port-Channel1"));
   // A port has one LAG at a time: the new one replaces the old without a removal in between.
   maps.updateIntfToLagMap("Ethernet1", "Port-Channel2");
   EXPECT_EQ(*intfToLagMap->portToLag("Ethernet1"), Plexa::IntfId("Port-Channel2"));
   // An empty interface id means no LAG and erases the entry; it is not stored as a value.
   maps.updateIntfToLagMap("Ethernet1", Plexa::IntfId());
   EXPECT_EQ(intfToLagMap->portToLag("Ethernet1"), nullptr);
}

TEST_F(NumberingMapsTest, SharedShapingFollowsTheSharedFlagWhileTheToggleIsOn) {
   maps.updateLagToSharedShapingLagSubIntfMap("Port-Channel1", 3, true, true);
   maps.updateLagToSharedShapingLagSubIntfMap("Port-Channel1", 4, true, true);
   EXPECT_EQ(sharedShaping("Port-Channel1"), (std::set<Pelko::U32>{3, 4}));
   // Adding with the shared flag off removes the number: 3 leaves {3, 4} because its rate is no
   // longer shared. A number is thus kept only if both flags are true.
   maps.updateLagToSharedShapingLagSubIntfMap("Port-Channel1", 3, true, false);
   EXPECT_EQ(sharedShaping("Port-Channel1"), (std::set<Pelko::U32>{4})) << "added unshared";
   // Here the add flag alone decides, although the rate is still shared. As 4 was the last number,
   // the LAG's entity goes too.
   maps.updateLagToSharedShapingLagSubIntfMap("Port-Channel1", 4, false, true);
   EXPECT_FALSE(maps.lagToSharedShapingLagSubIntfMap("Port-Channel1"));

   Toggle::overrideIs("SharedShapingOnLagSubIntf", false);
   maps.updateLagToSharedShapingLagSubIntfMap("Port-Channel1", 5, true, true);
   EXPECT_FALSE(maps.lagToSharedShapingLagSubIntfMap("Port-Channel1"));
   // With the toggle on, a port name breaks an assertion here, as the next test shows. No failure
   // now means that the toggle is looked at before the interface kind.
   EXPECT_EQ(fatal([&] { maps.updateLagToSharedShapingLagSubIntfMap("Ethernet1", 5, true, true); }),
             "")
       << "nothing at all while the toggle is off";
}

TEST_F(NumberingMapsTest, UpdatesRefuseInterfacesOfTheWrongKind) {
   struct Case {
      std::function<void()> call;
      // Compared with the assertion's source text, spaces included, so rewording a condition in
      // the maps means changing it here as well.
      std::string expression;
   };
   // Each update wants a main interface of its own kind. A LAG given as a port fails the kind
   // check, while a sub-interface of the right kind passes it and fails the next one. The row with
   // a false flag shows that removals are checked too.
   std::vector<Case> const cases{
       {[&] { maps.updateIntfToSubIntfNumMap("Port-Channel1", 1, true); },
        "Plexa::EthIntfId::isEthIntfId( intfId )"},
       {[&] { maps.updateIntfToSubIntfNumMap("Ethernet1.2", 1, true); },
        "!Plexa::EthIntfId::subIntf( intfId )"},
       {[&] { maps.updateIntfSchGroupToSubIntfNumMap("Port-Channel1", "g", 1, true); },
        "Plexa::EthIntfId::isEthIntfId( intfId )"},
       {[&] { maps.updateLagToLagSubIntfNumMap("Ethernet1", 1, true); },
        "Plexa::PortChannelIntfId::isPortChannelIntfId( intfId )"},
       {[&] { maps.updateLagToLagSubIntfNumMap("Port-Channel1.2", 1, false); },
        "!Plexa::PortChannelIntfId::subIntf( intfId )"},
       {[&] { maps.updateLagToSharedShapingLagSubIntfMap("Ethernet1", 1, true, true); },
        "Plexa::PortChannelIntfId::isPortChannelIntfId( lagIntfId )"},
   };
   for (auto const& c : cases) EXPECT_EQ(fatal(c.call), c.expression);
   // The checks come before any write, so the refused calls leave no entry behind.
   EXPECT_EQ(subIntfNums->intfToSubIntfNumMapSize(), 0u);
   EXPECT_EQ(lagNums->lagToLagSubIntfMapSize(), 0u);
}

TEST_F(NumberingMapsTest, LagOfAPortIsItsMembershipEntrysLag) {
   lagMemberIs("Ethernet1", "Port-Channel1");
   lagMemberIs("Ethernet2", "");
   EXPECT_EQ(maps.getLagIntfId("Ethernet1"), Plexa::IntfId("Port-Channel1"));
   EXPECT_TRUE(maps.getLagIntfId("Ethernet2").empty()) << "entry without a LAG";
   EXPECT_TRUE(maps.getLagIntfId("Ethernet1.5").empty()) << "only the port itself is looked up";
   EXPECT_TRUE(maps.getLagIntfId("Ethernet3").empty());
   // Not following the input, the answer is read from it.
   maps.lagInputFollowedIs(false);
   // Written without a report to the maps; the lookup below can succeed only by reading the input
   // directly.
   lagConfig->phyIntfIs(Plexa::IntfId("Ethernet3"))->lagIs(Plexa::IntfId("Port-Channel2"));
   EXPECT_EQ(maps.getLagIntfId("Ethernet3"), Plexa::IntfId("Port-Channel2"));
}

// For a LAG member the question is redirected: Ethernet1.10 is present if Port-Channel1.10 has a
// status, as Ethernet1 belongs to Port-Channel1. The number is kept and only the parent is
// exchanged.
TEST_F(NumberingMapsTest, SubInterfaceOfAMemberIsPresentAsTheLagsSubInterface) {
   lagMemberIs("Ethernet1", "Port-Channel1");
   EXPECT_FALSE(maps.isSubInterfacePresent(Plexa::SubIntfId("Ethernet1.10")));
   // The member's own sub-interface status does not count while the port is in a LAG, so the
   // answer stays false.
   subIntfDir->intfStatusIs("Ethernet1.10");
   EXPECT_FALSE(maps.isSubInterfacePresent(Plexa::SubIntfId("Ethernet1.10")));
   subIntfDir->intfStatusIs("Port-Channel1.10");
   EXPECT_TRUE(maps.isSubInterfacePresent(Plexa::SubIntfId("Ethernet1.10")));
   EXPECT_FALSE(maps.isSubInterfacePresent(Plexa::SubIntfId("Ethernet2.10")));
   // Ethernet2 is in no LAG, so here its own sub-interface status decides.
   subIntfDir->intfStatusIs("Ethernet2.10");
   EXPECT_TRUE(maps.isSubInterfacePresent(Plexa::SubIntfId("Ethernet2.10")));
}

// Uses no fixture, since the point is a set of inputs with nothing in it. Following a LAG input
// that is absent must work, and both queries must give their negative answer.
TEST(NumberingMapsAloneTest, AbsentInputsAnswerNothing) {
   Qos::Agent::ConfigInputs const none;
   Qos::Agent::NumberingMaps maps{none};
   maps.lagInputFollowedIs(true);
   EXPECT_FALSE(maps.isSubInterfacePresent(Plexa::SubIntfId("Ethernet1.1")));
   EXPECT_TRUE(maps.getLagIntfId("Ethernet1").empty());
}

}  // namespace
}  // namespace ConfigSmTest
