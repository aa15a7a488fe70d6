// Structured log messages: descriptors and their registry, the text filled
// from the format, and the rate limit of a handle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/Log/LogHandle.h"
#include "platform/Log/LogSink.h"

// Checks log messages from descriptor to sent record. The two descriptors defined here enter the
// registry before any test runs and serve as the messages that the handles send. Filling the text
// is tested by itself through text(), without a handle. The rate-limit tests send through
// Kiv::log, which returns whether the message went out; what went out lands in the fixture's
// capture, with the number of messages held back before it. Their time comes from a variable that
// the tests move by hand.
KIV_LOG_DESCRIPTOR(logTestUnsupported, "LOG_TEST_QUEUE_UNSUPPORTED",
                   "Unsupported configuration on interface %s queue %d", "Reconfigure the queue",
                   4);
// The last %s follows the text without a space, so an empty argument leaves no trace at the end.
KIV_LOG_DESCRIPTOR(logTestInterval, "LOG_TEST_INTERVAL",
                   "Interval %g second(s) is greater than half of %s %g second(s)%s",
                   "Lower the interval", 6);

namespace {

using Kiv::LogRecord;

TEST(LogTest, DescriptorFieldsAndRegistry) {
   EXPECT_STREQ(logTestUnsupported.name, "LOG_TEST_QUEUE_UNSUPPORTED");
   EXPECT_STREQ(logTestUnsupported.format, "Unsupported configuration on interface %s queue %d");
   EXPECT_STREQ(logTestUnsupported.recommendedAction, "Reconfigure the queue");
   EXPECT_EQ(logTestUnsupported.severity, 4u);
   EXPECT_EQ(*logTestUnsupported.one, 1u);
   EXPECT_EQ(logTestUnsupported.one, logTestInterval.one) << "one shared value";
   EXPECT_EQ(logTestUnsupported.reserved, 0u);

   EXPECT_EQ(Kiv::logDescriptor("LOG_TEST_QUEUE_UNSUPPORTED"), &logTestUnsupported);
   EXPECT_EQ(Kiv::logDescriptor("LOG_TEST_INTERVAL"), &logTestInterval);
   EXPECT_EQ(Kiv::logDescriptor("NO_SUCH_MESSAGE"), nullptr);
   // Registered in definition order; the platform library's own descriptor
   // (defined in the shared library) is listed too.
   auto all = Kiv::logDescriptors();
   // Gives a position in the list, so that two positions can be compared for order; a descriptor
   // that is absent gives end().
   auto at = [&](Kiv::LogDescriptor const* d) { return std::find(all.begin(), all.end(), d); };
   EXPECT_LT(at(&logTestUnsupported), at(&logTestInterval));
   // Needed beside the order check, which would also pass with the second descriptor absent, since
   // end() comes after any element.
   EXPECT_NE(at(&logTestInterval), all.end());
   EXPECT_NE(Kiv::logDescriptor("TOGGLE_FILE_INVALID"), nullptr);
}

TEST(LogTest, RegistrationEndsWithItsObject) {
   // Declared outside the block so that it outlives its registration.
   Kiv::LogDescriptor local{"LOG_TEST_LOCAL", "", "", &Kiv::logDescriptorOne, 1, 0};
   {
      Kiv::LogRegistration registration(local);
      EXPECT_EQ(Kiv::logDescriptor("LOG_TEST_LOCAL"), &local);
   }
   EXPECT_EQ(Kiv::logDescriptor("LOG_TEST_LOCAL"), nullptr);
}

// Its underlying type is a character type, yet %d has to print the number 2 and not a character.
enum class Colour : unsigned char { red = 2 };

// Turns each argument into a LogArg in order, as formatLogText takes a list and not a parameter
// pack. With no arguments the list is empty.
template <class... Args>
std::string text(char const* format, Args const&... args) {
   std::vector<Kiv::LogArg> values{Kiv::toLogArg(args)...};
   return Kiv::formatLogText(format, values);
}

TEST(LogTest, FormatIsFilledWithTypedArguments) {
   std::string const name = "Ethernet1";
   // Padding is part of what is expected: %5.2f makes 2.0 five characters wide with a leading
   // space, %-4s fills ab with two spaces on the right, and %3d puts one before -1. Under %d, 2.75
   // is cut to 2, not rounded to 3.
   struct Case {
      std::string actual, expected;
   } const cases[] = {
       {text("interface %s queue %d", name, 3), "interface Ethernet1 queue 3"},
       {text("%g s, %g s%s", 0.1, 1.5, ""), "0.1 s, 1.5 s"},
       {text("%u %x %5.2f|%-4s|%3d", 7u, 255, 2.0, "ab", -1), "7 ff  2.00|ab  | -1"},
       {text("%d %d %llu %zu", true, Colour::red, 1ull << 40, std::size_t{9}),
        "1 2 1099511627776 9"},
       // Arguments of another kind print in their own form.
       {text("%d|%s|%g|%d", "eth", 12, 3, 2.75), "eth|12|3|2"},
       // User text is copied, never read as a format.
       {text("name %s", "%s%d%n"), "name %s%d%n"},
       {text("100%% of %d", 5), "100% of 5"},
       // Missing arguments keep their conversion; extra ones are dropped.
       {text("%s queue %d", "Ethernet2"), "Ethernet2 queue %d"},
       {text("none", 1, 2), "none"},
       {text("trailing %"), "trailing %"},
       {text("%s", static_cast<char const*>(nullptr)), "(null)"},
   };
   for (auto const& c : cases) EXPECT_EQ(c.actual, c.expected);
}

struct RateLimitTest : testing::Test {
   double now = 1000.0;
   Kiv::LogCapture capture;

   void SetUp() override {
      // The function reads the member at each call, so a change to now takes effect at the next
      // message.
      Kiv::logClockIs([this] { return now; });
   }
};

TEST_F(RateLimitTest, DefaultHandleSendsOnePerKeyPerIntervalAndCountsTheRest) {
   // The interval of 0 gives the default one, and a key-argument count of 0 makes all arguments
   // the key.
   Kiv::LogHandle handle(logTestUnsupported, 0.0, 1.0, 0, 0);
   EXPECT_EQ(handle.interval(), Kiv::LogHandle::defaultInterval);
   EXPECT_TRUE(Kiv::log(handle, "Ethernet1", 3));
   EXPECT_FALSE(Kiv::log(handle, "Ethernet1", 3));
   now += 1;
   EXPECT_FALSE(Kiv::log(handle, "Ethernet1", 3));
   EXPECT_TRUE(Kiv::log(handle, "Ethernet1", 4)) << "other arguments, other key";
   // Together with the second added above, this is exactly one interval after the first message,
   // when its key may send again.
   now += Kiv::LogHandle::defaultInterval - 1;
   EXPECT_TRUE(Kiv::log(handle, "Ethernet1", 3));
   // The last record carries 2, the two refusals for queue 3. The count belongs to the key, so the
   // message for queue 4 between them shows 0.
   EXPECT_EQ(capture.records(), (std::vector<LogRecord>{
                                    {"LOG_TEST_QUEUE_UNSUPPORTED", 4,
                                     "Unsupported configuration on interface Ethernet1 queue 3", 0},
                                    {"LOG_TEST_QUEUE_UNSUPPORTED", 4,
                                     "Unsupported configuration on interface Ethernet1 queue 4", 0},
                                    {"LOG_TEST_QUEUE_UNSUPPORTED", 4,
                                     "Unsupported configuration on interface Ethernet1 queue 3", 2},
                                }));
}

TEST_F(RateLimitTest, BurstRateAndKeyArguments) {
   // Three per second, in bursts of three, keyed on the first argument only.
   Kiv::LogHandle handle(logTestUnsupported, 1.0, 3.0, 0, 1);
   EXPECT_EQ(handle.burst(), 3.0);
   int sent = 0;
   // The queue number is not part of the key here, so all five calls draw on the same burst of
   // three.
   for (int queue = 0; queue < 5; ++queue) sent += Kiv::log(handle, "Ethernet1", queue);
   EXPECT_EQ(sent, 3);
   // At three per second, a third of a second earns back one message, so the next call passes and
   // the one after it fails.
   now += 1.0 / 3;
   EXPECT_TRUE(Kiv::log(handle, "Ethernet1", 9));
   EXPECT_FALSE(Kiv::log(handle, "Ethernet1", 9));
   EXPECT_TRUE(Kiv::log(handle, "Ethernet2", 0));
   now += 100;  // the bucket refills to its burst, no further
   sent = 0;
   for (int i = 0; i < 5; ++i) sent += Kiv::log(handle, "Ethernet1", i);
   EXPECT_EQ(sent, 3);
}

TEST_F(RateLimitTest, ClockGoingBackDoesNotRefill) {
   Kiv::LogHandle handle(logTestUnsupported, 1.0, 1.0, 0, 0);
   EXPECT_TRUE(Kiv::log(handle, "a", 1));
   now -= 50;
   EXPECT_FALSE(Kiv::log(handle, "a", 1));
   // Time went from 1000 to 950 and is now 951. That this is enough shows the handle counts on
   // from the earlier time instead of waiting to get past 1000 again.
   now += 1;
   EXPECT_TRUE(Kiv::log(handle, "a", 1));
}

TEST_F(RateLimitTest, OwnClockResetAndNonsenseParameters) {
   // A negative interval falls back to the default and a rate that is not a number to 1; the
   // burst, given as 0, follows the rate.
   Kiv::LogHandle handle(logTestInterval, -1.0, std::nan(""), 0, 0);
   EXPECT_EQ(handle.interval(), Kiv::LogHandle::defaultInterval);
   EXPECT_EQ(handle.rate(), 1.0);
   EXPECT_EQ(handle.burst(), 1.0);
   double own = 0;
   handle.clockIs([&] { return own; });
   EXPECT_TRUE(Kiv::log(handle, 1.0, "timeout", 1.5, ""));
   now += 1000;  // the shared clock no longer counts for this handle
   EXPECT_FALSE(Kiv::log(handle, 1.0, "timeout", 1.5, ""));
   Kiv::logRateLimitsReset();
   // The handle's own clock still reads 0, so it is the reset, not elapsed time, that lets this
   // through.
   EXPECT_TRUE(Kiv::log(handle, 1.0, "timeout", 1.5, ""));
   ASSERT_EQ(capture.records().size(), 2u);
   EXPECT_EQ(capture.records()[1].text,
             "Interval 1 second(s) is greater than half of timeout 1.5 second(s)");
   EXPECT_EQ(capture.records()[1].severity, 6u);
}

TEST_F(RateLimitTest, PruningManyKeysKeepsHeldBackCounts) {
   Kiv::LogHandle handle(logTestUnsupported, 1.0, 1.0, 0, 0);
   EXPECT_TRUE(Kiv::log(handle, "hot", 0));
   EXPECT_FALSE(Kiv::log(handle, "hot", 0));
   // Makes maxKeys - 1 keys, which fill the table exactly together with hot.
   for (std::size_t i = 0; i + 1 < Kiv::LogHandle::maxKeys; ++i)
      EXPECT_TRUE(Kiv::log(handle, "cold", i));
   now += 5;
   EXPECT_TRUE(Kiv::log(handle, "new", 0));  // the table is full: refilled keys go
   EXPECT_TRUE(Kiv::log(handle, "hot", 0));
   // After 5 seconds hot has refilled like the cold keys, but it still owes a count of one
   // held-back message. Had it been pruned with them, this would be 0.
   EXPECT_EQ(capture.records().back().suppressed, 1u);
}

}  // namespace
