// The configuration state machine's policing collaborator alone, on the
// machine's inputs and a fake numbering: the interface-policing machine and
// its request task, made once the hardware is ready (or lets them start
// early) and made afresh on fresh request and response sets each time; the
// interface sets of the packet-size adjustment profiles.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Qos/Config/PolicingChildren.h"
#include "platform/Runa/TaskSchedulerRoot.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Config/CollaboratorFixture.h"
#include "tests/Qos/Policing/PolicingTestSupport.h"

namespace PolicingTest {
namespace {

// Exercises the collaborator directly: a test writes configuration and hardware status, calls the
// init and update methods itself, and reads the machines and the status sets back. Since no
// configuration state machine stands between, nothing here calls those methods on a change, and a
// test that leaves a call out sees the old state.
class PolicingChildrenTest : public ConfigSmTest::CollaboratorFixture {
protected:
   PolicingChildrenTest() { config->policingConfigIs(); }
   // Takes the machines down while the inputs in the base class still exist.
   ~PolicingChildrenTest() override { policing.delAll(); }

   // Makes the entry with one dedicated profile, "gold", which no test configures; the tests care
   // about the request the entry leads to and not about the policer behind it.
   void intfPolicer(Dir dir, Qos::IntfPairKey const& key, double uniqueId) {
      auto const e = PolicingInputs::intfPolicerEntry(*config->policingConfig(), dir, key);
      e->policerNameIs(Type::profilePolicer_, Name("gold"));
      e->uniqueIdIs(uniqueId);
   }

   using PktName = InterfacePolicing::PolicerPktSizeAdjProfileName;
   // Writes the configuration and nothing else. The interface changes sets when
   // updatePolicerPktSizeAdjProfileToIntfMap is called for it, or during the initialisation.
   void pktSizeAdjProfileIs(std::string const& intf, std::string const& profile) {
      config->intfConfigIs(Plexa::IntfId(intf))->policerPktSizeAdjProfileNameIs(PktName(profile));
   }
   // A profile without a set and one with an empty set both give an empty result. Tests that mean
   // the set itself is gone therefore ask the map directly.
   std::set<std::string> pktSizeAdjSet(std::string const& profile) const {
      std::set<std::string> out;
      if (auto const e =
              status->qosPolicingMap()->policerPktSizeAdjProfileToIntfMap(PktName(profile)))
         e->intfMapForEach([&](Plexa::IntfId const& i) { out.insert(i.stringValue()); });
      return out;
   }
   // The sets looked at while the interface's set is settled.
   std::uint64_t setsVisitedBy(char const* intf) {
      // The update is really carried out, so calling this moves the interface as well as measuring
      // the move. A second call for the same interface finds it settled.
      return Pelko::workOf(Qos::Agent::PolicingChildren::pktSizeAdjSetsVisited(),
                           [&] { policing.updatePolicerPktSizeAdjProfileToIntfMap(intf); });
   }

   Qos::Agent::PolicingChildren policing{in, numbering};
};

TEST_F(PolicingChildrenTest, TheMachinesWaitForTheHardware) {
   struct Row {
      bool ready;
      bool early;
      bool made;
   } const rows[] = {{false, false, false}, {false, true, true}, {true, false, true}};
   for (auto const& r : rows) {
      SCOPED_TRACE(testing::Message() << "ready " << r.ready << " early " << r.early);
      // Removes what the previous row made, so that a row expecting no machines cannot pass or
      // fail because of leftovers.
      policing.delAll();
      hwStatus->hwInitializedIs(r.ready);
      hwStatus->intfPolicingEarlyStartIs(r.early);
      Trace::CaptureSink capture("QosSm/8");
      policing.initInterfacePolicingConfig();
      // The two status containers are there in every row, also in the one where the hardware is
      // not ready and no machine is made.
      EXPECT_TRUE(status->policingStatus());
      EXPECT_TRUE(status->qosPolicingMap());
      EXPECT_EQ(bool(policing.interfacePolicingSm()), r.made);
      EXPECT_EQ(bool(policing.interfacePolicingCodefSm()), r.made);
      // The message and the machines exclude each other: it has to appear in the first row and to
      // be missing in the other two.
      EXPECT_EQ(testing::Value(capture.texts(),
                               testing::Contains("hwInitialized status is not yet populated")),
                !r.made);
   }
}

TEST_F(PolicingChildrenTest, EachReadinessMakesBothAfreshAndTheOldTaskNeverRunsAgain) {
   hwStatus->intfPolicingEarlyStartIs(true);
   policing.initInterfacePolicingConfig();
   // Keeping these pointers holds the replaced objects alive. The later comparisons then cannot be
   // misled by a reused address, and the old task can still be asked for its run count.
   auto const first = policing.interfacePolicingSm();
   auto const firstTask = policing.interfacePolicingCodefSm();
   EXPECT_EQ(firstTask->taskPriority(), 3);
   EXPECT_EQ(firstTask->taskName(), "Schedule the job to process Interface Policing commands");
   // Machine and task share one request set: the machine writes it and the task reads it.
   EXPECT_EQ(firstTask->inputs().codefConfig, first->codefConfig());
   // A budget of one check makes the task yield after a single record, so the number of runs tells
   // the number of records handled.
   Runa::TaskSchedulerRoot::instance().yieldBudgetIs({.checks = 1});
   // Qualified because plain "in" names the fixture's inputs here.
   intfPolicer(PolicingTest::in, portKey("Ethernet3"), 1);
   intfPolicer(out, portKey("Ethernet3"), 2);
   ASSERT_TRUE(firstTask->taskScheduled());
   hwStatus->hwInitializedIs(true);
   policing.initInterfacePolicingSms();
   auto const second = policing.interfacePolicingSm();
   auto const secondTask = policing.interfacePolicingCodefSm();
   EXPECT_NE(second, first);
   EXPECT_NE(second->codefConfig(), first->codefConfig());
   EXPECT_NE(secondTask->inputs().codefStatus, firstTask->inputs().codefStatus);
   EXPECT_FALSE(firstTask->taskScheduled());
   EXPECT_FALSE(first->notificationActive());
   run();
   EXPECT_EQ(firstTask->taskRunCount(), 0u);
   // Both policers were configured before the second machine was made and the first task never
   // answered them. The status still lacks them, so the replay requests two records, one for each
   // direction.
   EXPECT_EQ(secondTask->taskRunCount(), 2u) << "the new machine's replay, a record a slice";
   EXPECT_EQ(second->codefConfig()->requestSize(), 0u);
   // Readiness has not changed since the last call, yet both machines are made again.
   policing.initInterfacePolicingSms();
   EXPECT_NE(policing.interfacePolicingSm(), second) << "every announcement of readiness";
}

// Without a policing configuration the machines stand on none (every status
// stale); made again once there is one, they follow it.
TEST_F(PolicingChildrenTest, AConfigurationThatComesLaterGetsMachinesOfItsOwn) {
   // The fixture's constructor made a policing configuration, so it has to be taken away to start
   // without one.
   config->policingConfigDel();
   hwStatus->hwInitializedIs(true);
   policing.initInterfacePolicingConfig();
   auto const first = policing.interfacePolicingSm();
   ASSERT_TRUE(first);
   EXPECT_FALSE(first->config());
   config->policingConfigIs();
   policing.initInterfacePolicingSms();
   EXPECT_NE(policing.interfacePolicingSm(), first);
   EXPECT_EQ(policing.interfacePolicingSm()->config(), config->policingConfig());
   EXPECT_EQ(policing.interfacePolicingCodefSm()->inputs().policingConfig,
             config->policingConfig());
}

// A move looks at the interface's old set and its new one, however many
// profiles have sets.
TEST_F(PolicingChildrenTest, AnInterfaceMovesBetweenTwoSetsAlone) {
   // Gives Ethernet10 to Ethernet41 the profiles p0 to p31, one interface each. An implementation
   // that searched all the sets would look at 32 of them in the counts below.
   for (int i = 0; i < 32; ++i)
      pktSizeAdjProfileIs("Ethernet" + std::to_string(i + 10), "p" + std::to_string(i));
   policing.initInterfacePolicingConfig();
   for (int i = 0; i < 32; ++i)
      policing.updatePolicerPktSizeAdjProfileToIntfMap("Ethernet" + std::to_string(i + 10));
   pktSizeAdjProfileIs("Ethernet1", "p0");
   // Ethernet1 was in no set before, so its new one alone is looked at. The move to p1 counts two:
   // the old set and the new.
   EXPECT_EQ(setsVisitedBy("Ethernet1"), 1u);
   EXPECT_EQ(pktSizeAdjSet("p0"), (std::set<std::string>{"Ethernet1", "Ethernet10"}));
   pktSizeAdjProfileIs("Ethernet1", "p1");
   EXPECT_EQ(setsVisitedBy("Ethernet1"), 2u);
   EXPECT_EQ(pktSizeAdjSet("p0"), (std::set<std::string>{"Ethernet10"}));
   EXPECT_EQ(pktSizeAdjSet("p1"), (std::set<std::string>{"Ethernet1", "Ethernet11"}));
   // The default profile has no set of its own: Ethernet11 leaves p1 and joins nothing, which is
   // one visit.
   pktSizeAdjProfileIs("Ethernet11", "default-pkt-size-adj-profile");
   EXPECT_EQ(setsVisitedBy("Ethernet11"), 1u);
   EXPECT_EQ(pktSizeAdjSet("p1"), (std::set<std::string>{"Ethernet1"}));
   numbering.lagOf["Ethernet1"] = Plexa::IntfId("Port-Channel1");
   EXPECT_EQ(setsVisitedBy("Ethernet1"), 1u) << "a LAG member leaves its set";
   // Ethernet11 had left already, so Ethernet1 was the last user, and a set that becomes empty is
   // removed.
   EXPECT_FALSE(status->qosPolicingMap()->policerPktSizeAdjProfileToIntfMap(PktName("p1")));
   EXPECT_EQ(setsVisitedBy("Ethernet1"), 0u);
}

// An earlier run may have left an interface in several sets: the start-up
// leaves it in its own alone, and later moves find it there.
TEST_F(PolicingChildrenTest, AStartUpTakesAnInterfaceOutOfEverySetButItsOwn) {
   auto const map = status->qosPolicingMapIs();
   // Ethernet2 is put into three sets before any machine exists, though an interface belongs in at
   // most one.
   for (char const* name : {"A", "B", "C"})
      map->policerPktSizeAdjProfileToIntfMapIs(PktName(name))->intfMapIs("Ethernet2");
   map->policerPktSizeAdjProfileToIntfMapIs(PktName("C"))->intfMapIs("Ethernet3");
   pktSizeAdjProfileIs("Ethernet2", "B");
   policing.initInterfacePolicingConfig();
   EXPECT_FALSE(map->policerPktSizeAdjProfileToIntfMap(PktName("A")));
   EXPECT_EQ(pktSizeAdjSet("B"), (std::set<std::string>{"Ethernet2"}));
   EXPECT_FALSE(map->policerPktSizeAdjProfileToIntfMap(PktName("C")))
       << "Ethernet3 names none any more";
   pktSizeAdjProfileIs("Ethernet2", "A");
   // Old set B and new set A make two visits. The start-up must have noted that Ethernet2 stands
   // in B, or this move would have missed it.
   EXPECT_EQ(setsVisitedBy("Ethernet2"), 2u);
   EXPECT_EQ(pktSizeAdjSet("A"), (std::set<std::string>{"Ethernet2"}));
   EXPECT_FALSE(map->policerPktSizeAdjProfileToIntfMap(PktName("B")));
}

}  // namespace
}  // namespace PolicingTest
