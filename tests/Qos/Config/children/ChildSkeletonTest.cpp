// The child-machine skeleton against a small fake owner: a child reaches its
// owner only through the calls of the owner interface, follows its entity
// while switched on and alive, and calls nothing once the owner let it go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Qos/Config/ConfigOwner.h"
#include "Qos/Config/children/ConfigLagShapingSm.h"
#include "Qos/Config/children/ConfigSwitchIntfConfigSm.h"
#include "platform/Kiv/EventLoop.h"

namespace {

using Qos::Agent::ConfigInputs;
using Qos::Agent::ConfigOwner;
using Calls = std::vector<std::string>;

// Writes down every call a child makes.
class FakeOwner : public ConfigOwner {
public:
   ConfigInputs const& inputs() const override { return inputs_; }
   void updateIntfStatus(Plexa::IntfId intf) override { log("status " + intf.stringValue()); }
   void handleLagForTxQueues(Plexa::IntfId intf) override { log("queues " + intf.stringValue()); }
   void updateCosRewrite() override { log("cosRewrite"); }
   void updateEcnCounterIntfStatus(Plexa::IntfId intf) override {
      log("ecn " + intf.stringValue());
   }
   void handlePfcPortConfigDeletion(Plexa::IntfId intf) override {
      log("pfcDel " + intf.stringValue());
   }
   void handleSchedulerCompensation(Plexa::IntfId intf) override {
      log("compensation " + intf.stringValue());
   }
   Plexa::IntfId getLagIntfId(Plexa::IntfId) const override { return {}; }
   Pelko::Ptr<Qos::LagToLagSubIntfNumMap> lagToSharedShapingLagSubIntfMap(
       Plexa::IntfId const&) const override {
      return nullptr;
   }
   Qos::Agent::ServicePolicyFound findIntfServicePolicy(Plexa::IntfId const&, Qos::MapType,
                                                        Qos::Direction) const override {
      return {};
   }
   bool servicePolicyIntfIs(Qos::ServicePolicyKey const&, Plexa::IntfId const&,
                            Plexa::IntfId const&, bool) override {
      return false;
   }

   Calls calls;

private:
   void log(std::string c) { calls.push_back(std::move(c)); }
   ConfigInputs inputs_;
};

class ChildSkeletonTest : public testing::Test {
protected:
   ChildSkeletonTest() { Kiv::EventLoop::instance().reset(); }
   ~ChildSkeletonTest() override { Kiv::EventLoop::instance().reset(); }

   FakeOwner owner;
   Pelko::Ptr<Bridging::Config> bridging = Bridging::Config::ConfigIs("config");
};

TEST_F(ChildSkeletonTest, ChildCallsItsOwnerWhileOnAndAliveOnly) {
   auto const entry = bridging->switchIntfConfigIs("Ethernet1");
   auto const sm = Qos::Agent::SwitchIntfConfigSm::SwitchIntfConfigSmIs(&owner, entry);
   EXPECT_EQ(owner.calls, (Calls{"cosRewrite", "status Ethernet1"})) << "start-up replay";
   EXPECT_TRUE(sm->notificationActive());
   EXPECT_EQ(sm->followed(), entry);

   struct {
      char const* step;
      bool on;
      bool zombie;
      bool owned;
      Calls expected;
   } const steps[] = {
       {"on", true, false, true, {"status Ethernet1"}},
       {"zombie", true, true, true, {}},
       {"off", false, false, true, {}},
       {"owner gone", true, false, false, {}},
   };
   auto mode = Bridging::SwitchportMode::routed;
   for (auto const& s : steps) {
      sm->hasNotificationActiveIs(s.on);
      sm->kivDoZombieReactors(s.zombie);
      sm->configSmIs(s.owned ? &owner : nullptr);
      owner.calls.clear();
      mode = mode == Bridging::SwitchportMode::routed ? Bridging::SwitchportMode::trunk
                                                      : Bridging::SwitchportMode::routed;
      entry->switchportModeIs(mode);
      EXPECT_EQ(owner.calls, s.expected) << s.step;
   }
}

TEST_F(ChildSkeletonTest, ReleasedChildLeavesItsEntity) {
   auto const lagDir = Interface::EthLagIntfStatusDir::EthLagIntfStatusDirIs("lag");
   auto const lag = lagDir->intfStatusIs("Port-Channel1");
   auto const subscribed = lag->publisher().subscribers();
   auto sm = Qos::Agent::LagShapingSm::LagShapingSmIs(lag, &owner);
   EXPECT_TRUE(owner.calls.empty()) << "a LAG shaping child replays nothing";
   EXPECT_EQ(lag->publisher().subscribers(), subscribed + 1);
   lag->memberIs("Ethernet1");
   EXPECT_EQ(owner.calls, (Calls{"status Port-Channel1"}));
   sm.reset();
   EXPECT_EQ(lag->publisher().subscribers(), subscribed);
   owner.calls.clear();
   lag->memberIs("Ethernet2");
   EXPECT_TRUE(owner.calls.empty());
}

}  // namespace
