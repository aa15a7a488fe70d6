// Switching the machine on and off, the zombie mark, the hardware status
// reactions and the dispatch guard.
#include <algorithm>
#include <string>
#include <vector>

#include "model/Qos/BufferEntities.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/Config/ConfigSmTest.h"

namespace ConfigSmTest {
namespace {

// Drives the machine through its switch and its zombie mark, and checks the effect from both ends:
// the subscriber counts on the inputs and what is published on the status.
class ConfigSmActivationTest : public Fixture {
protected:
   // The subscriber count of every input the switch follows (the
   // traffic-manager mapping and slice reactors stay bound throughout).
   std::vector<std::size_t> subscribers() const {
      return {config->publisher().subscribers(),     cliConfig->publisher().subscribers(),
              hwConfig->publisher().subscribers(),   hwStatus->publisher().subscribers(),
              lagConfig->publisher().subscribers(),  lagStatusDir->publisher().subscribers(),
              subIntfDir->publisher().subscribers(), bridging->publisher().subscribers(),
              phyDir->publisher().subscribers()};
   }
   // The 9 is the number of entries in subscribers(); an input added there needs this raised too,
   // or the vectors differ in length.
   static std::vector<std::size_t> each(std::size_t n) { return std::vector<std::size_t>(9, n); }
};

TEST_F(ConfigSmActivationTest, SwitchingSubscribesExactlyOncePerInput) {
   phyDir->intfStatusIs("Ethernet1");
   build();
   auto const& port = *phyDir->intfStatus("Ethernet1");
   EXPECT_TRUE(sm->notificationActive());
   EXPECT_EQ(subscribers(), each(1));
   // The machine is already on after the build, so switching it on again must leave one subscriber
   // per input and not two.
   sm->hasNotificationActiveIs(true);
   EXPECT_EQ(subscribers(), each(1));
   EXPECT_EQ(port.publisher().subscribers(), 1u);

   sm->hasNotificationActiveIs(false);
   EXPECT_EQ(subscribers(), each(0));
   EXPECT_EQ(port.publisher().subscribers(), 0u);
   EXPECT_FALSE(sm->zombie()) << "the mark is held only while switching";
   // Written while nothing is subscribed. The status times stay at 0.0, which shows that neither
   // write reached a handler.
   config->configVersionUpdateTimeIs(9.0);
   hwConfig->clearHwStatusErrorRequestTimeIs(8.0);
   EXPECT_EQ(status->configVersionUpdateTime(), 0.0);
   EXPECT_EQ(status->clearHwStatusErrorRequestTime(), 0.0);

   sm->hasNotificationActiveIs(true);
   sm->hasNotificationActiveIs(true);
   EXPECT_EQ(subscribers(), each(1));
   EXPECT_EQ(port.publisher().subscribers(), 1u) << "the port's nested machine is on again";
   EXPECT_FALSE(sm->zombie());
   config->configVersionUpdateTimeIs(10.0);
   EXPECT_EQ(status->configVersionUpdateTime(), 10.0);
}

// A zombie nested machine follows nothing: its entity has no subscriber.
TEST_F(ConfigSmActivationTest, ZombieSkipsHandlersWhileNestedMachinesComeAndGo) {
   phyDir->intfStatusIs("Ethernet1");
   build();
   // Held past the deletion from phyDir further down, so the count can be checked once the port is
   // gone.
   auto const port1 = phyDir->intfStatus("Ethernet1");
   sm->kivDoZombieReactors(true);
   EXPECT_TRUE(sm->zombie());
   EXPECT_EQ(port1->publisher().subscribers(), 0u);
   Publications written(*status);

   // These writes touch configuration and hardware inputs that the machine reacts to when it is
   // not a zombie. The recorder was started after the mark, so a single status write from them
   // would show.
   config->configVersionUpdateTimeIs(3.0);
   config->dscpToTcMapIs(Qos::Dscp(46), Qos::TrafficClass(5));
   config->ecnDelayThresholdIs(Qos::EcnDelayThreshold{1, 9});
   hwConfig->clearHwStatusErrorRequestTimeIs(4.0);
   hwStatus->hwInitializedIs(true);
   hwStatus->ecnDelayCapabilityIs(true);
   run();
   EXPECT_TRUE(written.changes().empty());

   auto const port2 = phyDir->intfStatusIs("Ethernet2");
   auto const p1 = cliConfig->customQosBufferProfileIs("p1");
   auto const p2 = cliConfig->customQosBufferProfileIs("p2");
   run();
   EXPECT_EQ(port2->publisher().subscribers(), 0u) << "a new one takes the mark";
   EXPECT_EQ(p1->publisher().subscribers(), 0u) << "a new one takes the mark";
   // Removed while the mark is still on. Lifting it must bring back only Ethernet2 and p2;
   // Ethernet1 and p1 have to stay at zero subscribers.
   phyDir->intfStatusDel("Ethernet1");
   cliConfig->customQosBufferProfileDel("p1");

   // The ones made meanwhile follow their entities now; those removed are gone.
   sm->kivDoZombieReactors(false);
   EXPECT_EQ(port2->publisher().subscribers(), 1u);
   EXPECT_EQ(p2->publisher().subscribers(), 1u);
   EXPECT_EQ(port1->publisher().subscribers(), 0u);
   EXPECT_EQ(p1->publisher().subscribers(), 0u);
   config->configVersionUpdateTimeIs(3.0);
   EXPECT_EQ(status->configVersionUpdateTime(), 3.0);
}

TEST_F(ConfigSmActivationTest, HardwareReadinessRunsItsReactionOnEveryChange) {
   build();
   Trace::CaptureSink capture("QosSm/8");
   Publications written(*status);
   hwStatus->hwInitializedIs(true);
   auto texts = capture.texts("QosSm");
   ASSERT_FALSE(texts.empty());
   EXPECT_EQ(texts.front(), "ConfigSm::handleHwStatusInitialized");
   // On a rise to true the handler gets past its readiness check, so the line that reports false
   // must not appear.
   EXPECT_EQ(std::count(texts.begin(), texts.end(), "hwStatus()->hwInitialized(): false"), 0);
   capture.clear();
   written.clear();
   hwStatus->hwInitializedIs(false);
   // The whole list is compared here: on a drop the handler traces its entry and the false
   // reading, and nothing after them.
   EXPECT_EQ(capture.texts("QosSm"),
             (std::vector<std::string>{"ConfigSm::handleHwStatusInitialized",
                                       "hwStatus()->hwInitialized(): false"}));
   EXPECT_TRUE(written.changes().empty()) << "a drop to false leaves the status as it is";
}

TEST_F(ConfigSmActivationTest, EcnDelayThresholdFollowsConfigAndHardwareCapability) {
   build();
   config->ecnDelayThresholdIs(Qos::EcnDelayThreshold{1, 250});
   EXPECT_EQ(status->ecnDelayThreshold(), (Qos::EcnDelayThreshold{1, 250}));
   // Started after the first threshold was copied, so it sees only the two hardware writes.
   // Together they publish one change, the threshold; a second entry would mean that one of them
   // wrote something more.
   Publications written(*status);
   hwStatus->ecnDelayCapabilityIs(true);
   hwStatus->numTrafficClassesIs(8);
   EXPECT_EQ(written.count(Qos::Status::Attr::ecnDelayThreshold), 1u);
   EXPECT_EQ(written.changes().size(), 1u);
}

TEST_F(ConfigSmActivationTest, AnExceptionInAHandlerEndsTheProcess) {
   build();
   // The text matches the handler's name followed by the value written below, 2.0 shown as 2, so
   // that the exception starts inside that handler's own trace.
   ThrowingSink sink("ConfigSm::handleConfigVersionUpdateTime 2");
   try {
      config->configVersionUpdateTimeIs(2.0);
      // Reached only if the write returns normally. FAIL records the failure and returns from the
      // test without throwing, so the catch below does not take it for the expected exception.
      FAIL() << "the exception must not pass silently";
   } catch (Pelko::FatalAssertion const& e) {
      // The unit names the lifecycle header and not the handler's file, which shows that the
      // exception was caught in the dispatch and turned into a fatal assertion there.
      EXPECT_EQ(e.failure.unit, "SmLifecycle.h");
      EXPECT_NE(e.failure.expression.find("thrown at"), std::string::npos) << e.failure.expression;
   }
}

}  // namespace
}  // namespace ConfigSmTest
