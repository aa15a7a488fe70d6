// The DCB configuration's entities: their pinned ids, defaults and JSON
// form, and lossless priorities that are classes of service.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/Pfc/PfcEntities.h"
#include "platform/Kiv/Reflection.h"
#include "platform/Kiv/ReflectionJson.h"

namespace {

using nlohmann::json;

TEST(PfcEntities, PinnedIdsAndPortDefaults) {
   // The ids are compared with literal numbers, so inserting or reordering attributes in a way
   // that shifts an id fails here.
   EXPECT_EQ(Pfc::PortConfig::Attr::enabled, 258);
   EXPECT_EQ(Pfc::PortConfig::Attr::priorities, 259);
   EXPECT_EQ(Pfc::PortConfig::Attr::watchdogEnabled, 260);
   EXPECT_EQ(Pfc::PortConfig::Attr::watchdogPortAction, 262);
   EXPECT_EQ(Pfc::PortConfig::Attr::portTimerConfig, 263);
   EXPECT_EQ(Pfc::Config::Attr::portConfig, 258);
   EXPECT_EQ(Pfc::Config::Attr::watchdogOperPollingInterval, 266);

   auto const cfg = Pfc::Config::ConfigIs("dcb");
   auto const port = cfg->portConfigIs("Ethernet1");
   EXPECT_EQ(port->name(), "Ethernet1");
   // A new port starts with PFC off but its watchdog on, and with no watchdog action.
   EXPECT_FALSE(port->enabled());
   EXPECT_TRUE(port->watchdogEnabled());
   EXPECT_EQ(port->watchdogPortAction(), Pfc::WatchdogAction::none);
   EXPECT_TRUE(port->portTimerConfig().isEq(Pfc::PortTimerConfig{}));
}

// The host reads and writes it as JSON by its registered name; a lossless
// priority is a class of service, 0 to 8, and nothing beyond.
TEST(PfcEntities, JsonRoundTripAndLosslessPrioritiesOfTheCosRange) {
   auto const in = json::parse(R"({
      "portConfig": {"Ethernet1": {"enabled": true, "priorities": 24, "watchdogPortAction": 2,
                                   "portTimerConfig": {"timeout": 1.5, "pollingInterval": 1}}},
      "watchdogRecoveryCfg": {"recoveryTime": 0.8, "forced": true},
      "watchdogAction": 1,
      "hwMonitoredPri": {"3": true},
      "losslessPriorities": [3, 8],
      "watchdogVersion": 7
   })");
   // The entity is made from its registered name and comes back as a general entity, so the typed
   // checks need the cast below. The assertions stop the test before a null pointer is used.
   auto const cfg = Kiv::TypeRegistry::instance().create("Pfc::Config", "dcb");
   ASSERT_NE(cfg, nullptr);
   Kiv::entityFromJson(*cfg, in);
   auto const pfc = Pelko::dynamicCast<Pfc::Config>(cfg);
   ASSERT_NE(pfc, nullptr);
   auto const port = pfc->portConfig(Pelko::String("Ethernet1"));
   ASSERT_NE(port, nullptr);
   EXPECT_EQ(port->priorities(), 24);
   EXPECT_EQ(port->portTimerConfig().timeout, 1.5);
   EXPECT_TRUE(pfc->watchdogRecoveryCfg().isEq({0.8, true}));
   // 8 is the invalid value of Cos, yet it is accepted as a member of the collection.
   EXPECT_TRUE(pfc->losslessPriorities(Qos::Cos(8)));

   auto const again = Kiv::TypeRegistry::instance().create("Pfc::Config", "dcb");
   // entityToJson puts the attributes under "value", whereas entityFromJson expects the attributes
   // themselves, hence the at() in between.
   Kiv::entityFromJson(*again, Kiv::entityToJson(*cfg).at("value"));
   // Comparing the whole JSON also covers attributes not checked one by one above, such as
   // hwMonitoredPri.
   EXPECT_EQ(Kiv::entityToJson(*again), Kiv::entityToJson(*cfg));

   // 9 is the first number past the range and 255 the largest one in a byte. Each gets a new
   // entity, so nothing read in one round can affect the next.
   for (int const beyond : {9, 255}) {
      auto const bad = Pfc::Config::ConfigIs("dcb");
      EXPECT_THAT(
          [&] {
             // The outer braces become an object because the pair starts with a string, and {3,
             // beyond} becomes an array. As 3 is accepted, the error names element 1, counted from
             // zero.
             Kiv::entityFromJson(*bad, json{{"losslessPriorities", {3, beyond}}});
          },
          testing::ThrowsMessage<Kiv::JsonError>(
              "losslessPriorities/1: Qos::Cos::value < Qos::Cos::min or > "
              "Qos::Cos::invalid not allowed"))
          << beyond;
   }
}

}  // namespace
