// The test environment: what a test changes of the process is undone when
// it ends, and each test starts from the same state.
#include <gtest/gtest.h>

#include "platform/Log/LogSink.h"
#include "platform/Trace/CaptureSink.h"
#include "platform/Trace/Trace.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Checks that a TestEnvironment starts from a fixed state and cleans up on destruction. The first
// test sets up sinks, a toggle and a moved clock, nests an environment inside and compares
// afterwards: sinks, trace levels and the assertion handler are as found, but toggles and clock go
// back to their start. The other two tests work as a pair, in the order written.
TEST(TestEnvironment, StartsAfreshAndPutsBackWhatItFound) {
   auto& loop = Kiv::EventLoop::instance();
   auto& probe = Trace::facility("EnvironmentProbe");
   Trace::CaptureSink outerTrace("EnvironmentProbe/1");
   Kiv::LogCapture outerLog;
   Toggle::overrideIs("EnvironmentProbe", false);
   loop.advance(2);
   {
      QosTest::TestEnvironment environment;
      EXPECT_TRUE(getToggleState("EnvironmentProbe"));
      EXPECT_EQ(loop.now(), Kiv::EventLoop::startTime);
      EXPECT_NE(&Trace::sink(), &outerTrace);
      EXPECT_NE(&Kiv::logSink(), &outerLog);

      Toggle::overrideIs("EnvironmentProbe", false);
      probe.levelsIs(Trace::allLevels);
      loop.advance(5);
      // This handler returns without throwing. Were it still installed after the scope, the check
      // at the end would not see a FatalAssertion.
      Pelko::fatalAssertHandlerIs([](Pelko::AssertionFailure const&) {});
   }
   EXPECT_EQ(&Trace::sink(), &outerTrace);
   EXPECT_EQ(&Kiv::logSink(), &outerLog);
   // Level 1 comes from the "EnvironmentProbe/1" given to the outer capture sink; the allLevels
   // set inside must be gone.
   EXPECT_EQ(probe.levels(), Trace::levelBit(1));
   EXPECT_TRUE(getToggleState("EnvironmentProbe")) << "toggles are forgotten on the way out too";
   EXPECT_EQ(loop.now(), Kiv::EventLoop::startTime);
   bool const broken = false;
   EXPECT_THROW(PELKO_ASSERT(broken), Pelko::FatalAssertion)
       << "the handler found on entry is back";
}

// Two tests in a row: the second sees nothing of the first.
TEST(TestEnvironment, ATestLeavesTogglesLevelsAndClockBehind) {
   Toggle::overrideIs("EnvironmentLeftover", false);
   Trace::facility("EnvironmentLeftover").levelsIs(Trace::allLevels);
   Kiv::EventLoop::instance().advance(7);
   SUCCEED();
}

// Proves something only after the test before it in the same process; run alone, it merely finds
// the defaults.
TEST(TestEnvironment, TheNextTestFindsNoneOfIt) {
   EXPECT_TRUE(getToggleState("EnvironmentLeftover"));
   EXPECT_EQ(Trace::facility("EnvironmentLeftover").levels(), Trace::defaultLevels());
   EXPECT_EQ(Kiv::EventLoop::instance().now(), Kiv::EventLoop::startTime);
}

}  // namespace
