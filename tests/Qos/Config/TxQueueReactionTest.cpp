// One reaction that changes several inputs of an interface lays its queues
// out once, at the reaction's end, and leaves what a restart computes.
#include <map>
#include <string>

#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Config/TxQueueTestSupport.h"

namespace ConfigSmTest {
namespace {

using P = Qos::TxQueuePriority;

// Ethernet1 has its own queue configuration, while Ethernet2 and Ethernet3 get theirs through
// Port-Channel1, so editing eth and lag reaches three interfaces. The constructor only prepares
// inputs; a test calls build() to start the machine on them.
class TxQueueReactionTest : public Fixture {
protected:
   TxQueueReactionTest() {
      hardwareIs(*hwStatus, 8);
      for (char const* p : {"Ethernet1", "Ethernet2", "Ethernet3"})
         portSpeedIs(Plexa::IntfId(p), Interface::EthSpeed::speed100Gbps);
      lagStatusDir->intfStatusIs(Plexa::IntfId("Port-Channel1"));
      for (char const* p : {"Ethernet2", "Ethernet3"}) {
         lagMemberIs(Plexa::IntfId(p), "Port-Channel1");
         lagStatusDir->intfStatus(Plexa::IntfId("Port-Channel1"))->memberIs(Plexa::IntfId(p));
      }
      eth = config->intfConfigIs(Plexa::IntfId("Ethernet1"));
      lag = config->intfConfigIs(Plexa::IntfId("Port-Channel1"));
      for (auto const& c : {eth, lag}) {
         c->txQueueConfigIs(txq(1))->priorityIs(P::priorityRoundRobin_);
         c->txQueueConfig(txq(1))->bandwidthIs(Qos::Percent(30));
         c->txQueueConfigIs(txq(2))->priorityIs(P::priorityStrict_);
      }
   }

   // The layouts of each interface in what the capture holds.
   static std::map<std::string, int> layouts(Trace::CaptureSink const& capture) {
      // Counts by parsing trace text: the name is the word after the first comma behind the head,
      // so a text going on with "x, Ethernet1 )" counts for Ethernet1. The tests therefore depend
      // on the wording of that trace.
      std::map<std::string, int> out;
      std::string const head = "ConfigSm::updatePriorityAllTxQs ( ";
      for (auto const& t : capture.texts("QosSm")) {
         if (t.rfind(head, 0) != 0) continue;
         auto const comma = t.find(", ", head.size());
         ++out[t.substr(comma + 2, t.find(' ', comma + 2) - comma - 2)];
      }
      return out;
   }
   std::map<std::string, std::string> queues() const {
      std::map<std::string, std::string> out;
      for (char const* p : {"Ethernet1", "Ethernet2", "Ethernet3"})
         out[p] = describeTxQueues(*status, Plexa::IntfId(p));
      return out;
   }

   Pelko::Ptr<Qos::IntfConfig> eth, lag;
};

TEST_F(TxQueueReactionTest, SeveralInputsOfAnInterfaceInOneReactionLayItsQueuesOutOnce) {
   build();
   // Opened after build() so that the layouts of the start-up are not counted.
   Trace::CaptureSink capture("QosSm/8");
   inOneReaction([&] {
      for (auto const& c : {eth, lag}) {
         c->defaultCosIs(Qos::Cos(3));
         c->trustModeIs(Qos::TrustMode::trustDscp_);
         c->shapeRateIs(kbpsRate(50'000'000));
         c->txQueueConfig(txq(1))->bandwidthIs(Qos::Percent(60));
         c->txQueueConfig(txq(2))->shapeRateIs(kbpsRate(1'000'000));
         c->txQueueConfigIs(txq(3))->priorityIs(P::priorityStrict_);
      }
   });
   // Comparing the whole map also rejects a layout traced under a further name, such as
   // Port-Channel1 itself.
   EXPECT_EQ(layouts(capture),
             (std::map<std::string, int>{{"Ethernet1", 1}, {"Ethernet2", 1}, {"Ethernet3", 1}}));
   auto const left = queues();
   // A count of one would also fit a layout made before the edits; the 60 percent shows that it
   // used the new values, on Ethernet2 through its LAG.
   EXPECT_NE(left.at("Ethernet1").find("bw=60"), std::string::npos) << left.at("Ethernet1");
   EXPECT_NE(left.at("Ethernet2").find("bw=60"), std::string::npos) << left.at("Ethernet2");

   // The same edits one by one (outside a reaction) lay out at each.
   capture.clear();
   // Both values differ from those set above (60 to 20 percent, CoS 3 to 4), so each setter is a
   // real change.
   for (auto const& c : {eth, lag}) {
      c->txQueueConfig(txq(1))->bandwidthIs(Qos::Percent(20));
      c->defaultCosIs(Qos::Cos(4));
   }
   EXPECT_GT(layouts(capture)["Ethernet1"], 1);

   sm.reset();
   // Read after the teardown, so the comparison starts from what the old machine left; the new one
   // runs on the same configuration and status.
   auto const asLeft = queues();
   build();
   EXPECT_EQ(queues(), asLeft);
}

// A status the reaction removes after asking for its queues keeps none.
TEST_F(TxQueueReactionTest, AStatusRemovedLaterInTheReactionIsNotWrittenAgain) {
   config->intfConfigIs(Plexa::IntfId("Ethernet1.5"))->txQueueConfigIs(txq(1));
   build();
   // Without this check the last expectation would also pass if the status had never existed.
   ASSERT_TRUE(status->intfStatus(Plexa::IntfId("Ethernet1.5")));
   inOneReaction([&] {
      // The edit has to precede the deletion, so that a layout has been asked for by the time the
      // interface goes away.
      config->intfConfig(Plexa::IntfId("Ethernet1.5"))
          ->txQueueConfig(txq(1))
          ->bandwidthIs(Qos::Percent(10));
      config->intfConfigDel(Plexa::IntfId("Ethernet1.5"));
   });
   EXPECT_FALSE(status->intfStatus(Plexa::IntfId("Ethernet1.5")));
}

}  // namespace
}  // namespace ConfigSmTest
