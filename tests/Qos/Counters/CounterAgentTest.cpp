// The counter poller in the agent: made by mount completion from the
// root's entities, kept by the agent's clean-up and gone with the root;
// reached by the policy-map and service-policy machines through the root.
#include <gtest/gtest.h>

#include <functional>

#include "Qos/Agent/Root.h"
#include "Qos/Config/ConfigSm.h"
#include "Qos/Counters/CounterClears.h"
#include "Qos/Counters/CounterPollSm.h"
#include "model/Qos/BuiltInNames.h"
#include "model/Qos/InputEntities.h"
#include "platform/Kiv/System.h"
#include "tests/support/QosTestSupport.h"

namespace {

constexpr auto qos = Qos::MapType::mapQos_;
constexpr auto in = Qos::Direction::directionInput_;

class CounterAgentTest : public QosTest::AgentTest {
public:
   // A QoS policy-map "pm" on Ethernet1, the hardware initialised, and an
   // ACL slice that programs it, all there before the agent starts.
   void startWithAPolicyMap() {
      aclInput->pmapTypeIs(qos)->pmapIs("pm", qos)->versionIs(1);
      cli->intfConfigPriorityIs(10);
      cli->servicePolicyConfigIs(key)->intfIdsIs("Ethernet1", true);
      em->entityIs("qos/acl/input/cli", aclInput);
      em->entityIs("qos/input/config/cli", cli);
      auto const hw = Qos::HwStatus::HwStatusIs("global");
      hw->hwInitializedIs(true);
      em->entityIs("qos/hardware/status/global", hw);
      auto const dir = Kiv::Dir::DirIs("slice");
      em->entityIs("qos/hardware/acl/status/slice", dir);
      dir->entryIs("s0", slice);
      em->entityIs("qos/cliCounterConfig", cliCounters);
      start();
      root = agent->qosRoot();
   }
   Pelko::Ptr<Qos::PolicyMapStatus> pmapStatus() const {
      return root->status()->pmapType(qos)->pmap("pm");
   }
   // The hardware's class-default, at the version the status has committed.
   Pelko::Ptr<Qos::ClassMapHwStatus> hwClassDefault() const {
      auto const p = slice->pmapTypeIs(qos)->pmapIs({in, "pm"});
      p->versionIs(pmapStatus()->version());
      return p->cmapIs(Qos::BuiltInNames::classDefault);
   }
   Pelko::Ptr<Qos::Counter> classDefault() const {
      return pmapStatus()->cmapCounters({Qos::BuiltInNames::classDefault, in});
   }
   static void advance(Pelko::Duration s) { Kiv::EventLoop::instance().advance(s); }

   Qos::ServicePolicyKey const key{qos, in, "pm"};
   Pelko::Ptr<Qos::Input::AclConfig> aclInput = Qos::Input::AclConfig::AclConfigIs("cli");
   Pelko::Ptr<Qos::Input::Config> cli = Qos::Input::Config::ConfigIs("cli");
   Pelko::Ptr<Qos::AclSliceHwStatus> slice = Qos::AclSliceHwStatus::AclSliceHwStatusIs("s0");
   Pelko::Ptr<Qos::CounterConfig> cliCounters = Qos::CounterConfig::CounterConfigIs("cli");
   Pelko::Ptr<Qos::Agent::Root> root;
};

TEST_F(CounterAgentTest, MountCompletionMakesItFromTheRootsEntitiesAndCleanUpKeepsIt) {
   start();
   auto const root = agent->qosRoot();
   auto const poller = root->counterPollSm();
   ASSERT_TRUE(poller);
   EXPECT_TRUE(poller->notificationActive());
   EXPECT_TRUE(poller->initialized());
   auto const& in = poller->inputs();
   EXPECT_EQ(in.qosCounterConfig, root->qosCounterConfig());
   EXPECT_EQ(in.cliCounterConfig, root->cliCounterConfig());
   EXPECT_EQ(in.config, root->config());
   EXPECT_EQ(in.status, root->status());
   EXPECT_EQ(in.hwStatus, root->hwStatus());
   EXPECT_EQ(in.sliceHwStatusDir, root->sliceHwStatusDir());
   EXPECT_EQ(in.aclHwStatus, root->aclHwStatus());
   EXPECT_EQ(in.aclSliceHwStatusDir, root->aclSliceHwStatusDir());
   EXPECT_EQ(in.shadow, root->shadow());
   EXPECT_EQ(in.qosAclConfig, root->qosAclConfig());
   EXPECT_EQ(in.intfPolicingHwStatusDir, root->intfPolicingHwStatusDir());
   EXPECT_EQ(root->counterPollSmIs(), poller) << "kept without comparing";
   agent->doCleanup();
   EXPECT_EQ(root->counterPollSm(), poller);
   EXPECT_EQ(root->counterPollSmDel(), poller);
   EXPECT_FALSE(poller->notificationActive());
   EXPECT_FALSE(root->counterPollSm());
}

// The policy-map machines make their statuses after the poller has filled
// the shadow; the first run counts all the same.
TEST_F(CounterAgentTest, TheFirstRunCountsThePolicyMapsItMakes) {
   startWithAPolicyMap();
   ASSERT_TRUE(pmapStatus());
   ASSERT_TRUE(classDefault());
   hwClassDefault()->outCountIs(500);
   advance(10);
   EXPECT_EQ(classDefault()->outCount(), 500u);
}

TEST_F(CounterAgentTest, ACommitAndAServicePolicysClearTimeClearTheCounts) {
   startWithAPolicyMap();
   auto const hw = hwClassDefault();
   hw->outCountIs(500);
   advance(10);
   ASSERT_EQ(classDefault()->outCount(), 500u);
   cli->servicePolicyConfig(key)->clearCountersTimeIs(Kiv::System::currentTime());
   advance(1);
   EXPECT_EQ(classDefault()->outCount(), 0u);
   EXPECT_EQ(pmapStatus()->runningCmapCounters({Qos::BuiltInNames::classDefault, in})->outCount(),
             500u);

   hw->outCountIs(600);
   advance(10);
   ASSERT_EQ(classDefault()->outCount(), 100u);
   aclInput->pmapType(qos)->pmap("pm")->versionIs(2);
   advance(1);
   EXPECT_EQ(classDefault()->outCount(), 0u) << "a commit clears a QoS policy-map";
}

enum class ClearSource { commandLine, servicePolicy, policyMapCommit };

class ClearBetweenPolls : public CounterAgentTest, public testing::WithParamInterface<ClearSource> {
protected:
   void clear() {
      switch (GetParam()) {
         case ClearSource::commandLine:
            return cliCounters->clearPolicyQosCountersIs(Kiv::System::currentTime());
         case ClearSource::servicePolicy:
            return cli->servicePolicyConfig(key)->clearCountersTimeIs(Kiv::System::currentTime());
         case ClearSource::policyMapCommit:
            return aclInput->pmapType(qos)->pmap("pm")->versionIs(2);
      }
   }
   Pelko::Ptr<Qos::CmapRunningCounter> runningTotal() const {
      return pmapStatus()->runningCmapCounters({Qos::BuiltInNames::classDefault, in});
   }
};

// What the hardware counted since the last poll reaches the running
// totals, which no clear resets, whichever way the clear comes: the command
// line's polls first; a service policy's clear time and a policy-map commit
// clear between two polls, the commit before the slice has programmed the
// new version.
TEST_P(ClearBetweenPolls, KeepsTheGrowthSinceTheLastPollInTheRunningTotals) {
   startWithAPolicyMap();
   hwClassDefault()->outCountIs(500);
   advance(10);
   ASSERT_EQ(runningTotal()->outCount(), 500u);
   auto const hw = hwClassDefault();
   hw->outCountIs(800);
   advance(1);  // no poll
   clear();
   advance(1);
   EXPECT_EQ(classDefault()->outCount(), 0u);
   EXPECT_EQ(runningTotal()->outCount(), 800u);
   // Counted once: the next poll adds only what came after the clear.
   hwClassDefault()->outCountIs(900);
   advance(10);
   EXPECT_EQ(classDefault()->outCount(), 100u);
   EXPECT_EQ(runningTotal()->outCount(), 900u);
}

INSTANTIATE_TEST_SUITE_P(Sources, ClearBetweenPolls,
                         testing::Values(ClearSource::commandLine, ClearSource::servicePolicy,
                                         ClearSource::policyMapCommit),
                         [](auto const& info) {
                            switch (info.param) {
                               case ClearSource::commandLine:
                                  return "CommandLine";
                               case ClearSource::servicePolicy:
                                  return "ServicePolicy";
                               case ClearSource::policyMapCommit:
                                  return "PolicyMapCommit";
                            }
                            return "";
                         });

TEST_F(CounterAgentTest, WithoutThePollerTheClearsReachNothing) {
   startWithAPolicyMap();
   hwClassDefault()->outCountIs(500);
   advance(10);
   root->counterPollSmDel();
   cli->servicePolicyConfig(key)->clearCountersTimeIs(Kiv::System::currentTime());
   aclInput->pmapType(qos)->pmap("pm")->versionIs(2);
   advance(1);
   EXPECT_EQ(classDefault()->outCount(), 500u);
}

// The handle the other subsystems clear through answers the poller the root
// holds now: none before there is one or after it went, the new one after a
// replacement. A poller let go is destroyed at once, so a call that still
// reached it would be caught.
struct HandleCase {
   char const* name;
   std::function<void(CounterAgentTest&)> before;  // the poller let go or replaced
   std::function<void(CounterAgentTest&)> clear;
   bool reachesAPoller;
};

class ClearThroughTheHandle : public CounterAgentTest,
                              public testing::WithParamInterface<HandleCase> {};

TEST_P(ClearThroughTheHandle, ReachesOnlyThePollerTheRootHolds) {
   startWithAPolicyMap();
   hwClassDefault()->outCountIs(500);
   advance(10);
   ASSERT_EQ(classDefault()->outCount(), 500u);
   GetParam().before(*this);
   auto const& held = root->counterPollSm();
   EXPECT_EQ(root->policyMapCounters().get(),
             held ? static_cast<Qos::Agent::PolicyMapCounters*>(&held->clears()) : nullptr);
   GetParam().clear(*this);
   advance(1);
   if (GetParam().reachesAPoller)
      EXPECT_EQ(classDefault()->outCount(), 0u);
   else if (auto const counter = classDefault())
      EXPECT_EQ(counter->outCount(), 500u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClearThroughTheHandle,
    testing::Values(
        HandleCase{"NoPollerYet", [](CounterAgentTest& t) { t.root->counterPollSmDel(); },
                   [](CounterAgentTest& t) { t.aclInput->pmapType(qos)->pmap("pm")->versionIs(2); },
                   false},
        HandleCase{
            "ReplacedBetweenTwoClears",
            [](CounterAgentTest& t) {
               t.cli->servicePolicyConfig(t.key)->clearCountersTimeIs(Kiv::System::currentTime());
               t.advance(1);
               t.hwClassDefault()->outCountIs(700);
               t.root->counterPollSmDel();
               t.root->counterPollSmIs();
            },
            [](CounterAgentTest& t) {
               t.cli->servicePolicyConfig(t.key)->clearCountersTimeIs(Kiv::System::currentTime());
            },
            true},
        HandleCase{"GoneWhileAServicePolicyClears",
                   [](CounterAgentTest& t) { t.root->counterPollSmDel(); },
                   [](CounterAgentTest& t) { t.cli->servicePolicyConfigDel(t.key); }, false}),
    [](auto const& info) { return info.param.name; });

}  // namespace
