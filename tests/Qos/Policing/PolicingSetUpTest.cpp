// The configuration state machine's side of interface policing, through
// its entities: the requests applied once a simulated hardware agent
// reports itself ready (or lets the machines start early) and again by the
// machines made at each new readiness; the interface sets of the
// packet-size adjustment profiles; and the moves of a LAG member's
// interface policers when it joins or leaves a LAG. The requests are seen
// as the request task traces what it applies.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Config/ConfigSmTest.h"
#include "tests/Qos/Policing/PolicingTestSupport.h"
#include "tests/support/HoldsLines.h"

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
   std::set<std::string> applied() { return appliedIntfPolicers(*policingStatus()); }
   // The interface-policer requests the task applied while `capture` ran.
   static Texts appliedRequests(Trace::CaptureSink const& capture) {
      return appliedIntfPolicerRequests(capture.texts("InterfacePolicingCodef"));
   }
   static constexpr char levels[] = "QosSm/8,InterfacePolicingCodef/0,3,8";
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

TEST_F(PolicingSetUpTest, TheRequestsWaitForTheHardware) {
   struct Row {
      bool ready;
      bool early;
      bool applied;
   } const rows[] = {{false, false, false}, {false, true, true}, {true, false, true}};
   for (auto const& r : rows) {
      SCOPED_TRACE(testing::Message() << "ready " << r.ready << " early " << r.early);
      sm.reset();
      status->policingStatusDel();
      status->qosPolicingMapDel();
      hardware.readyIs(r.ready);
      hardware.earlyStartIs(r.early);
      profile("gold");
      intfPolicer(in, portKey("Ethernet3"), 1);
      Trace::CaptureSink capture(levels);
      build();
      EXPECT_TRUE(policingStatus());
      EXPECT_TRUE(status->qosPolicingMap());
      EXPECT_EQ(appliedRequests(capture), r.applied ? Texts{"update Ethernet3: 1 gold/"} : Texts{});
      EXPECT_EQ(testing::Value(capture.texts(),
                               testing::Contains("hwInitialized status is not yet populated")),
                !r.applied);
   }
}

// The machines that start early apply what is configured; those made at
// readiness apply it once more, from the start, and the first task never
// runs again.
TEST_F(PolicingSetUpTest, EachReadinessAppliesTheConfigurationAfresh) {
   hardware.earlyStartIs(true);
   build();
   intfPolicer(in, portKey("Ethernet3"), 1);
   intfPolicer(out, portKey("Ethernet3"), 2);
   profile("gold");
   Trace::CaptureSink capture(levels);
   hardware.readyIs(true);
   run();
   EXPECT_THAT(capture.texts("InterfacePolicingCodef"),
               QosTest::holdsLines({"QosInterfacePolicingCodefSm::handleInitialized"}));
   EXPECT_THAT(appliedRequests(capture),
               ElementsAre("update Ethernet3: 1 gold/", "update Ethernet3: 2 gold/"));
   EXPECT_EQ(applied(), (std::set<std::string>{"in Ethernet3: 1", "out Ethernet3: 2"}));
   capture.clear();
   hardware.readyIs(true);
   run();
   EXPECT_THAT(capture.texts("InterfacePolicingCodef"),
               QosTest::holdsLines({"QosInterfacePolicingCodefSm::handleInitialized"}))
       << "every announcement of readiness";
   EXPECT_THAT(appliedRequests(capture), IsEmpty()) << "the status holds what is configured";
}

// A configuration without a policing configuration yet: the machines
// stand on none (every status stale), and follow one once it comes.
TEST_F(PolicingSetUpTest, AConfigurationThatComesLaterGetsMachinesOfItsOwn) {
   config->policingConfigDel();
   hardware.readyIs(true);
   Trace::CaptureSink capture(levels);
   build();
   EXPECT_THAT(capture.texts("QosSm"),
               testing::Contains(testing::EndsWith(
                   "handleInitialized no policing configuration: every status withdrawn")));
   config->policingConfigIs();
   profile("gold");
   intfPolicer(in, portKey("Ethernet3"), 1);
   run();
   EXPECT_EQ(applied(), (std::set<std::string>{"in Ethernet3: 1"}));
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
      profile("gold");
      intfPolicer(in, portKey("Ethernet1"), 1);
      intfPolicer(out, portKey("Ethernet1.5"), 2);
      intfPolicer(in, lagKey("Port-Channel1"), 3);
      intfPolicer(cpu, lagKey("Port-Channel1.7"), 4);
      intfPolicer(in, lagKey("Port-Channel2"), 5);
      intfPolicer(in, lagKey("Port-Channel3.1"), 6);
   }
   // Starts with Ethernet1 in `lag` ("": in none), every request applied.
   void startIn(char const* lag, bool aggregate) {
      hardware.aggregateLagIs(aggregate);
      if (*lag) lagConfig->phyIntfIs("Ethernet1")->lagIs(lag);
      build();
   }
   // Ethernet1 moves to `lag` ("": out of its LAG); what the task then
   // applies.
   Texts moveTo(char const* lag) {
      Trace::CaptureSink capture(levels);
      auto const entry = lagConfig->phyIntfIs("Ethernet1");
      if (*lag)
         entry->lagIs(lag);
      else
         entry->lagDel();
      run();
      qosSmTexts = capture.texts("QosSm");
      return appliedRequests(capture);
   }

   Texts qosSmTexts;
};

// Only the keys the port and the LAG carry are looked at: the other LAGs'
// policers are not met.
TEST_F(LagMoveTest, APortJoiningALagGivesUpItsOwnPolicersAndTakesTheLags) {
   startIn("", false);
   EXPECT_EQ(applied(), (std::set<std::string>{"in Ethernet1: 1", "out Ethernet1.5: 2"}));
   EXPECT_THAT(moveTo("Port-Channel1"),
               ElementsAre("delete Ethernet1: 1 gold/", "delete Ethernet1.5: 2 gold/",
                           "update Ethernet1:Port-Channel1 3 gold/",
                           "update Ethernet1:Port-Channel1.7 4 gold/"));
   EXPECT_EQ(applied(), (std::set<std::string>{"in Ethernet1:Port-Channel1 3",
                                               "cpu Ethernet1:Port-Channel1.7 4"}));
   Texts keysMet;
   std::string const head =
       "void Qos::Agent::EthPhyIntfLagConfigQosSm::doProcessIntfPolicingCfg(Plexa::IntfId, const "
       "Qos::IntfPairKey&, bool, InterfacePolicing::PolicerDir): ";
   for (auto const& text : qosSmTexts)
      if (text.starts_with(head)) keysMet.push_back(text.substr(head.size()));
   EXPECT_THAT(keysMet,
               ElementsAre(" ( Ethernet1, add: false )", " ( Ethernet1, add: false )",
                           " ( Port-Channel1, add: true )", " ( Port-Channel1, add: true )"));
}

// Machines that start before the hardware reports itself ready move a
// joining port's policers as well.
TEST_F(LagMoveTest, AJoinWhilePolicingStartedEarlyMovesThePolicers) {
   hardware.readyIs(false);
   hardware.earlyStartIs(true);
   startIn("", false);
   EXPECT_THAT(moveTo("Port-Channel1"),
               ElementsAre("delete Ethernet1: 1 gold/", "delete Ethernet1.5: 2 gold/",
                           "update Ethernet1:Port-Channel1 3 gold/",
                           "update Ethernet1:Port-Channel1.7 4 gold/"));
}

TEST_F(LagMoveTest, AMemberMovingBetweenLagsGivesUpTheOldLagsUnlessAggregated) {
   startIn("Port-Channel1", false);
   EXPECT_THAT(moveTo("Port-Channel2"), ElementsAre("delete Ethernet1:Port-Channel1 3 gold/",
                                                    "delete Ethernet1:Port-Channel1.7 4 gold/",
                                                    "update Ethernet1:Port-Channel2 5 gold/"));
   EXPECT_EQ(applied(), (std::set<std::string>{"in Ethernet1:Port-Channel2 5"}));
}

// Aggregated, every LAG's policer stands for the LAG as a whole, members
// or not: a member moving finds the new LAG's applied and keeps the old's.
TEST_F(LagMoveTest, AnAggregatedMemberMovingFindsItsLagsPoliced) {
   startIn("Port-Channel1", true);
   std::set<std::string> const lags{"in :Port-Channel1 3", "cpu :Port-Channel1.7 4",
                                    "in :Port-Channel2 5", "in :Port-Channel3.1 6"};
   EXPECT_EQ(applied(), lags);
   EXPECT_THAT(moveTo("Port-Channel2"), IsEmpty());
   EXPECT_THAT(qosSmTexts, testing::Contains("Policer on LAG intf Port-Channel2 was previously "
                                             "applied successfully"));
   EXPECT_EQ(applied(), lags);
}

TEST_F(LagMoveTest, AMemberLeavingItsLagGetsItsOwnPolicersBack) {
   startIn("Port-Channel1", false);
   EXPECT_THAT(moveTo(""), ElementsAre("delete Ethernet1:Port-Channel1 3 gold/",
                                       "delete Ethernet1:Port-Channel1.7 4 gold/",
                                       "update Ethernet1: 1 gold/", "update Ethernet1.5: 2 gold/"));
   EXPECT_EQ(applied(), (std::set<std::string>{"in Ethernet1: 1", "out Ethernet1.5: 2"}));
}

TEST_F(LagMoveTest, AJoinBeforeTheHardwareIsReadyIsSettledByTheNewMachinesReplay) {
   hardware.readyIs(false);
   hardware.earlyStartIs(false);
   build();
   EXPECT_THAT(moveTo("Port-Channel1"), IsEmpty());
   EXPECT_THAT(qosSmTexts, testing::Contains("hwInitialized status is not yet populated"));
   Trace::CaptureSink capture(levels);
   hardware.readyIs(true);
   run();
   EXPECT_THAT(capture.texts("QosSm"),
               testing::Contains("Ethernet1 association with LAG didn't change. Nothing to do."));
   EXPECT_THAT(appliedRequests(capture), ElementsAre("update Ethernet1:Port-Channel1 3 gold/",
                                                     "update Ethernet1:Port-Channel1.7 4 gold/"));
   EXPECT_EQ(applied(), (std::set<std::string>{"in Ethernet1:Port-Channel1 3",
                                               "cpu Ethernet1:Port-Channel1.7 4"}));
}

}  // namespace
}  // namespace PolicingTest
