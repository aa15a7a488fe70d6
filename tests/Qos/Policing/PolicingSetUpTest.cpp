// The configuration state machine's side of interface policing: the
// machines made once a simulated hardware agent reports itself ready (or
// lets them start early) and made afresh at each new readiness; the
// interface sets of the packet-size adjustment profiles; and the moves of
// a LAG member's interface policers when it joins or leaves a LAG.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Qos/Config/PolicingChildren.h"
#include "platform/Runa/TaskSchedulerRoot.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Config/ConfigSmTest.h"
#include "tests/Qos/Policing/PolicingTestSupport.h"

namespace PolicingTest {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Texts = std::vector<std::string>;
using PktName = InterfacePolicing::PolicerPktSizeAdjProfileName;

// The hardware agent's side of readiness.
struct SimulatedHardware {
   Qos::HwStatus& hw;
   void readyIs(bool ready) { hw.hwInitializedIs(ready); }
   void earlyStartIs(bool early) { hw.intfPolicingEarlyStartIs(early); }
   void aggregateLagIs(bool aggregate) { hw.intfPolicingAggregateLagIs(aggregate); }
};

class PolicingSetUpTest : public ConfigSmTest::Fixture {
protected:
   PolicingSetUpTest() { config->policingConfigIs(); }

   Qos::Agent::PolicingChildren& policing() { return sm->policing(); }
   Pelko::Ptr<Qos::PolicingConfig> policingConfig() { return config->policingConfig(); }
   Pelko::Ptr<Qos::PolicingStatus> policingStatus() { return status->policingStatus(); }
   void intfPolicer(Dir dir, Qos::IntfPairKey const& key, double uniqueId) {
      auto const e = PolicingInputs::intfPolicerEntry(*policingConfig(), dir, key);
      e->policerNameIs(Type::profilePolicer_, Name("gold"));
      e->uniqueIdIs(uniqueId);
   }
   void profile(char const* name) {
      auto const p = policingConfig()->profileIs(Name(name));
      p->profileConfigIs()->cirIs(100);
      p->uniqueIdIs(1);
   }
   void applied(Dir dir, Qos::IntfPairKey const& key, double uniqueId) {
      auto& s = *policingStatus();
      auto const e = dir == in    ? s.intfPolicerIs(key)
                     : dir == out ? s.intfPolicerOutputIs(key)
                                  : s.intfPolicerCpuIs(key);
      e->policerNameIs(Type::profilePolicer_, Name("gold"));
      e->uniqueIdIs(uniqueId);
   }
   // The requests the interface-policing machine has made and the task
   // not yet answered, forgotten.
   Texts takeRequests() {
      Texts out;
      auto const requests = policing().interfacePolicingSm()->codefConfig();
      requests->requestForEach(
          [&](InterfacePolicing::CodefRequestPtr const& r) { out.push_back(requestText(*r)); });
      requests->requestDelAll();
      return out;
   }
   std::set<std::string> pktSizeAdjSet(char const* profile) const {
      std::set<std::string> out;
      auto const entry =
          status->qosPolicingMap()->policerPktSizeAdjProfileToIntfMap(PktName(profile));
      if (entry)
         entry->intfMapForEach([&](Plexa::IntfId const& i) { out.insert(i.stringValue()); });
      return out;
   }
   void pktSizeAdjProfileIs(char const* intf, char const* profile) {
      config->intfConfigIs(Plexa::IntfId(intf))->policerPktSizeAdjProfileNameIs(PktName(profile));
   }

   SimulatedHardware hardware{*hwStatus};
};

TEST_F(PolicingSetUpTest, TheMachinesWaitForTheHardware) {
   struct Row {
      bool ready;
      bool early;
      bool made;
   } const rows[] = {{false, false, false}, {false, true, true}, {true, false, true}};
   for (auto const& r : rows) {
      SCOPED_TRACE(testing::Message() << "ready " << r.ready << " early " << r.early);
      sm.reset();
      hardware.readyIs(r.ready);
      hardware.earlyStartIs(r.early);
      Trace::CaptureSink capture("QosSm/8");
      build();
      EXPECT_TRUE(policingStatus());
      EXPECT_TRUE(status->qosPolicingMap());
      EXPECT_EQ(bool(policing().interfacePolicingSm()), r.made);
      EXPECT_EQ(bool(policing().interfacePolicingCodefSm()), r.made);
      EXPECT_EQ(testing::Value(capture.texts(),
                               testing::Contains("hwInitialized status is not yet populated")),
                !r.made);
   }
}

TEST_F(PolicingSetUpTest, EachReadinessMakesBothAfreshAndTheOldTaskNeverRunsAgain) {
   hardware.earlyStartIs(true);
   build();
   auto const first = policing().interfacePolicingSm();
   auto const firstTask = policing().interfacePolicingCodefSm();
   EXPECT_EQ(firstTask->taskPriority(), 3);
   EXPECT_EQ(firstTask->taskName(), "Schedule the job to process Interface Policing commands");
   EXPECT_EQ(firstTask->inputs().codefConfig, first->codefConfig());
   Runa::TaskSchedulerRoot::instance().yieldBudgetIs({.checks = 1});
   intfPolicer(in, portKey("Ethernet3"), 1);
   intfPolicer(out, portKey("Ethernet3"), 2);
   ASSERT_TRUE(firstTask->taskScheduled());
   hardware.readyIs(true);
   auto const second = policing().interfacePolicingSm();
   auto const secondTask = policing().interfacePolicingCodefSm();
   EXPECT_NE(second, first);
   EXPECT_NE(second->codefConfig(), first->codefConfig());
   EXPECT_NE(secondTask->inputs().codefStatus, firstTask->inputs().codefStatus);
   EXPECT_FALSE(firstTask->taskScheduled());
   EXPECT_FALSE(first->notificationActive());
   run();
   EXPECT_EQ(firstTask->taskRunCount(), 0u);
   EXPECT_EQ(secondTask->taskRunCount(), 2u) << "the new machine's replay, a record a slice";
   EXPECT_EQ(second->codefConfig()->requestSize(), 0u);
   hardware.readyIs(true);
   EXPECT_NE(policing().interfacePolicingSm(), second) << "every announcement of readiness";
}

// A configuration without a policing configuration yet: the machines
// stand on none (every status stale), and follow one once it comes.
TEST_F(PolicingSetUpTest, AConfigurationThatComesLaterGetsMachinesOfItsOwn) {
   config->policingConfigDel();
   hardware.readyIs(true);
   build();
   auto const first = policing().interfacePolicingSm();
   ASSERT_TRUE(first);
   EXPECT_FALSE(first->config());
   config->policingConfigIs();
   EXPECT_NE(policing().interfacePolicingSm(), first);
   EXPECT_EQ(policing().interfacePolicingSm()->config(), policingConfig());
   EXPECT_EQ(policing().interfacePolicingCodefSm()->inputs().policingConfig, policingConfig());
   profile("gold");
   intfPolicer(in, portKey("Ethernet3"), 1);
   run();
   EXPECT_TRUE(policingStatus()->intfPolicer(portKey("Ethernet3")));
}

TEST_F(PolicingSetUpTest, PacketSizeAdjustmentProfilesListTheInterfacesUsingThem) {
   lagConfig->phyIntfIs("Ethernet1")->lagIs("Port-Channel1");
   pktSizeAdjProfileIs("Ethernet1", "A");
   pktSizeAdjProfileIs("Ethernet2", "A");
   pktSizeAdjProfileIs("Ethernet3", "default-pkt-size-adj-profile");
   pktSizeAdjProfileIs("Port-Channel1", "B");
   pktSizeAdjProfileIs("Port-Channel2", "A");
   build();
   EXPECT_EQ(pktSizeAdjSet("A"), (std::set<std::string>{"Ethernet2", "Port-Channel2"}))
       << "a LAG member stands in its LAG's place";
   EXPECT_EQ(pktSizeAdjSet("B"), (std::set<std::string>{"Port-Channel1"}));
   EXPECT_TRUE(pktSizeAdjSet("default-pkt-size-adj-profile").empty());

   pktSizeAdjProfileIs("Ethernet2", "B");
   pktSizeAdjProfileIs("Port-Channel2", "B");  // a LAG without members
   EXPECT_FALSE(status->qosPolicingMap()->policerPktSizeAdjProfileToIntfMap(PktName("A")))
       << "left empty, the set goes";
   EXPECT_EQ(pktSizeAdjSet("B"),
             (std::set<std::string>{"Ethernet2", "Port-Channel1", "Port-Channel2"}));
   config->intfConfigDel(Plexa::IntfId("Ethernet2"));
   EXPECT_EQ(pktSizeAdjSet("B"), (std::set<std::string>{"Port-Channel1", "Port-Channel2"}));
   lagConfig->phyIntfIs("Ethernet3")->lagIs("Port-Channel2");
   pktSizeAdjProfileIs("Ethernet3", "C");
   EXPECT_TRUE(pktSizeAdjSet("C").empty());
}

TEST_F(PolicingSetUpTest, AStartUpSettlesTheSetsAnEarlierRunLeft) {
   auto const map = status->qosPolicingMapIs();
   map->policerPktSizeAdjProfileToIntfMapIs(PktName("A"))->intfMapIs("Port-Channel1");
   map->policerPktSizeAdjProfileToIntfMapIs(PktName("B"))->intfMapIs("Ethernet1");
   pktSizeAdjProfileIs("Ethernet1", "A");
   build();
   EXPECT_EQ(pktSizeAdjSet("A"), (std::set<std::string>{"Ethernet1"}));
   EXPECT_FALSE(map->policerPktSizeAdjProfileToIntfMap(PktName("B")));
}

// Ethernet1 has policers of its own (input) and on its sub-interface
// Ethernet1.5 (output); Port-Channel1 one (input) and its sub-interface
// Port-Channel1.7 one (cpu); Port-Channel2 one (input); Port-Channel3's
// sub-interface one (input), which no move of Ethernet1 touches.
class LagMoveTest : public PolicingSetUpTest {
protected:
   LagMoveTest() {
      hardware.readyIs(true);
      intfPolicer(in, portKey("Ethernet1"), 1);
      intfPolicer(out, portKey("Ethernet1.5"), 2);
      intfPolicer(in, lagKey("Port-Channel1"), 3);
      intfPolicer(cpu, lagKey("Port-Channel1.7"), 4);
      intfPolicer(in, lagKey("Port-Channel2"), 5);
      intfPolicer(in, lagKey("Port-Channel3.1"), 6);
   }
   // Starts with Ethernet1 in `lag` ("": in none) and the status as a
   // start there ends.
   void startIn(char const* lag, bool aggregate) {
      hardware.aggregateLagIs(aggregate);
      if (*lag) lagConfig->phyIntfIs("Ethernet1")->lagIs(lag);
      sm = make();
      for (auto const& text : takeRequests()) {
         auto const key = text.substr(text.find(' ', 7) + 1);
         auto const name = key.substr(0, key.find(' '));
         auto const colon = name.find(':');
         Qos::IntfPairKey const k(Plexa::IntfId(name.substr(0, colon)),
                                  Plexa::IntfId(name.substr(colon + 1)));
         Dir const dir = text[7] == 'i' ? in : text[7] == 'o' ? out : cpu;
         applied(dir, k, std::stod(key.substr(key.find(' ') + 1)));
      }
      run();
   }
   void moveTo(char const* lag) {
      auto const entry = lagConfig->phyIntfIs("Ethernet1");
      if (*lag)
         entry->lagIs(lag);
      else
         entry->lagDel();
   }
};

TEST_F(LagMoveTest, APortJoiningALagGivesUpItsOwnPolicersAndTakesTheLags) {
   startIn("", false);
   moveTo("Port-Channel1");
   EXPECT_THAT(takeRequests(),
               ElementsAre("delete in Ethernet1: 1 gold/", "delete out Ethernet1.5: 2 gold/",
                           "update in Ethernet1:Port-Channel1 3 gold/",
                           "update cpu Ethernet1:Port-Channel1.7 4 gold/"));
}

TEST_F(LagMoveTest, AMemberMovingBetweenLagsGivesUpTheOldLagsUnlessAggregated) {
   startIn("Port-Channel1", false);
   moveTo("Port-Channel2");
   EXPECT_THAT(takeRequests(), ElementsAre("delete in Ethernet1:Port-Channel1 3 gold/",
                                           "delete cpu Ethernet1:Port-Channel1.7 4 gold/",
                                           "update in Ethernet1:Port-Channel2 5 gold/"));
}

// Aggregated, every LAG's policer stands for the LAG as a whole, members
// or not: a member moving finds the new LAG's applied and keeps the old's.
TEST_F(LagMoveTest, AnAggregatedMemberMovingFindsItsLagsPoliced) {
   startIn("Port-Channel1", true);
   Trace::CaptureSink capture("QosSm/8");
   moveTo("Port-Channel2");
   EXPECT_THAT(takeRequests(), IsEmpty());
   EXPECT_THAT(capture.texts(),
               testing::Contains("Policer on LAG intf Port-Channel2 was previously applied "
                                 "successfully"));
   EXPECT_TRUE(policingStatus()->intfPolicer(lagKey("Port-Channel1")));
}

TEST_F(LagMoveTest, AMemberLeavingItsLagGetsItsOwnPolicersBack) {
   startIn("Port-Channel1", false);
   moveTo("");
   EXPECT_THAT(takeRequests(),
               ElementsAre("delete in Ethernet1:Port-Channel1 3 gold/",
                           "delete cpu Ethernet1:Port-Channel1.7 4 gold/",
                           "update in Ethernet1: 1 gold/", "update out Ethernet1.5: 2 gold/"));
}

TEST_F(LagMoveTest, AJoinBeforeTheHardwareIsReadyIsSettledByTheNewMachinesReplay) {
   hardware.readyIs(false);
   hardware.earlyStartIs(false);
   build();
   Trace::CaptureSink capture("QosSm/8");
   moveTo("Port-Channel1");
   EXPECT_FALSE(policing().interfacePolicingSm());
   hardware.readyIs(true);
   EXPECT_THAT(capture.texts(),
               testing::Contains("Ethernet1 association with LAG didn't change. Nothing to do."));
   EXPECT_THAT(takeRequests(), ElementsAre("update in Ethernet1:Port-Channel1 3 gold/",
                                           "update cpu Ethernet1:Port-Channel1.7 4 gold/"));
}

}  // namespace
}  // namespace PolicingTest
