// A restart of the agent on the outputs an earlier run left: the class
// counts since the last clear stand whether the state holds the resolved
// configuration or the agent resolves it anew, and a service policy that is
// attached nowhere any more still takes its status and its counts along.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>

#include "Qos/Agent/Root.h"
#include "model/Qos/BuiltInNames.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/InputEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Kiv/Dir.h"
#include "platform/Kiv/EventLoop.h"
#include "platform/Kiv/Reflection.h"
#include "platform/Kiv/ReflectionJson.h"
#include "tests/support/QosTestSupport.h"

namespace {

using Json = nlohmann::json;

constexpr auto qos = Qos::MapType::mapQos_;
constexpr auto in = Qos::Direction::directionInput_;
Qos::ServicePolicyKey const key{qos, in, "pm"};
Qos::CounterKey const classDefault{Qos::BuiltInNames::classDefault, in};

// One run: a QoS policy-map "pm" whose class-default the slice counts, the
// command line attaching it to `intfs`, and the outputs `left` of an
// earlier run (path -> its state) in place before the agent starts.
struct AgentOn : QosTest::AgentRun {
   AgentOn(std::vector<char const*> const& intfs, Pelko::U32 hwVersion, Pelko::U64 hwCount,
           std::map<std::string, Json> const& left) {
      auto const acl = Qos::Input::AclConfig::AclConfigIs("cli");
      acl->pmapTypeIs(qos)->pmapIs("pm", qos)->versionIs(1);
      em->entityIs("qos/acl/input/cli", acl);
      cli->intfConfigPriorityIs(10);
      auto const sp = cli->servicePolicyConfigIs(key);
      for (auto const* intf : intfs) sp->intfIdsIs(Plexa::IntfId(intf), true);
      em->entityIs("qos/input/config/cli", cli);
      auto const hw = Qos::HwStatus::HwStatusIs("global");
      hw->hwInitializedIs(true);
      em->entityIs("qos/hardware/status/global", hw);
      auto const dir = Kiv::Dir::DirIs("slice");
      em->entityIs("qos/hardware/acl/status/slice", dir);
      dir->entryIs("s0", slice);
      hwCountIs(hwVersion, hwCount);
      for (auto const& [path, state] : left) {
         auto const e = Kiv::TypeRegistry::instance().create(state["type"].get<std::string>(),
                                                             path.substr(path.rfind('/') + 1));
         Kiv::entityFromJson(*e, state["value"]);
         em->entityIs(path, e);
      }
      start();
   }
   void hwCountIs(Pelko::U32 version, Pelko::U64 count) const {
      auto const p = slice->pmapTypeIs(qos)->pmapIs({in, "pm"});
      p->versionIs(version);
      p->cmapIs(Qos::BuiltInNames::classDefault)->outCountIs(count);
   }
   Pelko::Ptr<Qos::PolicyMapStatus> pmapStatus() const {
      return agent->qosRoot()->status()->pmapType(qos)->pmap("pm");
   }
   Pelko::U64 count() const { return pmapStatus()->cmapCounters(classDefault)->outCount(); }
   Pelko::U64 runningCount() const {
      return pmapStatus()->runningCmapCounters(classDefault)->outCount();
   }
   bool attached() const { return agent->qosRoot()->status()->servicePolicyStatus(key) != nullptr; }
   std::map<std::string, Json> outputs(std::vector<std::string> const& paths) const {
      std::map<std::string, Json> out;
      for (auto const& p : paths) out[p] = Kiv::entityToJson(*em->entity(p));
      return out;
   }
   static void advance(Pelko::Duration s) { Kiv::EventLoop::instance().advance(s); }

   Pelko::Ptr<Qos::Input::Config> cli = Qos::Input::Config::ConfigIs("cli");
   Pelko::Ptr<Qos::AclSliceHwStatus> slice = Qos::AclSliceHwStatus::AclSliceHwStatusIs("s0");
};

std::vector<std::string> const counted = {"qos/status", "qos/shadow", "qos/counterConfig/qos"};

class CounterRestartAgentTest : public testing::Test {
protected:
   // A first run counts 500 packets on Ethernet1; its outputs, the
   // resolved configuration among them, are what the restarts find.
   void SetUp() override {
      auto first = std::make_unique<AgentOn>(std::vector<char const*>{"Ethernet1"}, 0, 0,
                                             std::map<std::string, Json>{});
      ASSERT_TRUE(first->attached());
      version = first->pmapStatus()->version();
      first->hwCountIs(version, 500);
      AgentOn::advance(10);
      ASSERT_EQ(first->count(), 500u);
      auto paths = counted;
      paths.push_back("qos/config");
      left = first->outputs(paths);
   }
   std::map<std::string, Json> leftWithout(char const* path) const {
      auto out = left;
      out.erase(path);
      return out;
   }

   Pelko::U32 version = 0;
   std::map<std::string, Json> left;
};

// Without the resolved configuration the selection makes the service
// policy's entry anew, with its input's clear time: that is the entry's
// first value, not a clear request, so the counts stand as they do over a
// restart that finds the entry.
TEST_F(CounterRestartAgentTest, TheCountsStandWithOrWithoutTheResolvedConfiguration) {
   for (bool const withConfig : {true, false}) {
      SCOPED_TRACE(withConfig ? "with qos/config" : "without qos/config");
      AgentOn again({"Ethernet1"}, version, 500, withConfig ? left : leftWithout("qos/config"));
      EXPECT_TRUE(again.attached());
      AgentOn::advance(10);
      EXPECT_EQ(again.count(), 500u);
      again.hwCountIs(version, 600);
      AgentOn::advance(10);
      EXPECT_EQ(again.count(), 600u);
      EXPECT_EQ(again.runningCount(), 600u);
   }
}

// A service policy whose input lists no interface any more is attached
// nowhere: its status goes at a restart, with or without the resolved
// configuration, and at run time it goes with its policy-map's counts. The
// running total stays.
TEST_F(CounterRestartAgentTest, AServicePolicyAttachedNowhereGoes) {
   for (bool const withConfig : {true, false}) {
      SCOPED_TRACE(withConfig ? "with qos/config" : "without qos/config");
      AgentOn again({}, version, 500, withConfig ? left : leftWithout("qos/config"));
      AgentOn::advance(10);
      EXPECT_FALSE(again.attached());
      EXPECT_EQ(again.runningCount(), 500u);
   }
   AgentOn again({"Ethernet1"}, version, 500, leftWithout("qos/config"));
   AgentOn::advance(10);
   ASSERT_EQ(again.count(), 500u);
   again.cli->servicePolicyConfig(key)->intfIdsDel(Plexa::IntfId("Ethernet1"));
   AgentOn::advance(10);
   EXPECT_FALSE(again.attached());
   EXPECT_EQ(again.count(), 0u);
   EXPECT_EQ(again.runningCount(), 500u);
}

}  // namespace
