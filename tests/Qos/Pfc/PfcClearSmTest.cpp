// The PFC buffer-counter clear forwarder: the command line's request time
// reaches the DCB configuration unchanged, at start-up and on every change.
#include <gtest/gtest.h>

#include "Qos/Pfc/PfcClearSm.h"
#include "platform/Kiv/EventLoop.h"
#include "tests/Qos/Pfc/PfcTestSupport.h"

namespace PfcTest {
namespace {

using Qos::Agent::PfcClearSm;

// Checks that one attribute is copied from the command line's entity to the DCB configuration.
// Each test makes the machine on two fresh entities; it writes the current request time when made
// and again at each later write of the input, without a turn of the event loop. Counting
// publications shows writes that repeat the value already there. Dropping `sm` ends the
// forwarding.
struct PfcClearSmTest : testing::Test {
   PfcClearSmTest() { Kiv::EventLoop::instance().reset(); }
   Pelko::Ptr<Qos::Input::Config> cli = Qos::Input::Config::ConfigIs("cli");
   Pelko::Ptr<Pfc::Config> pfcConfig = Pfc::Config::ConfigIs("config");
};

TEST_F(PfcClearSmTest, RequestTimeIsCopiedUnchangedAtStartUpAndOnEveryChange) {
   cli->clearBufferCountersIs(12.5);
   // With the same value on both sides, the start-up write shows only in the count of
   // publications.
   pfcConfig->clearBufferCountersIs(12.5);
   Publications published(*pfcConfig);
   auto const sm = PfcClearSm::PfcClearSmIs(cli, pfcConfig);
   EXPECT_EQ(published.count(Pfc::Config::Attr::clearBufferCounters), 1u) << "even when equal";
   EXPECT_EQ(pfcConfig->clearBufferCounters(), 12.5);

   // Moves the clock away from the request times, so that a time taken from the clock would differ
   // from the 20 written next.
   Kiv::EventLoop::instance().advance(100);
   cli->clearBufferCountersIs(20);
   EXPECT_EQ(pfcConfig->clearBufferCounters(), 20.0) << "not re-stamped";
   cli->clearBufferCountersIs(20);
   // One write at start-up and two of the value 20, the repeated one included.
   EXPECT_EQ(published.count(Pfc::Config::Attr::clearBufferCounters), 3u);

   cli->clearHistoryCountersIs(30);
   cli->pfcTaggedUseTrustIs(true);
   EXPECT_EQ(published.total(), 3u) << "no other attribute writes";
}

TEST_F(PfcClearSmTest, ZombieStillForwardsSwitchedOffDoesNot) {
   auto const sm = PfcClearSm::PfcClearSmIs(cli, pfcConfig);
   sm->kivDoZombieReactors(true);
   cli->clearBufferCountersIs(1);
   EXPECT_EQ(pfcConfig->clearBufferCounters(), 1.0);
   sm->kivDoZombieReactors(false);
   sm->hasNotificationActiveIs(false);
   EXPECT_FALSE(sm->subscribed());
   // Nothing is subscribed at this moment, so the 2 is lost: switching on again does not fetch it,
   // and only the next write, 3, gets through.
   cli->clearBufferCountersIs(2);
   EXPECT_EQ(pfcConfig->clearBufferCounters(), 1.0);
   sm->hasNotificationActiveIs(true);
   EXPECT_EQ(pfcConfig->clearBufferCounters(), 1.0) << "no catching up";
   cli->clearBufferCountersIs(3);
   EXPECT_EQ(pfcConfig->clearBufferCounters(), 3.0);
}

TEST_F(PfcClearSmTest, AbsentEntitiesAndDestruction) {
   // A value other than 0, so that the write of 0 can be seen.
   pfcConfig->clearBufferCountersIs(9);
   auto sm = PfcClearSm::PfcClearSmIs(nullptr, pfcConfig);
   EXPECT_EQ(pfcConfig->clearBufferCounters(), 0.0) << "no input writes 0";
   // This machine has nowhere to write, so the 4 set next reaches the configuration only when the
   // third machine copies it at its start.
   sm = PfcClearSm::PfcClearSmIs(cli, nullptr);
   cli->clearBufferCountersIs(4);
   sm = PfcClearSm::PfcClearSmIs(cli, pfcConfig);
   // Of the three machines made here only the last still listens; the replaced ones left no
   // subscription behind.
   EXPECT_EQ(cli->publisher().subscribers(), 1u);
   sm.reset();
   EXPECT_EQ(cli->publisher().subscribers(), 0u);
   cli->clearBufferCountersIs(5);
   EXPECT_EQ(pfcConfig->clearBufferCounters(), 4.0) << "the last value written stays";
}

}  // namespace
}  // namespace PfcTest
