// The child-machine skeleton against a small fake owner: a child reaches its
// owner only through the calls of the owner interface, follows its entity
// while switched on and alive, and calls nothing once the owner let it go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qos/Config/children/LagShapingSm.h"
#include "Qos/Config/children/SwitchIntfConfigSm.h"
#include "platform/Kiv/EventLoop.h"
#include "tests/support/OwnerFakes.h"

namespace {

using Calls = std::vector<std::string>;

// The fake owner writes each call it receives into `log`, and the tests compare that list. The
// event loop is a single shared instance, so it is reset on both sides of a test to keep work from
// crossing over. `log` must stay declared before `owner`, which is constructed from it.
class ChildSkeletonTest : public testing::Test {
protected:
   ChildSkeletonTest() { Kiv::EventLoop::instance().reset(); }
   ~ChildSkeletonTest() override { Kiv::EventLoop::instance().reset(); }

   QosTest::CallLog log;
   QosTest::FakeConfigOwner owner{log};
   Pelko::Ptr<Bridging::Config> bridging = Bridging::Config::ConfigIs("config");
};

TEST_F(ChildSkeletonTest, ChildCallsItsOwnerWhileOnAndAliveOnly) {
   auto const entry = bridging->switchIntfConfigIs("Ethernet1");
   auto const sm = Qos::Agent::SwitchIntfConfigSm::SwitchIntfConfigSmIs(&owner, entry);
   EXPECT_EQ(log.calls, (Calls{"updateCosRewrite", "updateIntfStatus Ethernet1"}))
       << "start-up replay";
   EXPECT_TRUE(sm->notificationActive());
   EXPECT_EQ(sm->followed(), entry);

   // Each row sets all three conditions anew, so no row depends on the one before. In each silent
   // row just one condition is wrong, which shows that it suffices by itself.
   struct {
      char const* step;
      bool on;
      bool zombie;
      bool owned;
      Calls expected;
   } const steps[] = {
       {"on", true, false, true, {"updateIntfStatus Ethernet1"}},
       {"zombie", true, true, true, {}},
       {"off", false, false, true, {}},
       {"owner gone", true, false, false, {}},
   };
   auto mode = Bridging::SwitchportMode::routed;
   for (auto const& s : steps) {
      sm->hasNotificationActiveIs(s.on);
      sm->kivDoZombieReactors(s.zombie);
      sm->configSmIs(s.owned ? &owner : nullptr);
      // Cleared after the switches are set, so that only the mode change below is counted.
      log.calls.clear();
      // Alternates the mode so that each row makes a real change; a repeated value could leave the
      // log empty for the wrong reason.
      mode = mode == Bridging::SwitchportMode::routed ? Bridging::SwitchportMode::trunk
                                                      : Bridging::SwitchportMode::routed;
      entry->switchportModeIs(mode);
      EXPECT_EQ(log.calls, s.expected) << s.step;
   }
}

TEST_F(ChildSkeletonTest, ReleasedChildLeavesItsEntity) {
   auto const lagDir = Interface::EthLagIntfStatusDir::EthLagIntfStatusDirIs("lag");
   auto const lag = lagDir->intfStatusIs("Port-Channel1");
   // The LAG may have subscribers of its own, so the child is measured as a difference from this
   // count.
   auto const subscribed = lag->publisher().subscribers();
   auto sm = Qos::Agent::LagShapingSm::LagShapingSmIs(lag, &owner);
   EXPECT_TRUE(log.calls.empty()) << "a LAG shaping child replays nothing";
   EXPECT_EQ(lag->publisher().subscribers(), subscribed + 1);
   lag->memberIs("Ethernet1");
   EXPECT_EQ(log.calls, (Calls{"updateIntfStatus Port-Channel1"}));
   // Dropping this pointer must end the subscription at once; the second member added below then
   // reaches nobody.
   sm.reset();
   EXPECT_EQ(lag->publisher().subscribers(), subscribed);
   log.calls.clear();
   lag->memberIs("Ethernet2");
   EXPECT_TRUE(log.calls.empty());
}

}  // namespace
