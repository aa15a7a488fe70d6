// The built-in PDP policy-map's counts over an agent restart on the
// outputs as left: the policy-map machines and the counter poller stopped
// and made again on the same entities, the hardware still programming the
// version the earlier run committed.
#include "tests/Qos/Counters/CounterWorld.h"
#include "tests/Qos/PolicyMap/PolicyMapTestSupport.h"

namespace PolicyMapTest {
namespace {

using QosTest::in;

// The policy-map machines' owner, reaching the poller as the root does.
class PollerHost : public FakeHost {
public:
   explicit PollerHost(QosTest::CounterWorld& world) : world_(world) {}
   void clearCounters(Qos::MapType type, Pelko::String const& name) override {
      if (world_.poller) world_.poller->clears().clearCounters(type, name);
   }
   void updateHwShadow(Qos::MapType type, Pelko::String const& name) override {
      if (world_.poller) world_.poller->clears().updateHwShadow(type, name);
   }

private:
   QosTest::CounterWorld& world_;
};

class PdpCountsOverARestartTest : public testing::Test, public QosTest::CounterWorld {
protected:
   PdpCountsOverARestartTest() {
      for (auto type : mapTypes) {
         qosAclConfig->pmapTypeIs(type);
         status->pmapTypeIs(type);
      }
      status->qosPolicingMapIs();
   }
   ~PdpCountsOverARestartTest() override { stopAgent(); }

   // As the agent starts: the poller first, then the policy-map machines.
   void startAgent() {
      start();
      for (auto type : mapTypes)
         typeSms.push_back(
             PolicyMapTypeConfigSm::PolicyMapTypeConfigSmIs({.host = &host,
                                                             .servicePolicies = &host,
                                                             .policyMapCounters = &host.counters,
                                                             .qosAclConfig = qosAclConfig,
                                                             .status = status,
                                                             .aclHwStatus = aclHwStatus,
                                                             .aclSliceHwStatusDir = aclSliceDir,
                                                             .scheduler = scheduler.ptr()},
                                                            qosAclConfig->pmapType(type)));
      Kiv::EventLoop::instance().runUntilIdle();
   }
   void stopAgent() {
      typeSms.clear();
      stop();
   }
   Pelko::Ptr<Qos::PolicyMapStatus> pdpStatus() const {
      return status->pmapType(QosTest::pdp)->pmap(name);
   }
   Pelko::U64 counted() const {
      auto const c = pdpStatus()->cmapCounters({"class-default", in});
      return c ? c->outCount() : 0;
   }

   std::string const name = "default-pdp-policy";
   PollerHost host{*this};
   Pelko::Ptr<Runa::TaskScheduler> scheduler = Runa::TaskScheduler::TaskSchedulerIs("Qos");
   std::vector<Pelko::Ptr<PolicyMapTypeConfigSm>> typeSms;
};

// The hardware keeps counting under the version it programmed before the
// restart; a start that took the status's version back would pass those
// slices over until the next commit.
TEST_F(PdpCountsOverARestartTest, WhatTheHardwareCountsAfterARestartIsCounted) {
   auto const config = qosAclConfig->pmapType(QosTest::pdp)->pmapIs(name, QosTest::pdp);
   startAgent();
   config->versionIs(config->version() + 1);
   Kiv::EventLoop::instance().runUntilIdle();
   Pelko::U32 const version = pdpStatus()->version();
   ASSERT_GT(version, 1u) << "a commit after the start-up";
   auto const hw = hwClass(*aclSlice("s0"), QosTest::pdp, name, "class-default", in, version);
   hw->outCountIs(100);
   poll();
   Pelko::U64 const before = counted();
   hw->outCountIs(300);
   poll();
   ASSERT_EQ(counted(), before + 200);

   stopAgent();
   startAgent();
   EXPECT_EQ(pdpStatus()->version(), version);
   EXPECT_EQ(counted(), before + 200) << "the counts since the last clear stand";
   hw->outCountIs(500);
   poll();
   EXPECT_EQ(counted(), before + 400);
}

}  // namespace
}  // namespace PolicyMapTest
