// The per-interface ECN counter requests: one machine per configuration
// entry, each recomputing its interface's requests for all queues, with the
// LAG rules of the hardware's capability.
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Config/TxQueueTestSupport.h"

namespace ConfigSmTest {
namespace {

class EcnIntfCounterTest : public Fixture {
protected:
   // The configured entry of `intf` with `queues`, each configured with
   // counting off: the request counts whatever the configured flag says.
   Pelko::Ptr<Qos::EcnIntfCounterConfig> configured(std::string const& intf,
                                                    std::vector<int> const& queues) {
      auto entry = config->ecnIntfCounterConfigIs(Plexa::IntfId(intf));
      for (int q : queues) entry->ecnTxQueueCounterConfigIs(txq(q))->counterEnableIs(false);
      return entry;
   }
   // A request present before the machine starts.
   void requested(std::string const& intf, std::vector<int> const& queues) {
      auto entry = counterConfig->ecnIntfCounterConfigIs(Plexa::IntfId(intf));
      for (int q : queues) entry->ecnTxQueueCounterConfigIs(txq(q))->counterEnableIs(true);
   }
   // The request of `intf`: its queue ids in order, "*" marking one that
   // does not count; "none" without an entry.
   std::string request(std::string const& intf) const {
      auto const entry = counterConfig->ecnIntfCounterConfig(Plexa::IntfId(intf));
      if (!entry) return "none";
      std::string out;
      entry->ecnTxQueueCounterConfigForEach([&](Qos::TxQueue const& q, auto const& e) {
         out += (out.empty() ? "" : " ") + std::to_string(q.id.value()) +
                (e->counterEnable() ? "" : "*");
      });
      return out;
   }
   // The child machine's own trace lines.
   static std::vector<std::string> childLines(Trace::CaptureSink const& capture) {
      std::vector<std::string> out;
      for (auto const& t : capture.texts("QosSm"))
         if (t.rfind("EcnIntfCounterConfigSm::", 0) == 0) out.push_back(t);
      return out;
   }
};

TEST_F(EcnIntfCounterTest, RequestFollowsItsEntryThroughAddChangeAndRemoval) {
   build();
   configured("Ethernet1", {1});
   EXPECT_EQ(request("Ethernet1"), "1") << "counting, though configured off";
   auto entry = config->ecnIntfCounterConfig(Plexa::IntfId("Ethernet1"));
   EXPECT_EQ(entry->publisher().subscribers(), 1u) << "its machine follows the entry";

   entry->ecnTxQueueCounterConfigIs(txq(3));
   entry->ecnTxQueueCounterConfigIs(txq(2));
   EXPECT_EQ(request("Ethernet1"), "1 2 3");
   entry->ecnTxQueueCounterConfigDel(txq(1));
   EXPECT_EQ(request("Ethernet1"), "2 3");

   config->ecnIntfCounterConfigDel(Plexa::IntfId("Ethernet1"));
   EXPECT_EQ(request("Ethernet1"), "none");
   EXPECT_EQ(entry->publisher().subscribers(), 0u) << "the machine went with it";
}

TEST_F(EcnIntfCounterTest, StartUpReconcilesAnEarlierRequestQueueByQueue) {
   configured("Ethernet1", {1, 3});
   requested("Ethernet1", {3, 5});
   auto const kept = counterConfig->ecnIntfCounterConfig(Plexa::IntfId("Ethernet1"))
                         ->ecnTxQueueCounterConfig(txq(3));
   requested("Ethernet2", {4});
   build();
   EXPECT_EQ(request("Ethernet1"), "1 3");
   EXPECT_EQ(counterConfig->ecnIntfCounterConfig(Plexa::IntfId("Ethernet1"))
                 ->ecnTxQueueCounterConfig(txq(3)),
             kept)
       << "a queue in both is left as it is";
   EXPECT_EQ(request("Ethernet2"), "4") << "only configured interfaces are rewritten";
   EXPECT_EQ(config->ecnIntfCounterConfig(Plexa::IntfId("Ethernet1"))->publisher().subscribers(),
             1u)
       << "its machine is on";
}

// A member port with a request from before it joined and a configuration
// of its own, in a LAG with a configuration: with the capability the LAG's
// configuration counts and follows the LAG's entry; without it the member
// counts nothing, as a fresh start gives. The LAG itself never has a
// request.
TEST_F(EcnIntfCounterTest, LagMemberFollowsItsLagWhereTheHardwareCountsOnLags) {
   struct Case {
      bool onLag;
      char const* atStart;
      char const* lagQueueAdded;
      char const* lagEntryRemoved;
      bool refused;
   };
   for (Case const c :
        {Case{true, "4", "4 6", "none", false}, Case{false, "none", "none", "none", true}}) {
      SCOPED_TRACE(c.onLag ? "capable" : "not capable");
      sm.reset();
      config->ecnIntfCounterConfigDelAll();
      counterConfig->ecnIntfCounterConfigDelAll();
      hwStatus->ecnCountersOnLagSupportedIs(c.onLag);
      lagMemberIs("Ethernet1", "Port-Channel1");
      requested("Ethernet1", {7});
      configured("Ethernet1", {2});
      configured("Port-Channel1", {4});
      Trace::CaptureSink capture("QosSm/8");
      build();
      EXPECT_EQ(request("Ethernet1"), c.atStart);
      config->ecnIntfCounterConfig(Plexa::IntfId("Port-Channel1"))
          ->ecnTxQueueCounterConfigIs(txq(6));
      EXPECT_EQ(request("Ethernet1"), c.lagQueueAdded);
      config->ecnIntfCounterConfigDel(Plexa::IntfId("Port-Channel1"));
      EXPECT_EQ(request("Ethernet1"), c.lagEntryRemoved);
      EXPECT_EQ(request("Port-Channel1"), "none");
      auto const texts = capture.texts("QosSm");
      EXPECT_EQ(std::count(texts.begin(), texts.end(),
                           "ConfigSm::updateEcnCounterIntfStatus Ecn counters on LAG not supported "
                           "on this platform ") > 0,
                c.refused);
   }
}

// Joining a LAG without the capability withdraws the port's own request;
// leaving it brings the request back from the port's own configuration.
TEST_F(EcnIntfCounterTest, JoiningALagWithoutTheCapabilityWithdrawsThePortsRequest) {
   configured("Ethernet1", {2});
   configured("Port-Channel1", {4});
   build();
   ASSERT_EQ(request("Ethernet1"), "2");
   lagMemberIs(Plexa::IntfId("Ethernet1"), "Port-Channel1");
   run();
   EXPECT_EQ(request("Ethernet1"), "none");
   lagMemberIs(Plexa::IntfId("Ethernet1"), "");
   run();
   EXPECT_EQ(request("Ethernet1"), "2");
}

TEST_F(EcnIntfCounterTest, LagSubInterfaceWritesNothing) {
   lagMemberIs("Ethernet1", "Port-Channel1");
   build();
   Trace::CaptureSink capture("QosSm/6,8");
   configured("Port-Channel1.5", {1});
   EXPECT_EQ(counterConfig->ecnIntfCounterConfigSize(), 0u);
   std::vector<std::string> ecn;
   for (auto const& t : capture.texts("QosSm"))
      if (t.find("EcnCounterIntf") != std::string::npos) ecn.push_back(t);
   EXPECT_EQ(ecn,
             (std::vector<std::string>{"ConfigSm::handleEcnCounterIntfConfig ( Port-Channel1.5 )",
                                       "ConfigSm::updateEcnCounterIntfStatus ( Port-Channel1.5 )",
                                       "ConfigSm::updateEcnCounterIntfStatus ( Port-Channel1.5 )"}))
       << "once as the child starts, once for the queue added";
}

TEST_F(EcnIntfCounterTest, MachineRecomputesOnceAtStartPerQueueChangeAndBeforeItGoes) {
   build();
   Trace::CaptureSink capture("QosSm/6");
   auto entry = configured("Ethernet1", {});
   entry->ecnTxQueueCounterConfigIs(txq(2));
   entry->ecnTxQueueCounterConfigIs(txq(2));  // the same entry: nothing published
   entry->ecnTxQueueCounterConfigDel(txq(2));
   config->ecnIntfCounterConfigDel(Plexa::IntfId("Ethernet1"));
   EXPECT_EQ(
       childLines(capture),
       (std::vector<std::string>{"EcnIntfCounterConfigSm::handleInitialized",
                                 "EcnIntfCounterConfigSm::handleEcnTxQueueCounterConfig queue: " +
                                     fmt::format("{}", txq(2)),
                                 "EcnIntfCounterConfigSm::handleEcnTxQueueCounterConfig queue: " +
                                     fmt::format("{}", txq(2)),
                                 "EcnIntfCounterConfigSm::doPrepareToDie"}));
   EXPECT_EQ(request("Ethernet1"), "none");
}

TEST_F(EcnIntfCounterTest, EntryReplacedUnseenRetiresTheOldMachine) {
   auto const old = configured("Ethernet1", {1});
   build();
   sm->kivDoZombieReactors(true);
   config->ecnIntfCounterConfigDel(Plexa::IntfId("Ethernet1"));
   sm->kivDoZombieReactors(false);
   auto const replacement = configured("Ethernet1", {5});
   EXPECT_EQ(old->publisher().subscribers(), 0u) << "the old machine went";
   EXPECT_EQ(replacement->publisher().subscribers(), 1u);
   EXPECT_EQ(request("Ethernet1"), "5");
}

TEST_F(EcnIntfCounterTest, SwitchingAndTearDownReachTheMachinesButLeaveTheRequests) {
   auto const entry = configured("Ethernet1", {1});
   build();
   sm->hasNotificationActiveIs(false);
   EXPECT_EQ(entry->publisher().subscribers(), 0u);
   entry->ecnTxQueueCounterConfigIs(txq(2));
   EXPECT_EQ(request("Ethernet1"), "1");
   sm->hasNotificationActiveIs(true);
   EXPECT_EQ(entry->publisher().subscribers(), 1u);

   sm.reset();
   EXPECT_EQ(request("Ethernet1"), "1") << "tear-down withdraws no request";
   EXPECT_EQ(entry->publisher().subscribers(), 0u);
}

// Joining a LAG makes the port count what its LAG's entry asks; leaving it
// brings back its own.
TEST_F(EcnIntfCounterTest, JoiningAndLeavingALagMovesThePortsRequest) {
   hwStatus->ecnCountersOnLagSupportedIs(true);
   configured("Ethernet1", {2});
   configured("Port-Channel1", {4});
   build();
   EXPECT_EQ(request("Ethernet1"), "2");
   lagMemberIs(Plexa::IntfId("Ethernet1"), "Port-Channel1");
   run();
   EXPECT_EQ(request("Ethernet1"), "4");
   lagConfig->phyIntfDel(Plexa::IntfId("Ethernet1"));
   run();
   EXPECT_EQ(request("Ethernet1"), "2");
}

}  // namespace
}  // namespace ConfigSmTest
