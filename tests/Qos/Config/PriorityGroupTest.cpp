// The traffic-class to priority-group map under the control-traffic
// reservation, and the agent's two structured log messages.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/Log/LogHandle.h"
#include "platform/Log/LogSink.h"
#include "tests/Qos/Config/ConfigSmTest.h"

namespace ConfigSmTest {
namespace {

using Qos::PriorityGroup;
using Qos::TrafficClass;

// Traffic class 3 is configured to this group, so it is the slot that clashes once the reservation
// is in force. Traffic class 5 uses group 4 and serves as the control.
constexpr int reservedGroup = 7;
constexpr int defaultGroup = 2;  // the hardware's default for traffic class 3

class PriorityGroupTest : public Fixture {
protected:
   // Puts the log clock under the test's control, so the rate limits depend on now_ alone. The
   // limits are reset because they outlive a single test, and a message logged earlier could
   // otherwise hold back one expected here.
   PriorityGroupTest() : previousClock_(Kiv::logClockIs([this] { return now_; })) {
      Kiv::logRateLimitsReset();
      hwStatus->reservedPriorityGroupIs(PriorityGroup(reservedGroup));
      hwStatus->defaultTcToPriorityGroupMapIs(TrafficClass(3), PriorityGroup(defaultGroup));
      config->tcToPriorityGroupMapIs(TrafficClass(3), PriorityGroup(reservedGroup));
      config->tcToPriorityGroupMapIs(TrafficClass(5), PriorityGroup(4));
   }
   // The installed clock reads now_ through this object, so the previous clock must be back before
   // the object goes. Limits recorded under the artificial time are dropped too.
   ~PriorityGroupTest() override {
      Kiv::logRateLimitsReset();
      Kiv::logClockIs(previousClock_);
   }

   void hardwareIs(bool supported, bool configurable) {
      hwStatus->reservedControlPgSupportedIs(supported);
      hwStatus->reservedControlPgConfigurableIs(configurable);
   }
   int slot(int tc) const { return status->tcToPriorityGroupMap(TrafficClass(tc)).value(); }
   // Past the rate limit of every message key.
   void later() { now_ += 3600; }

   // Records from construction on, so messages of the start-up are included unless a test clears
   // them.
   Kiv::LogCapture log;

private:
   // Declared before previousClock_, whose initialiser installs the clock that reads it. It stands
   // still unless later() is called.
   double now_ = 0;
   std::function<double()> previousClock_;
};

// In the table below the reservation is in force when it is supported and either not configurable
// or requested. NotConfigurableSwitchOff is thus true although nothing requests it, and
// Unsupported is false although it is requested.
struct ReservationCase {
   char const* name;
   bool supported;
   bool configurable;
   bool requested;
   bool inForce;
};

class PriorityGroupReservationTest : public PriorityGroupTest,
                                     public testing::WithParamInterface<ReservationCase> {};

// The hardware abilities and the switch are set before build(), since this is about the start-up
// evaluation.
TEST_P(PriorityGroupReservationTest, StartUpPublishesTheReservationAndSubstitutes) {
   auto const& c = GetParam();
   hardwareIs(c.supported, c.configurable);
   config->reservedControlPgIs(c.requested);
   build();
   EXPECT_EQ(status->reservedControlPg(), c.inForce);
   // With the reservation, traffic class 3 goes from the configured group 7 to the hardware
   // default 2; without it, 7 is copied.
   EXPECT_EQ(slot(3), c.inForce ? defaultGroup : reservedGroup);
   EXPECT_EQ(slot(5), 4) << "other groups are copied unchanged";
   // One slot clashes, so one substitution gives one message.
   EXPECT_EQ(log.records().size(), c.inForce ? 1u : 0u);
}

// The case names become part of the test names, so they must be unique and made of characters that
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(
    Hardware, PriorityGroupReservationTest,
    testing::Values(ReservationCase{"Unsupported", false, true, true, false},
                    ReservationCase{"UnsupportedNotConfigurable", false, false, true, false},
                    ReservationCase{"ConfigurableSwitchOff", true, true, false, false},
                    ReservationCase{"ConfigurableSwitchOn", true, true, true, true},
                    ReservationCase{"NotConfigurableSwitchOff", true, false, false, true}),
    [](auto const& info) { return std::string(info.param.name); });

// The count covers all keys of the map, so slots that are not configured are written too.
TEST_F(PriorityGroupTest, StartUpWritesEverySlotOnce) {
   Publications written(*status);
   build();
   EXPECT_EQ(written.count(Qos::Status::Attr::tcToPriorityGroupMap), TrafficClass::slots);
}

// Follows slot 3 through 7, 2, 7 and 2 as the switch goes off, on, off and on, with one message in
// total because the clock never moves.
TEST_F(PriorityGroupTest, SwitchReEvaluatesEverySlotAndLogs) {
   hardwareIs(true, true);
   build();
   // The later checks mean something only if the configured group was in place first.
   ASSERT_EQ(slot(3), reservedGroup);
   Publications written(*status);

   config->reservedControlPgIs(true);
   run();
   EXPECT_TRUE(status->reservedControlPg());
   EXPECT_EQ(slot(3), defaultGroup);
   // The switch may affect any slot, so the whole map is written again, not just the slot that
   // clashes.
   EXPECT_EQ(written.count(Qos::Status::Attr::tcToPriorityGroupMap), TrafficClass::slots);
   ASSERT_EQ(log.records().size(), 1u);
   EXPECT_EQ(log.records()[0].name, "QOS_MAP_TC_TO_PG_CONFIG_UNSUPPORTED");
   EXPECT_EQ(log.records()[0].severity, 4u);
   EXPECT_EQ(log.records()[0].text,
             "QOS traffic class 3 is configured to map to a reserved priority group 7. Default "
             "mapping was applied instead.");

   log.clear();
   config->reservedControlPgIs(false);
   run();
   // Releasing the reservation brings back the configured group and is no reason for a message.
   EXPECT_FALSE(status->reservedControlPg());
   EXPECT_EQ(slot(3), reservedGroup);
   EXPECT_TRUE(log.records().empty());

   // Within the rate limit the message is held back; the substitution is not.
   config->reservedControlPgIs(true);
   // now_ has not moved since the first message, so the limit is still running.
   run();
   EXPECT_EQ(slot(3), defaultGroup);
   EXPECT_TRUE(log.records().empty());
}

// The reservation is in force without the switch here, as the hardware does not let it be
// configured.
TEST_F(PriorityGroupTest, SlotChangeWritesThatSlotUnderThePublishedReservation) {
   hardwareIs(true, false);
   build();
   Publications written(*status);
   // Start-up has already substituted slot 3 and logged it; that record must not count below.
   log.clear();

   config->tcToPriorityGroupMapIs(TrafficClass(3), PriorityGroup(5));
   run();
   EXPECT_EQ(slot(3), 5);
   // Key 3 alone is published, in contrast to a change of the switch, which rewrites the map.
   EXPECT_EQ(written.changes(),
             (std::vector<Publications::Change>{{Qos::Status::Attr::tcToPriorityGroupMap, 3}}));
   EXPECT_TRUE(log.records().empty());

   // The start-up message for this slot began the rate limit, so without this step the next one
   // would be held back.
   later();
   config->tcToPriorityGroupMapIs(TrafficClass(3), PriorityGroup(reservedGroup));
   run();
   EXPECT_EQ(slot(3), defaultGroup);
   EXPECT_EQ(log.records().size(), 1u);

   // Hardware values alone rewrite nothing; the next slot change uses them.
   hwStatus->reservedPriorityGroupIs(PriorityGroup(4));
   // Group 4 is now reserved and traffic class 5 is configured to it, so the slot would become 1
   // if it were evaluated now.
   hwStatus->defaultTcToPriorityGroupMapIs(TrafficClass(5), PriorityGroup(1));
   run();
   EXPECT_EQ(slot(5), 4);
   // The configured value is already 4; writing it again is enough to have the slot evaluated with
   // the current hardware values.
   config->tcToPriorityGroupMapIs(TrafficClass(5), PriorityGroup(4));
   run();
   EXPECT_EQ(slot(5), 1) << "the hardware's default for traffic class 5";
}

// The default is taken as it is, with no search for another group: slot 3 clashes on 7, gets the
// default 7 and is still reported once.
TEST_F(PriorityGroupTest, DefaultEqualToTheReservedGroupIsWrittenWithOneMessage) {
   hardwareIs(true, false);
   hwStatus->defaultTcToPriorityGroupMapIs(TrafficClass(3), PriorityGroup(reservedGroup));
   build();
   EXPECT_EQ(slot(3), reservedGroup);
   EXPECT_EQ(log.records().size(), 1u);
}

// The abilities are read when the hardware reports ready, not when they change, so the order of
// the steps below matters.
TEST_F(PriorityGroupTest, HardwareReadinessReEvaluatesOnlyWhenTrue) {
   build();
   hardwareIs(true, false);
   run();
   EXPECT_FALSE(status->reservedControlPg()) << "capability changes are not followed";

   // A write of false must not evaluate anything, although the abilities set above would already
   // put the reservation in force.
   hwStatus->hwInitializedIs(false);
   run();
   EXPECT_FALSE(status->reservedControlPg());
   EXPECT_EQ(slot(3), reservedGroup);

   // Now the abilities set earlier take effect: slot 3 moves from 7 to 2 and the message is
   // logged.
   hwStatus->hwInitializedIs(true);
   run();
   EXPECT_TRUE(status->reservedControlPg());
   EXPECT_EQ(slot(3), defaultGroup);
   EXPECT_EQ(log.records().size(), 1u);
}

struct DescriptorCase {
   char const* name;
   char const* format;
   char const* action;
};

// Looks the descriptors up by name and compares their texts in full, including the placeholders
// that the agent's arguments have to match.
TEST(QosLogDescriptorTest, BothMessagesAreRegisteredWithTheirTexts) {
   DescriptorCase const cases[] = {
       {"QOS_MAP_TC_TO_PG_CONFIG_UNSUPPORTED",
        "QOS traffic class %d is configured to map to a reserved priority group %d. Default "
        "mapping was applied instead.",
        "Reconfigure QOS maps or disable the priority group reservation to enable the mapping"},
       {"QOS_TX_QUEUE_CONFIG_UNSUPPORTED",
        "Unsupported tx-queue configuration on interface %s queue %d",
        "Use CLI to reconfigure tx-queue"},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.name);
      auto const* d = Kiv::logDescriptor(c.name);
      // Ends the test when a name is not registered, so the order check below never searches for a
      // null descriptor.
      ASSERT_NE(d, nullptr);
      EXPECT_STREQ(d->format, c.format);
      EXPECT_STREQ(d->recommendedAction, c.action);
      EXPECT_EQ(d->severity, 4u);
      EXPECT_EQ(d->one, &Kiv::logDescriptorOne);
      EXPECT_EQ(d->reserved, 0u);
   }
   auto const all = Kiv::logDescriptors();
   auto const at = [&](char const* name) {
      return std::find(all.begin(), all.end(), Kiv::logDescriptor(name)) - all.begin();
   };
   // Compares positions in the list of all descriptors, which fixes the relative order of the two
   // and not their neighbours.
   EXPECT_LT(at("QOS_MAP_TC_TO_PG_CONFIG_UNSUPPORTED"), at("QOS_TX_QUEUE_CONFIG_UNSUPPORTED"));
}

}  // namespace
}  // namespace ConfigSmTest
