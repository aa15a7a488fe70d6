// One reaction that changes several inputs of an interface populates its
// status once, at the reaction's end; an attribute whose value stays is not
// written again, and a status the reaction removes stays removed.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Qos/Config/IntfStatusRouting.h"
#include "platform/Pelko/WorkCount.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Config/TxQueueTestSupport.h"

namespace ConfigSmTest {
namespace {

using Qos::Agent::IntfStatusRouting;

class IntfStatusReactionTest : public Fixture {
protected:
   IntfStatusReactionTest() {
      hardwareIs(*hwStatus, 8);
      config->pfcGlobalEnabledIs(true);
      for (char const* p : {"Ethernet1", "Ethernet2", "Ethernet3", "Ethernet4"})
         portSpeedIs(Plexa::IntfId(p), Interface::EthSpeed::speed100Gbps);
      lagStatusDir->intfStatusIs(lagId);
      for (char const* p : {"Ethernet2", "Ethernet3"}) {
         lagMemberIs(Plexa::IntfId(p), lagId.stringValue());
         lagStatusDir->intfStatus(lagId)->memberIs(Plexa::IntfId(p));
      }
      eth = config->intfConfigIs(ethId);
      eth->pfcPortConfigIs(ethId.stringValue())->enabledIs(true);
      eth->pfcPortConfig()->prioritiesIs(24);
      eth->txQueueConfigIs(txq(1))->priorityIs(Qos::TxQueuePriority::priorityStrict_);
      lag = config->intfConfigIs(lagId);
   }

   // Each interface status the machine writes, printed.
   std::vector<std::string> statuses() const {
      std::vector<std::string> out;
      status->intfStatusForEach([&](Plexa::IntfId const& intf, auto const& st) {
         out.push_back(fmt::format("{} trust={} cos={} shape={} gbw={} dscpMap={} pfc={} {}", intf,
                                   st->trustMode(), st->defaultCos(), st->shapeRate(),
                                   st->guaranteedBw(), st->dscpToTcMapName(),
                                   st->pfcPortStatus() ? st->pfcPortStatus()->priorities() : -1,
                                   describeTxQueues(*status, intf)));
      });
      return out;
   }

   Plexa::IntfId const ethId{"Ethernet1"};
   Plexa::IntfId const lagId{"Port-Channel1"};
   Pelko::Ptr<Qos::IntfConfig> eth, lag;
};

TEST_F(IntfStatusReactionTest, SeveralChangesOfAnInterfaceInOneReactionPopulateItsStatusOnce) {
   build();
   auto const ethStatus = status->intfStatus(ethId);
   ASSERT_TRUE(ethStatus && ethStatus->pfcPortStatus());
   Publications written(*ethStatus);
   Publications pfcWritten(*ethStatus->pfcPortStatus());
   Trace::CaptureSink capture("QosSm/8");

   // The LAG's status lands on its two members: three statuses in all.
   auto const populated = Pelko::workOf(IntfStatusRouting::populations(), [&] {
      inOneReaction([&] {
         eth->defaultCosIs(Qos::Cos(3));
         eth->guaranteedBwIs(Qos::GuaranteedBw{Qos::GuaranteedBwVal(1'000'000),
                                               Qos::GuaranteedBwUnit::guaranteedBwKbps_});
         eth->trustModeIs(Qos::TrustMode::trustDscp_);
         lag->defaultCosIs(Qos::Cos(4));
         lag->shapeRateIs(kbpsRate(40'000'000));
      });
   });
   EXPECT_EQ(populated, 3u);
   using A = Qos::IntfStatus::Attr;
   EXPECT_EQ(written.count(A::defaultCos), 1u);
   EXPECT_EQ(written.count(A::trustMode), 1u);
   // Names and PFC settings the changes leave as they were are not written.
   EXPECT_EQ(written.count(A::dscpToTcMapName), 0u);
   EXPECT_EQ(written.count(A::pfcPortStatus), 0u);
   EXPECT_TRUE(pfcWritten.changes().empty());
   // Every handler still reports its change as it comes.
   auto const texts = capture.texts("QosSm");
   for (std::string const handler : {"handleDefaultCos : 3", "handleTrustMode : trustDscp_"}) {
      std::string const line = "IntfConfigSm( Ethernet1 )::" + handler;
      EXPECT_EQ(std::count(texts.begin(), texts.end(), line), 1) << line;
   }

   // What the reaction left is what a fresh start on the same inputs writes.
   auto const left = statuses();
   EXPECT_NE(left.at(0).find("cos=3"), std::string::npos) << left.at(0);
   sm.reset();
   status->intfStatusDelAll();
   build();
   EXPECT_EQ(statuses(), left);
}

// A re-resolution the reaction asks for before it removes the status (the
// configuration goes, or the parent joins a LAG) writes none again.
TEST_F(IntfStatusReactionTest, AStatusRemovedLaterInTheReactionIsNotWrittenAgain) {
   struct Case {
      char const* name;
      char const* subIntf;
      std::function<void()> remove;
   };
   std::vector<Case> const cases{
       {"configuration removed", "Ethernet1.5",
        [this] { config->intfConfigDel(Plexa::IntfId("Ethernet1.5")); }},
       {"parent joins a LAG", "Ethernet4.5",
        [this] {
           lagMemberIs(Plexa::IntfId("Ethernet4"), "Port-Channel1");
           lagStatusDir->intfStatus(lagId)->memberIs(Plexa::IntfId("Ethernet4"));
        }},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.name);
      Plexa::IntfId const sub(c.subIntf);
      config->intfConfigIs(sub)->defaultCosIs(Qos::Cos(1));
      build();
      ASSERT_TRUE(status->intfStatus(sub));
      inOneReaction([&] {
         config->intfConfig(sub)->defaultCosIs(Qos::Cos(2));
         c.remove();
      });
      EXPECT_FALSE(status->intfStatus(sub));
      sm.reset();
   }
}

}  // namespace
}  // namespace ConfigSmTest
