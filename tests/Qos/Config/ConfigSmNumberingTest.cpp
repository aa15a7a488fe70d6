// The LAG and sub-interface numbering maps and their queries.
#include <set>
#include <string>
#include <vector>

#include "tests/Qos/Config/ConfigSmTest.h"

namespace ConfigSmTest {
namespace {

class ConfigSmNumberingTest : public Fixture {
protected:
   // The machine already runs when a test body starts; the tests then call the update methods
   // directly instead of editing the configuration.
   ConfigSmNumberingTest() { build(); }

   // Gives an empty set both for a missing entry and for an entry without numbers, so tests that
   // care about the entry itself look it up separately.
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
   std::set<Pelko::U32> sharedShaping(Plexa::IntfId const& lag) const {
      std::set<Pelko::U32> out;
      // Read from the machine's own numbering object, whereas the two helpers above read the
      // output entities.
      if (auto e = sm->numbering().lagToSharedShapingLagSubIntfMap(lag))
         e->lagSubIntfNumForEach([&](Pelko::U32 n) { out.insert(n); });
      return out;
   }
   // Runs the call and returns the text of the assertion that failed, or an empty string if none
   // did. Other exceptions pass through and fail the test.
   template <class F>
   static std::string fatal(F&& f) {
      try {
         f();
      } catch (Pelko::FatalAssertion const& e) {
         return e.failure.expression;
      }
      return "";
   }
};

TEST_F(ConfigSmNumberingTest, PortSubInterfaceNumbersComeAndGoWithTheirEntry) {
   Publications written(*subIntfNums);
   sm->numbering().updateIntfToSubIntfNumMap("Ethernet1", 10, true);
   sm->numbering().updateIntfToSubIntfNumMap("Ethernet1", 20, true);
   // Adding a number twice does not count it twice: the single removal of 20 below is enough to
   // empty the entry.
   sm->numbering().updateIntfToSubIntfNumMap("Ethernet1", 20, true);
   sm->numbering().updateIntfToSubIntfNumMap("Ethernet1", 10, false);
   EXPECT_EQ(portNumbers("Ethernet1"), (std::set<Pelko::U32>{20}));
   sm->numbering().updateIntfToSubIntfNumMap("Ethernet1", 20, false);
   EXPECT_FALSE(subIntfNums->intfToSubIntfNumMap("Ethernet1"));
   // This attribute covers the entry, not the numbers in it. Four additions and removals of
   // numbers lie between, yet only the first addition and the last removal may publish it.
   EXPECT_EQ(written.count(Qos::IntfToSubIntfNumMapping::Attr::intfToSubIntfNumMap), 2u)
       << "the entry was made once and removed once";

   written.clear();
   // A removal for a port without an entry must not make one along the way; the last check of this
   // test looks for it.
   sm->numbering().updateIntfToSubIntfNumMap("Ethernet2", 5, false);
   sm->numbering().updateIntfToSubIntfNumMap("Ethernet1", 7, true);
   // The number is not in the set, so 7 stays and the entry with it.
   sm->numbering().updateIntfToSubIntfNumMap("Ethernet1", 8, false);
   EXPECT_EQ(portNumbers("Ethernet1"), (std::set<Pelko::U32>{7}));
   EXPECT_FALSE(subIntfNums->intfToSubIntfNumMap("Ethernet2"));
}

TEST_F(ConfigSmNumberingTest, LagSubInterfaceNumbersComeAndGoWithTheirEntry) {
   sm->numbering().updateLagToLagSubIntfNumMap("Port-Channel1", 10, true);
   sm->numbering().updateLagToLagSubIntfNumMap("Port-Channel1", 11, true);
   // The same number under another LAG is kept apart: emptying Port-Channel1 below leaves this 10
   // where it is.
   sm->numbering().updateLagToLagSubIntfNumMap("Port-Channel2", 10, true);
   EXPECT_EQ(lagNumbers("Port-Channel1"), (std::set<Pelko::U32>{10, 11}));
   sm->numbering().updateLagToLagSubIntfNumMap("Port-Channel1", 10, false);
   sm->numbering().updateLagToLagSubIntfNumMap("Port-Channel1", 11, false);
   EXPECT_FALSE(lagNums->lagToLagSubIntfMap("Port-Channel1"));
   EXPECT_EQ(lagNumbers("Port-Channel2"), (std::set<Pelko::U32>{10}));
}

TEST_F(ConfigSmNumberingTest, MemberAndSchedulingGroupSetsKeepAnEntityOnlyWhileNotEmpty) {
   sm->numbering().updateIntfToLagSubIntfNumMap("Ethernet1", 4, true);
   // A repeated addition leaves the size at 1, and one removal then drops the entity.
   sm->numbering().updateIntfToLagSubIntfNumMap("Ethernet1", 4, true);
   ASSERT_TRUE(sm->numbering().intfToLagSubIntfNumMap("Ethernet1"));
   EXPECT_EQ(sm->numbering().intfToLagSubIntfNumMap("Ethernet1")->lagSubIntfNumSize(), 1u);
   sm->numbering().updateIntfToLagSubIntfNumMap("Ethernet1", 4, false);
   EXPECT_FALSE(sm->numbering().intfToLagSubIntfNumMap("Ethernet1"));

   Qos::SubIntf::IntfSchedulingGroup const key("Ethernet1", "g1");
   sm->numbering().updateIntfSchGroupToSubIntfNumMap("Ethernet1", "g1", 5, true);
   // A sub-interface without a scheduling group is not recorded, neither under g1 nor under a key
   // with an empty group name.
   sm->numbering().updateIntfSchGroupToSubIntfNumMap("Ethernet1", "", 6, true);
   ASSERT_TRUE(sm->numbering().intfSchGroupToSubIntfNumMapHas(key));
   EXPECT_EQ(sm->numbering().intfSchGroupToSubIntfNumMap(key)->subIntfNumSize(), 1u);
   EXPECT_FALSE(sm->numbering().intfSchGroupToSubIntfNumMapHas({"Ethernet1", ""}));
   sm->numbering().updateIntfSchGroupToSubIntfNumMap("Ethernet1", "g1", 5, false);
   EXPECT_FALSE(sm->numbering().intfSchGroupToSubIntfNumMapHas(key));
}

TEST_F(ConfigSmNumberingTest, PortToLagEntryFollowsMembership) {
   sm->numbering().updateIntfToLagMap("Ethernet1", "Port-Channel1");
   EXPECT_EQ(*intfToLagMap->portToLag("Ethernet1"), Plexa::IntfId("Port-Channel1"));
   // A move to another LAG overwrites the entry; no removal has to come first.
   sm->numbering().updateIntfToLagMap("Ethernet1", "Port-Channel2");
   EXPECT_EQ(*intfToLagMap->portToLag("Ethernet1"), Plexa::IntfId("Port-Channel2"));
   // An empty LAG name stands for no membership and removes the entry instead of storing an empty
   // value.
   sm->numbering().updateIntfToLagMap("Ethernet1", Plexa::IntfId());
   EXPECT_EQ(intfToLagMap->portToLag("Ethernet1"), nullptr);
}

TEST_F(ConfigSmNumberingTest, SharedShapingFollowsTheSharedFlagWhileTheToggleIsOn) {
   sm->numbering().updateLagToSharedShapingLagSubIntfMap("Port-Channel1", 3, true, true);
   sm->numbering().updateLagToSharedShapingLagSubIntfMap("Port-Channel1", 4, true, true);
   EXPECT_EQ(sharedShaping("Port-Channel1"), (std::set<Pelko::U32>{3, 4}));
   // An addition with the shared flag off acts as a removal. A sub-interface that stops sharing is
   // thus dropped by its next update, here leaving 4 alone.
   sm->numbering().updateLagToSharedShapingLagSubIntfMap("Port-Channel1", 3, true, false);
   EXPECT_EQ(sharedShaping("Port-Channel1"), (std::set<Pelko::U32>{4})) << "added unshared";
   // Takes out the last number, and the LAG's entity goes with it.
   sm->numbering().updateLagToSharedShapingLagSubIntfMap("Port-Channel1", 4, false, true);
   EXPECT_FALSE(sm->numbering().lagToSharedShapingLagSubIntfMap("Port-Channel1"));

   Toggle::overrideIs("SharedShapingOnLagSubIntf", false);
   sm->numbering().updateLagToSharedShapingLagSubIntfMap("Port-Channel1", 5, true, true);
   EXPECT_FALSE(sm->numbering().lagToSharedShapingLagSubIntfMap("Port-Channel1"));
   // Ethernet1 is not a LAG and would fail the kind assertion if the toggle were on, as the test
   // of wrong kinds shows. The empty result proves that the toggle is looked at before the
   // argument.
   EXPECT_EQ(fatal([&] {
                sm->numbering().updateLagToSharedShapingLagSubIntfMap("Ethernet1", 5, true, true);
             }),
             "")
       << "nothing at all while the toggle is off";
}

TEST_F(ConfigSmNumberingTest, UpdatesRefuseInterfacesOfTheWrongKind) {
   struct Case {
      std::function<void()> call;
      std::string expression;
   };
   // The expressions are compared letter by letter, spaces included, so rewording an assertion in
   // the numbering code means changing this table too. One row passes false to show that removals
   // are checked like additions.
   std::vector<Case> const cases{
       {[&] { sm->numbering().updateIntfToSubIntfNumMap("Port-Channel1", 1, true); },
        "Plexa::EthIntfId::isEthIntfId( intfId )"},
       {[&] { sm->numbering().updateIntfToSubIntfNumMap("Ethernet1.2", 1, true); },
        "!Plexa::EthIntfId::subIntf( intfId )"},
       {[&] { sm->numbering().updateIntfSchGroupToSubIntfNumMap("Port-Channel1", "g", 1, true); },
        "Plexa::EthIntfId::isEthIntfId( intfId )"},
       {[&] { sm->numbering().updateLagToLagSubIntfNumMap("Ethernet1", 1, true); },
        "Plexa::PortChannelIntfId::isPortChannelIntfId( intfId )"},
       {[&] { sm->numbering().updateLagToLagSubIntfNumMap("Port-Channel1.2", 1, false); },
        "!Plexa::PortChannelIntfId::subIntf( intfId )"},
       {[&] { sm->numbering().updateLagToSharedShapingLagSubIntfMap("Ethernet1", 1, true, true); },
        "Plexa::PortChannelIntfId::isPortChannelIntfId( lagIntfId )"},
   };
   for (auto const& c : cases) EXPECT_EQ(fatal(c.call), c.expression);
   // A refused call must fail before it makes an entry, so both output maps are still empty.
   EXPECT_EQ(subIntfNums->intfToSubIntfNumMapSize(), 0u);
   EXPECT_EQ(lagNums->lagToLagSubIntfMapSize(), 0u);
}

TEST_F(ConfigSmNumberingTest, LagOfAPortIsItsMembershipEntrysLag) {
   lagMemberIs("Ethernet1", "Port-Channel1");
   // An entry can exist while its port belongs to no LAG; the query then gives the same empty name
   // as for a port without an entry.
   lagMemberIs("Ethernet2", "");
   EXPECT_EQ(sm->numbering().getLagIntfId("Ethernet1"), Plexa::IntfId("Port-Channel1"));
   EXPECT_TRUE(sm->numbering().getLagIntfId("Ethernet2").empty()) << "entry without a LAG";
   EXPECT_TRUE(sm->numbering().getLagIntfId("Ethernet1.5").empty())
       << "only the port itself is looked up";
   EXPECT_TRUE(sm->numbering().getLagIntfId("Ethernet3").empty());
}

TEST_F(ConfigSmNumberingTest, SubInterfaceOfAMemberIsPresentAsTheLagsSubInterface) {
   lagMemberIs("Ethernet1", "Port-Channel1");
   EXPECT_FALSE(sm->numbering().isSubInterfacePresent(Plexa::SubIntfId("Ethernet1.10")));
   subIntfDir->intfStatusIs("Ethernet1.10");
   // The sub-interface's own status does not count while its port is a LAG member. The lookup goes
   // to Port-Channel1.10, which is not there yet.
   EXPECT_FALSE(sm->numbering().isSubInterfacePresent(Plexa::SubIntfId("Ethernet1.10")));
   subIntfDir->intfStatusIs("Port-Channel1.10");
   EXPECT_TRUE(sm->numbering().isSubInterfacePresent(Plexa::SubIntfId("Ethernet1.10")));
   // Ethernet2 is in no LAG, so the new Port-Channel1.10 does nothing for it and its own status
   // decides.
   EXPECT_FALSE(sm->numbering().isSubInterfacePresent(Plexa::SubIntfId("Ethernet2.10")));
   subIntfDir->intfStatusIs("Ethernet2.10");
   EXPECT_TRUE(sm->numbering().isSubInterfacePresent(Plexa::SubIntfId("Ethernet2.10")));
}

}  // namespace
}  // namespace ConfigSmTest
