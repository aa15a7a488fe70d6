// The global settings and the per-index global maps of the command-line
// input: what the command line says reaches the resolved configuration at
// start-up and on every change, and from there the status.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/Kiv/ReflectionJson.h"
#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/GlobalSync/CliSyncTestSupport.h"

namespace CliSyncTest {
namespace {

using nlohmann::json;

// One setting: the input attribute, a value other than its default, the
// output attributes a change of it writes, and whether the status attribute
// of the same name shows the value too.
struct Setting {
   std::string attr;
   json value;
   // Compared as a set with everything the configuration publishes during one change, so a row
   // must also name any partner attribute that is written along with its own.
   std::vector<std::string> written;
   // False only skips the status checks for the row; nothing asserts that the status lacks the
   // value.
   bool inStatus;
};

// Each value has to differ from the input's default, or the step back to the default would prove
// nothing. Both tosPreserve rows list the same two attributes because a change of either one
// writes the pair. The fractional values, such as 2.5 and 0.25, are exact in binary, so they can
// be compared with plain equality after the trip through JSON.
std::vector<Setting> const settings{
    {"pfcGlobalEnabled", true, {"pfcGlobalEnabled"}, false},
    {"pfcTaggedUseTrust", true, {"pfcTaggedUseTrust"}, true},
    {"rxPfcPrioritiesHonored", 0x5a, {"rxPfcPrioritiesHonored"}, true},
    {"hwConfigVerificationEnabled", true, {"hwConfigVerificationEnabled"}, false},
    {"cosRewriteEnabled", 2, {"cosRewriteEnabled"}, false},
    {"dscpRewriteEnabled", true, {"dscpRewriteEnabled"}, true},
    {"expRewriteEnabled", true, {"expRewriteEnabled"}, true},
    {"dscpRewritePerBridgedInterfaceEnabled",
     true,
     {"dscpRewritePerBridgedInterfaceEnabled"},
     true},
    {"tosPreserveIpv4OverGueEnabled",
     true,
     {"tosPreserveIpv4OverGueEnabled", "tosPreserveIpv6OverGueEnabled"},
     true},
    {"tosPreserveIpv6OverGueEnabled",
     true,
     {"tosPreserveIpv4OverGueEnabled", "tosPreserveIpv6OverGueEnabled"},
     true},
    // The status takes the adaptive shape-rate switch at its own start-up.
    {"txQueueShapeRateAdaptive", true, {"txQueueShapeRateAdaptive"}, false},
    {"globalEcnConfig",
     {{"minThreshold", 10}, {"maxThreshold", 20}, {"unit", 1}, {"maxDropRate", 50}, {"weight", 3}},
     {"globalEcnConfig"},
     false},
    {"ecnDelayThreshold", {{"unit", 1}, {"threshold", 500}}, {"ecnDelayThreshold"}, true},
    {"ecnAllowNonEct", true, {"ecnAllowNonEct"}, true},
    {"wredAllowEct", true, {"wredAllowEct"}, true},
    {"ecnAllowNonEctWithDropPrecedence", true, {"ecnAllowNonEctWithDropPrecedence"}, true},
    {"reservedControlPg", true, {"reservedControlPg"}, false},
    {"watchdogTimeout", 2.5, {"watchdogTimeout"}, true},
    {"watchdogRecoveryCfg",
     {{"recoveryTime", 4.0}, {"forced", true}},
     {"watchdogRecoveryCfg"},
     true},
    {"watchdogAction", 2, {"watchdogAction"}, true},
    {"watchdogNonDisruptiveAction", 3, {"watchdogNonDisruptiveAction"}, true},
    {"watchdogPollingInterval", 0.25, {"watchdogPollingInterval"}, false},
    {"watchdogNonDisruptivePriorities", 6, {"watchdogNonDisruptivePriorities"}, true},
    {"forcedNonDisruptiveBehaviour", true, {"forcedNonDisruptiveBehaviour"}, true},
    {"overrideAction", true, {"overrideAction"}, true},
};

// Reads and writes attributes by name through their JSON form, so that one loop over a table can
// cover settings of different types without a typed accessor for each.
class CliSyncSettingsTest : public Fixture {
protected:
   // Each name must be an attribute of Qos::Config, since the result of the lookup is dereferenced
   // as it is.
   static std::set<Pelko::FieldId> idsOf(std::vector<std::string> const& names) {
      std::set<Pelko::FieldId> ids;
      for (auto const& n : names) ids.insert(Qos::Config::typeInfoStatic().attr(n)->id);
      return ids;
   }
   // Attributes not named in the value keep what they hold. The loop is run before returning, so
   // callers can check the outputs at once.
   void input(json const& value) {
      Kiv::entityFromJson(*cliConfig, value);
      run();
   }
   // An attribute missing from the dump reads as null. Index maps print only the slots that are
   // set, so a map with every slot unset compares equal to an empty object.
   json configured(std::string const& attr) const { return dump(*config).value(attr, json()); }
   json reported(std::string const& attr) const { return dump(*status).value(attr, json()); }
};

// Each row goes through three steps: the value present before start-up, a change back to the
// default, and a change to the value again. The input entity is kept from row to row, so later
// rows start with the earlier settings still in place, which also shows that they do not disturb
// each other.
TEST_F(CliSyncSettingsTest, EachSettingReachesTheConfigurationAtStartUpAndOnEveryChange) {
   // Taken from an untouched input entity, so the table need not repeat the defaults.
   json const defaults = dump(*Qos::Input::Config::ConfigIs("defaults"));
   for (auto const& s : settings) {
      SCOPED_TRACE(s.attr);
      // Both machines go before the entities are replaced. A sync left alive would still follow
      // cliConfig and react to the input() call that comes before start().
      sm.reset();
      sync.reset();
      // With new outputs, the value found after start() can only have come from this start-up.
      config = Qos::Config::ConfigIs("config");
      status = Qos::Status::StatusIs("status");
      input({{s.attr, s.value}});
      start();
      EXPECT_EQ(configured(s.attr), s.value);
      if (s.inStatus) {
         EXPECT_EQ(reported(s.attr), s.value);
      }

      // Back to the default: written, and only the attributes of its row.
      Written written(*config);
      input({{s.attr, defaults.value(s.attr, json())}});
      EXPECT_EQ(configured(s.attr), defaults.value(s.attr, json()));
      if (s.inStatus) {
         EXPECT_EQ(reported(s.attr), defaults.value(s.attr, json()));
      }
      // Set equality ignores order and repeats but fails on any extra attribute. For
      // tosPreserveIpv4OverGueEnabled both ids are expected, although only the IPv4 value changed.
      EXPECT_EQ(written.ids(), idsOf(s.written));
      input({{s.attr, s.value}});
      EXPECT_EQ(configured(s.attr), s.value);
   }
}

// The start-up write happens before Written subscribes, so the count of 2 is one write per
// assignment, even though the value was false all along. There is no run() because the handler
// acts within the setter call.
TEST_F(CliSyncSettingsTest, AnUnchangedValueIsWrittenAgain) {
   start();
   Written written(*config);
   cliConfig->pfcGlobalEnabledIs(false);
   cliConfig->pfcGlobalEnabledIs(false);
   EXPECT_EQ(written.count(Qos::Config::Attr::pfcGlobalEnabled), 2u);
}

TEST_F(CliSyncSettingsTest, MonitoredPrioritiesTheInputLacksAreResetNeverRemoved) {
   cliConfig->hwMonitoredPriIs(1, true);
   cliConfig->hwMonitoredPriIs(3, false);
   // Left over in the output and unknown to the input: it must come out as false, not disappear.
   config->hwMonitoredPriIs(5, true);
   start();
   // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
   EXPECT_EQ(configured("hwMonitoredPri"), (json{{"1", true}, {"3", false}, {"5", false}}));
   EXPECT_EQ(reported("hwMonitoredPri"), configured("hwMonitoredPri"));

   // Priority 1 leaves the input but stays in the output as false, while 3 and 5 keep the false
   // they already had.
   cliConfig->hwMonitoredPriDel(1);
   cliConfig->hwMonitoredPriIs(7, true);
   run();
   EXPECT_EQ(configured("hwMonitoredPri"),
             (json{{"1", false}, {"3", false}, {"5", false}, {"7", true}}));
   EXPECT_EQ(reported("hwMonitoredPri"), configured("hwMonitoredPri"));
}

// Whatever time the configuration holds, from an earlier run or a clock
// that stepped back, each request is issued at the clock's reading, and
// a second request at the same reading is published again.
TEST_F(CliSyncSettingsTest, ClearRequestsAreIssuedOnChangeAtTheClocksReading) {
   auto& loop = Kiv::EventLoop::instance();
   // Moves the clock well away from the 1.0 and 50.0 used below, so neither can pass for a clock
   // reading.
   loop.advance(1000.0);
   config->clearWatchdogCountersIs(1.0);
   cliConfig->clearWatchdogCountersIs(50.0);
   start();
   EXPECT_EQ(config->clearWatchdogCounters(), 1.0) << "start-up issues no request";

   // Pointers to the accessors let one loop drive all three requests: request sets the input, held
   // plants a time directly in the output, and issued reads the output back.
   struct Clear {
      char const* name;
      void (Qos::Input::Config::*request)(Pelko::Duration const&);
      void (Qos::Config::*held)(Pelko::Duration const&);
      Pelko::Duration const& (Qos::Config::*issued)() const;
      Pelko::FieldId attr;
   };
   using C = Qos::Config;
   using I = Qos::Input::Config;
   std::vector<Clear> const clears{
       {"clearWatchdogDropCounters", &I::clearWatchdogDropCountersIs,
        &C::clearWatchdogDropCountersIs, &C::clearWatchdogDropCounters,
        C::Attr::clearWatchdogDropCounters},
       {"clearWatchdogCounters", &I::clearWatchdogCountersIs, &C::clearWatchdogCountersIs,
        &C::clearWatchdogCounters, C::Attr::clearWatchdogCounters},
       {"clearHistoryCounters", &I::clearHistoryCountersIs, &C::clearHistoryCountersIs,
        &C::clearHistoryCounters, C::Attr::clearHistoryCounters}};
   for (auto const& c : clears) {
      // At a reading of 1001, for example, the output first holds 996, 1001 or 1006. The equal
      // case would fail if unchanged times were dropped, and the later one if the newer of the two
      // times were kept.
      for (Pelko::Duration const offset : {-5.0, 0.0, 5.0}) {
         SCOPED_TRACE(std::string(c.name) + " held at the clock " + std::to_string(offset));
         loop.advance(1.0);
         ((*config).*c.held)(loop.now() + offset);
         // Subscribed after the held time is planted, so that write is not counted.
         Written written(*config);
         ((*cliConfig).*c.request)(7.0);
         run();
         EXPECT_EQ(((*config).*c.issued)(), loop.now()) << "not the input's value";
         ((*cliConfig).*c.request)(7.0);
         run();
         EXPECT_EQ(((*config).*c.issued)(), loop.now()) << "a second request at the same reading";
         // Both requests leave the same time behind, so only the number of publications shows that
         // the second was issued.
         EXPECT_EQ(written.count(c.attr), 2u) << "each request is published";
      }
   }
}

// One per-index map: the input attribute (the output's is of the same
// name), a slot, a value other than the slot's default, and whether the
// status mirrors the map as it stands.
struct IndexMap {
   std::string attr;
   std::string slot;
   int value;
   // The highest slot of the table, one past the real values where it stands for unset: 64 for a
   // DSCP, whose values end at 63. A copy that stopped one slot short would leave stale content
   // here.
   std::string lastSlot;
   bool inStatus;
};

std::vector<IndexMap> const indexMaps{
    {"globalCosToDpMap", "3", 1, "8", true},  {"dscpToTcMap", "46", 5, "64", true},
    {"dscpToDpMap", "10", 2, "64", true},     {"expToTcMap", "5", 4, "8", true},
    {"tcToCosMap", "2", 6, "16", true},       {"tcToDscpMap", "3", 40, "16", true},
    {"tcToExpMap", "4", 3, "16", true},       {"tcToTxQueueMap", "5", 7, "16", true},
    {"tcToMcTxQueueMap", "6", 2, "16", true}, {"tcToPriorityGroupMap", "7", 1, "16", false},
    {"deiToDpMap", "1", 2, "2", true},
};

TEST_F(CliSyncSettingsTest, EachIndexMapIsCopiedSlotBySlotUnsetValuesIncluded) {
   for (auto const& m : indexMaps) {
      SCOPED_TRACE(m.attr);
      sm.reset();
      sync.reset();
      config = Qos::Config::ConfigIs("config");
      status = Qos::Status::StatusIs("status");
      // Whatever the output held is overwritten at start-up, the last slot
      // included; slots the input leaves unset are written unset.
      Kiv::entityFromJson(*config, {{m.attr, {{m.lastSlot, 1}, {m.slot, 1}}}});
      // Unlike in the settings test, the input is new for each map, so nothing from earlier rows
      // is copied along.
      cliConfig = Qos::Input::Config::ConfigIs("cli");
      input({{m.attr, {{m.slot, m.value}}}});
      start();
      // For dscpToTcMap the output starts with 46 and 64 both at 1 and must end with 46 at 5
      // alone. The whole map is compared, so a surviving slot 64 would fail.
      EXPECT_EQ(configured(m.attr), (json{{m.slot, m.value}}));
      if (m.inStatus) {
         EXPECT_EQ(reported(m.attr), configured(m.attr));
      }

      // A change writes its slot and nothing else.
      Written written(*config);
      // Null puts the slot back to unset.
      input({{m.attr, {{m.slot, nullptr}}}});
      EXPECT_EQ(configured(m.attr), json::object());
      if (m.inStatus) {
         EXPECT_EQ(reported(m.attr), json::object());
      }
      auto const id = Qos::Config::typeInfoStatic().attr(m.attr)->id;
      // The list is checked instead of the set of ids, because recopying the whole map would
      // publish the same id once per slot and a set would hide that. The assertion also guards the
      // indexing below.
      ASSERT_EQ(written.changes().size(), 1u);
      EXPECT_EQ(written.changes()[0], id);
   }
}

TEST_F(CliSyncSettingsTest, DeiValuesOutsideTheDropPrecedencesAreWrittenUnset) {
   // A drop precedence of 3 can be held by the input but is not passed on, while 2 is the highest
   // value seen here to be copied.
   cliConfig->deiToDpMapIs(Qos::Dei(0), Qos::DropPrecedence(3));
   cliConfig->deiToDpMapIs(Qos::Dei(1), Qos::DropPrecedence(2));
   start();
   EXPECT_EQ(config->deiToDpMap(Qos::Dei(0)), Qos::DropPrecedence());
   EXPECT_EQ(config->deiToDpMap(Qos::Dei(1)), Qos::DropPrecedence(2));
   // The handler for a single change applies the same bound as start-up, replacing the 2 copied
   // earlier with unset.
   cliConfig->deiToDpMapIs(Qos::Dei(1), Qos::DropPrecedence(3));
   EXPECT_EQ(config->deiToDpMap(Qos::Dei(1)), Qos::DropPrecedence());
}

TEST_F(CliSyncSettingsTest, TraceLinesNameTheHandlerAndShowWhatTheyCopy) {
   // Must exist before the sync is made, since the lines checked are traced while the factory
   // runs.
   Trace::CaptureSink capture("QosSm/0-9");
   cliConfig->tosPreserveIpv4OverGueEnabledIs(true);
   cliConfig->tcToDscpMapIs(Qos::TrafficClass(3), Qos::Dscp(40));
   // Only the sync is made, without the configuration state machine, because the start-up copy
   // alone produces these lines.
   sync = makeSync();
   auto const texts = capture.texts("QosSm");
   // Lines are matched whole, so spacing and punctuation in the expected texts matter, such as the
   // two spaces before the 3 below.
   auto const has = [&](std::string const& line) {
      return std::find(texts.begin(), texts.end(), line) != texts.end();
   };
   EXPECT_EQ(texts.front(), "CliInputToQosConfigSyncSm::handleInitialized");
   EXPECT_TRUE(
       has("CliInputToQosConfigSyncSm::handleTosPreserveIpOverGueEnabled IPv4-over-UDP "
           "TOS Preserved : true IPv6-over-UDP TOS Preserved : false"));
   EXPECT_TRUE(has("CliInputToQosConfigSyncSm::handleTcToDscpMap :  3, 40"));
   // The input never set this map, so the line shows that unset slots are traced too, up to the
   // last one, with 16 printed for the unset traffic class.
   EXPECT_TRUE(has("CliInputToQosConfigSyncSm::handleDscpToTcMap : 64, 16"));
   EXPECT_TRUE(has("CliInputToQosConfigSyncSm::handleExpRewriteEnabled ExpRewriteEnabled : false"));
   EXPECT_TRUE(has("void Qos::Agent::CliInputToQosConfigSyncSm::handleReservedControlPg()"));
   // Clear requests are not issued at start-up, so their handler must leave no line.
   EXPECT_FALSE(has("CliInputToQosConfigSyncSm::handleClearWatchdogCounters"));
}

}  // namespace
}  // namespace CliSyncTest
