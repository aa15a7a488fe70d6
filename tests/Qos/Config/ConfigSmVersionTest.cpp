// The configuration-version and clear-hardware-error times come back
// through the status unchanged.
#include "tests/Qos/Config/ConfigSmTest.h"

namespace ConfigSmTest {
namespace {

// Writes the two times into the inputs of a running machine and reads them back from the status.
// The constructor builds the machine first, so each write reaches it as a change and not as
// start-up state.
class ConfigSmVersionTest : public Fixture {
protected:
   ConfigSmVersionTest() { build(); }
};

TEST_F(ConfigSmVersionTest, TimesAreCopiedUnchangedAlsoWhenOlder) {
   config->configVersionUpdateTimeIs(100.0);
   hwConfig->clearHwStatusErrorRequestTimeIs(50.0);
   EXPECT_EQ(status->configVersionUpdateTime(), 100.0);
   EXPECT_EQ(status->clearHwStatusErrorRequestTime(), 50.0);
   Kiv::EventLoop::instance().advance(10.0);
   // Both new values are lower than the earlier ones, so a copy that kept the later time would
   // fail here.
   config->configVersionUpdateTimeIs(20.0);
   hwConfig->clearHwStatusErrorRequestTimeIs(5.0);
   EXPECT_EQ(status->configVersionUpdateTime(), 20.0) << "no current time in place of the value";
   EXPECT_EQ(status->clearHwStatusErrorRequestTime(), 5.0);
   // Recording starts after the copies above, so that just the next write is judged.
   Publications written(*status);
   hwConfig->configVersionUpdateTimeIs(7.0);
   EXPECT_TRUE(written.changes().empty()) << "input selection moves that one into the config";
}

TEST_F(ConfigSmVersionTest, ZombieLeavesBothTimesAsTheyAre) {
   sm->kivDoZombieReactors(true);
   config->configVersionUpdateTimeIs(1.0);
   hwConfig->clearHwStatusErrorRequestTimeIs(2.0);
   EXPECT_EQ(status->configVersionUpdateTime(), 0.0);
   EXPECT_EQ(status->clearHwStatusErrorRequestTime(), 0.0);
}

}  // namespace
}  // namespace ConfigSmTest
