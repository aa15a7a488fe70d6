// The non-QoS type libraries: attribute ids the agent relies on, the value
// types' JSON and key text, and the helpers the libraries supply.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Acl/AclEntities.h"
#include "platform/Bridging/BridgingEntities.h"
#include "platform/HwEpoch/HwEpochEntities.h"
#include "platform/Interface/InterfaceEntities.h"
#include "platform/Kiv/KeyText.h"
#include "platform/Kiv/Reflection.h"
#include "platform/Kiv/ReflectionJson.h"
#include "platform/Lag/LagEntities.h"
#include "platform/OruTimeSync/TimestampFeatureConfigSmBase.h"
#include "platform/Pfc/Types.h"
#include "platform/Plexa/IntfIdJson.h"
#include "platform/PtpTimeSync/PtpTimeSyncEntities.h"
#include "platform/QosLib/QosLibEntities.h"
#include "platform/Stage/StageEntities.h"
#include "platform/TypeLib/EnumJson.h"
#include "platform/TypeLib/RecordJson.h"
#include "platform/Vantor/VantorEntities.h"

namespace {

using nlohmann::json;

// Holds the platform's type libraries to what their users depend on: fixed attribute ids, rates
// and averages, the JSON and key text of enumerations and records, and creation by type name. Many
// tests are a table and a loop, with the row named in the failure message so that one wrong row
// doesn't hide the next. Value types are tested by themselves first and then inside an entity that
// makes the trip through JSON. The last test drives a small subclass, Requester, to see when a
// state machine asks for its decision and writes it to its config.
TEST(PlatformTypes, PinnedAttributeIds) {
   struct Row {
      char const* what;
      Pelko::FieldId actual;
      Pelko::FieldId expected;
   };
   // The numbers are written out, so a change that shifts an attribute's id fails here. Three
   // different directories give intfStatus the same id, 386.
   Row const rows[] = {
       {"Interface::EthIntfStatus::speed", Interface::EthIntfStatus::Attr::speed, 393},
       {"Interface::EthLagIntfStatus::member", Interface::EthLagIntfStatus::Attr::member, 514},
       {"Interface::AllEthPhyIntfStatusDir::intfStatus",
        Interface::AllEthPhyIntfStatusDir::Attr::intfStatus, 386},
       {"Interface::EthLagIntfStatusDir::intfStatus",
        Interface::EthLagIntfStatusDir::Attr::intfStatus, 386},
       {"Interface::SubIntfStatusDir::intfStatus", Interface::SubIntfStatusDir::Attr::intfStatus,
        386},
       {"Interface::GlobalIntfConfig::loadInterval",
        Interface::GlobalIntfConfig::Attr::loadInterval, 259},
       {"Lag::Input::Config::phyIntf", Lag::Input::Config::Attr::phyIntf, 258},
       {"Lag::EthPhyIntfLagConfig::lag", Lag::EthPhyIntfLagConfig::Attr::lag, 260},
       {"Bridging::Config::switchIntfConfig", Bridging::Config::Attr::switchIntfConfig, 260},
       {"Bridging::SwitchIntfConfig::switchportMode",
        Bridging::SwitchIntfConfig::Attr::switchportMode, 259},
       {"Acl::AclTypeConfig::acl", Acl::AclTypeConfig::Attr::acl, 259},
       {"Acl::AclConfig::currCfg", Acl::AclConfig::Attr::currCfg, 267},
   };
   for (auto const& r : rows) EXPECT_EQ(r.actual, r.expected) << r.what;
   // The status directories inherit the directory's entry attribute.
   EXPECT_EQ(Kiv::Dir::Attr::entry, 266);
}

TEST(PlatformTypes, EthSpeedKbpsPerSpeed) {
   using S = Interface::EthSpeed;
   struct Row {
      S speed;
      Pelko::U32 kbps;
   };
   Row const rows[] = {
       {S::speedUnknown, 0},           {S::speed10Mbps, 10'000},
       {S::speed100Mbps, 100'000},     {S::speed1Gbps, 1'000'000},
       {S::speed2p5Gbps, 2'500'000},   {S::speed5Gbps, 5'000'000},
       {S::speed10Gbps, 10'000'000},   {S::speed25Gbps, 25'000'000},
       {S::speed40Gbps, 40'000'000},   {S::speed50Gbps, 50'000'000},
       {S::speed100Gbps, 100'000'000}, {S::speed200Gbps, 200'000'000},
       {S::speed400Gbps, 400'000'000}, {S::speed800Gbps, 800'000'000},
   };
   // Ties the table to the enumeration: a new speed fails here until it gets a row.
   ASSERT_EQ(std::size(rows), TypeLib::enumCount<S>()) << "every speed has a row";
   for (auto const& r : rows)
      EXPECT_EQ(Interface::EthSpeedApi::speedKbps(r.speed), r.kbps) << fmt::format("{}", r.speed);
   // A number that is no speed gives 0, the same as speedUnknown, and raises no error.
   EXPECT_EQ(Interface::EthSpeedApi::speedKbps(static_cast<S>(200)), 0u);
}

TEST(PlatformTypes, MovingAverageDecaysWithTheLoadInterval) {
   // One load interval of elapsed time keeps 1/e of the old average.
   EXPECT_DOUBLE_EQ(Interface::movingAvgCoeff(300, 300), std::exp(-1.0));
   // With no time elapsed, or a negative time, the old average is kept whole.
   EXPECT_DOUBLE_EQ(Interface::movingAvgCoeff(0, 300), 1.0);
   EXPECT_DOUBLE_EQ(Interface::movingAvgCoeff(-1, 300), 1.0);
   // With a load interval of 0 nothing of the old average is kept, and the division by that
   // interval is avoided.
   EXPECT_DOUBLE_EQ(Interface::movingAvgCoeff(5, 0), 0.0);
   EXPECT_GT(Interface::movingAvgCoeff(5, 300), Interface::movingAvgCoeff(10, 300));

   // 8000 bits over 2 s is 4000 bps; the coefficient weighs the old rate.
   EXPECT_DOUBLE_EQ(Interface::calculateNewAverage(1000, 8000, 2, 0.0), 4000);
   EXPECT_DOUBLE_EQ(Interface::calculateNewAverage(1000, 8000, 2, 1.0), 1000);
   // A quarter of 1000 plus three quarters of 4000 makes 3250.
   EXPECT_DOUBLE_EQ(Interface::calculateNewAverage(1000, 8000, 2, 0.25), 0.25 * 1000 + 0.75 * 4000);
   // No elapsed time leaves the rate as it was instead of dividing by zero.
   EXPECT_DOUBLE_EQ(Interface::calculateNewAverage(1000, 8000, 0, 0.5), 1000);

   // Constant traffic converges on its rate from any start.
   double rate = 0;
   // Each step stands for 5 seconds at a million bytes per second, which is 8,000,000 bits per
   // second. A step keeps exp(-5/30), about 0.85, of the remaining error, so after 200 steps far
   // less than 1 is left.
   for (int i = 0; i < 200; ++i)
      rate = Interface::calculateNewAverage(rate, 5 * 1'000'000 * 8, 5,
                                            Interface::movingAvgCoeff(5, 30));
   EXPECT_NEAR(rate, 8'000'000, 1);
}

// Enumerations are JSON numbers, keys by their number, traces by name.
TEST(PlatformTypes, EnumerationsJsonKeyTextAndRange) {
   EXPECT_EQ(json(Pfc::WatchdogAction::errDisable), json(4));
   EXPECT_EQ(json(3).get<Bridging::SwitchportMode>(), Bridging::SwitchportMode::mirrorSource);
   // The key text is the enumerator's number, while formatting below gives its name.
   EXPECT_EQ(Kiv::keyToText(Interface::EthSpeed::speed100Gbps), "10");
   EXPECT_EQ(Kiv::keyFromText<Acl::AclType>("2"), Acl::AclType::mac);
   EXPECT_EQ(fmt::format("{}", Acl::Ecn::ce), "ce");

   EXPECT_THROW(json(7).get<Bridging::SwitchportMode>(), Pelko::RangeException);
   EXPECT_THROW(json(-1).get<Acl::Ecn>(), Pelko::RangeException);
   // A name is not accepted in place of the number, and the fault is the JSON library's own type
   // error, not a range error.
   EXPECT_THROW(json("drop").get<Pfc::WatchdogAction>(), json::type_error);
   // A number with no enumerator is a range fault; text that is no number, as in the next line, is
   // a fault of form.
   EXPECT_THROW(Kiv::keyFromText<Acl::AclType>("3"), Pelko::RangeException);
   EXPECT_THROW(Kiv::keyFromText<Acl::AclType>("ip"), Kiv::KeyTextError);
   try {
      json(14).get<Interface::EthSpeed>();
      FAIL();
   } catch (Pelko::RangeException const& e) {
      // The message must carry the qualified name of the type, so a reader of the log can tell
      // which enumeration was meant.
      EXPECT_STREQ(e.what(), Pelko::rangeText("Interface::EthSpeed").c_str());
   }
}

TEST(PlatformTypes, RecordsCompareEveryField) {
   using T = Pfc::PortTimerConfig;
   // Each function moves one field away from its default. Applied to a fresh record, it must by
   // itself make the records unequal.
   std::vector<void (*)(T&)> const changes = {
       [](T& t) { t.usePortTimerValues = true; }, [](T& t) { t.timeout = 1.5; },
       [](T& t) { t.recoveryTime = 2; },          [](T& t) { t.forcedRecovery = true; },
       [](T& t) { t.pollingInterval = 0.5; },     [](T& t) { t.operPollingInterval = 0.1; },
   };
   // Fails when a field is added without a change for it here, so the comparison of a new field
   // can't go untested.
   ASSERT_EQ(changes.size(), std::tuple_size_v<decltype(T::fields())>);
   for (std::size_t i = 0; i < changes.size(); ++i) {
      T t;
      changes[i](t);
      EXPECT_FALSE(t.isEq(T{})) << "field " << i;
      EXPECT_TRUE(t.isEq(t)) << "field " << i;
   }
   Pfc::WatchdogRecoveryConfig r;
   EXPECT_FALSE(r.isEq({0, true}));
   EXPECT_FALSE(r.isEq({0.5, false}));
   EXPECT_TRUE(r.isEq({}));

   Interface::CpuCounter::CpuQueueStat s;
   EXPECT_FALSE(s.available(s.outBytes));
   EXPECT_FALSE(s.available(s.dropBytes));
   // Packet counts start at a plain 0, unlike the byte counts above, which start as not available.
   EXPECT_EQ(s.outPackets, 0u);
   auto t = s;
   // The difference lies inside the nested record, so the comparison has to go down into it.
   t.queue.queueId = 3;
   EXPECT_FALSE(s.isEq(t));
}

TEST(PlatformTypes, RecordsJsonByFieldName) {
   Pfc::PortTimerConfig t;
   t.timeout = 1.5;
   t.forcedRecovery = true;
   json j = t;
   EXPECT_EQ(j.at("timeout"), 1.5);
   // All six fields are written, including those still at their defaults.
   EXPECT_EQ(j.size(), 6u);
   EXPECT_TRUE(j.get<Pfc::PortTimerConfig>().isEq(t));

   // Fields left out keep their defaults; nested records are objects.
   auto li = json::parse(R"({"useDefault": false})").get<Interface::LoadIntervalConfig>();
   EXPECT_FALSE(li.useDefault);
   EXPECT_EQ(li.interval, 300.0);
   auto stat = json::parse(R"({"queue": {"queueId": 7}, "dropPackets": 9})")
                   .get<Interface::CpuCounter::CpuQueueStat>();
   EXPECT_EQ(stat.queue.queueId, 7u);
   EXPECT_EQ(stat.dropPackets, 9u);
   // A counter missing from the JSON must not turn into 0, which would read as a real measurement.
   EXPECT_EQ(stat.outBytes, Interface::CpuCounter::CpuQueueStat::notAvailable);
   EXPECT_EQ(json(stat).get<Interface::CpuCounter::CpuQueueStat>(), stat);

   // Faults name the field, in the words of the entities' own reading.
   struct Bad {
      char const* text;
      std::function<void(json const&)> read;
      char const* where;
      char const* reason;
   };
   auto const timers = [](json const& j) { j.get<Pfc::PortTimerConfig>(); };
   auto const version = [](json const& j) { j.get<Acl::AclVersion>(); };
   // Field names are matched by case, so timeOut is unknown although timeout exists. Integers must
   // fit the field's own width: 65536 is one too many for revision, and -1 is refused, not wrapped
   // around. A fraction is refused, not cut.
   Bad const bad[] = {
       {R"({"timeOut": 1})", timers, "timeOut", "unknown field"},
       {R"({"timeout": -1})", timers, "timeout",
        "expected a number of seconds from 0 on, or \"inf\", got -1"},
       {R"({"forcedRecovery": 1})", timers, "forcedRecovery", "expected true or false, got 1"},
       {R"({"revision": 65536})", version, "revision",
        "expected an integer from 0 to 65535, got 65536"},
       {R"({"revision": -1})", version, "revision", "expected an integer from 0 to 65535, got -1"},
       {R"({"epoch": 1.5})", version, "epoch", "expected an integer from 0 to 4294967295, got 1.5"},
       {R"([1, 2])", version, "", "expected an object, got [1,2]"},
   };
   for (auto const& b : bad) {
      try {
         b.read(json::parse(b.text));
         // Doesn't end the test, so the remaining rows are still tried.
         ADD_FAILURE() << b.text << " was read";
      } catch (Kiv::JsonError const& e) {
         EXPECT_EQ(e.where(), b.where) << b.text;
         EXPECT_EQ(e.reason(), b.reason) << b.text;
      }
   }
   // JSON has no number for infinity, so it travels as a string.
   auto const never =
       json::parse(R"({"timeout": "inf", "recoveryTime": 2})").get<Pfc::PortTimerConfig>();
   EXPECT_TRUE(std::isinf(never.timeout)) << "\"inf\" is the platform's never";
   EXPECT_EQ(json(never)["timeout"], "inf") << "and is written so";
   EXPECT_EQ(json(never).get<Pfc::PortTimerConfig>(), never);
   // Inside a record, a number out of an enumeration's range arrives as a JsonError, whereas
   // reading the enumeration directly throws a RangeException.
   EXPECT_THROW(json::parse(R"({"type": 9})").get<QosLib::QosMap>(), Kiv::JsonError);
}

TEST(PlatformTypes, QosMapIsAKey) {
   using QosLib::QosMap;
   using QosLib::QosMapType;
   QosMap const def;
   EXPECT_EQ(def.name, "default-map");
   EXPECT_EQ(def.type, QosMapType::none);

   // a and b share their name, so just the kind can order them; b and c share their kind, so it is
   // down to the name.
   QosMap a("m1", QosMapType::dscpToTc), b("m1", QosMapType::cosToTc), c("m2", QosMapType::cosToTc);
   EXPECT_TRUE(b < a) << "by kind first";
   EXPECT_TRUE(b < c) << "then by name";
   EXPECT_FALSE(a.isEq(b));
   EXPECT_EQ(a.hash(), QosMap(a).hash());
   EXPECT_NE(a.hash(), b.hash());
   // The argument is a seed that has to affect the result.
   EXPECT_NE(a.hash(1), a.hash(0));
   std::unordered_set<QosMap> hashed{a, b, c, a};
   // The second a equals the first, so four insertions leave three elements.
   EXPECT_EQ(hashed.size(), 3u);

   // The text is the kind's number, a colon and the name. A name with colons of its own comes back
   // whole only if the text is split at the first one.
   for (auto const& m : {def, a, QosMap("odd:name/with:colons", QosMapType::expToTc), QosMap()}) {
      auto text = Kiv::keyToText(m);
      EXPECT_EQ(Kiv::keyFromText<QosMap>(text), m) << text;
   }
   EXPECT_EQ(Kiv::keyToText(a), "5:m1");
   // Three different faults: no colon at all, no number before the colon, and a number that is no
   // kind of map.
   EXPECT_THROW(Kiv::keyFromText<QosMap>("m1"), Kiv::KeyTextError);
   EXPECT_THROW(Kiv::keyFromText<QosMap>("x:m1"), Kiv::KeyTextError);
   EXPECT_THROW(Kiv::keyFromText<QosMap>("9:m1"), Pelko::RangeException);
}

// Every type the agent mounts or creates locally can be made by its name.
TEST(PlatformTypes, MountedTypesAreRegistered) {
   char const* const types[] = {
       "HwEpoch::Status",
       "Lag::Input::Config",
       "Acl::Input::Config",
       "Acl::Config",
       "Bridging::Config",
       "Stage::AgentConfig",
       "Stage::AgentStatus",
       "Stage::Status",
       "Stage::ProgressDir",
       "Vantor::Status",
       "Interface::GlobalIntfConfig",
       "Interface::SubIntfStatusDir",
       "Interface::EthLagIntfStatusDir",
       "Interface::AllEthPhyIntfStatusDir",
       "PtpTimeSync::TimestampFeatureConfig",
       "QosLib::QosMapAssociationConfig",
   };
   for (auto const* name : types) {
      auto e = Kiv::TypeRegistry::instance().create(name, "x");
      // Ends the test on a null result, because the next line reads through it.
      ASSERT_NE(e, nullptr) << name;
      // Also catches a name that is registered but creates some other type.
      EXPECT_EQ(e->typeInfo()->name, name);
   }
}

TEST(PlatformTypes, LagStatusIsAnEthernetStatus) {
   // A LAG status is an Ethernet status: it carries the speed at its id.
   auto lags = Interface::EthLagIntfStatusDir::EthLagIntfStatusDirIs("lag");
   auto lag = lags->intfStatusIs(Plexa::IntfId("Port-Channel1"));
   lag->speedIs(Interface::EthSpeed::speed10Gbps);
   lag->memberIs(Plexa::IntfId("Ethernet1"));
   EXPECT_EQ(lag->memberSize(), 1u);
   // Read through the base class, to show that code which knows only Ethernet statuses sees the
   // speed set on the LAG.
   Interface::EthIntfStatus const& eth = *lag;
   EXPECT_EQ(eth.speed(), Interface::EthSpeed::speed10Gbps);
}

// The host reads and writes these entities as JSON; the value types must
// survive the trip inside their entities.
TEST(PlatformTypes, EntityJsonRoundTrip) {
   auto map = QosLib::QosMapAssociationConfig::QosMapAssociationConfigIs("cos");
   // The outer call makes the entry for this key and returns it, and idIs then fills it in. The
   // map key is a record, so its text form is exercised as well.
   map->qosMapToIdIs(QosLib::QosMap("m1", QosLib::QosMapType::cosToTc))->idIs("Ethernet1");
   auto copy = Kiv::TypeRegistry::instance().create("QosLib::QosMapAssociationConfig", "cos");
   // entityToJson wraps the content, and reading takes just the part under value.
   Kiv::entityFromJson(*copy, Kiv::entityToJson(*map).at("value"));
   // Comparing the complete output of both entities also finds a field that was written but not
   // read back.
   EXPECT_EQ(Kiv::entityToJson(*copy), Kiv::entityToJson(*map));
}

// Answers with a flag that the test sets, and counts how often it is asked, so the test can see
// evaluations that leave the config unchanged.
class Requester : public OruTimeSync::TimestampFeatureConfigSmBase {
public:
   using TimestampFeatureConfigSmBase::TimestampFeatureConfigSmBase;
   bool wanted = true;
   int asked = 0;
   bool isFeatureEnabled() const override {
      // The method is const in the base class, so the count goes around that; this is well defined
      // because the objects themselves are not const.
      ++const_cast<Requester*>(this)->asked;
      // Being stopped counts as a no whatever wanted says, which is how stopping withdraws the
      // request.
      return initialized() && wanted;
   }
};

TEST(PlatformTypes, TimestampRequestFollowsTheDecision) {
   auto config = PtpTimeSync::TimestampFeatureConfig::TimestampFeatureConfigIs("Qos");
   auto sm = Pelko::make<Requester>(config);
   // Making the state machine requests nothing yet; that waits for initializedIs(true).
   EXPECT_FALSE(config->featureEnabled());

   sm->initializedIs(true);  // starting evaluates at once
   EXPECT_TRUE(config->featureEnabled());
   sm->wanted = false;
   // Changing wanted has no effect by itself; the config follows when an evaluation is asked for.
   sm->evaluateFeatureConfig();
   EXPECT_FALSE(config->featureEnabled());
   sm->wanted = true;
   sm->evaluateFeatureConfig();
   int asked = sm->asked;
   sm->initializedIs(true);  // no change, no evaluation
   EXPECT_EQ(sm->asked, asked);
   sm->initializedIs(false);  // stopping withdraws the request
   EXPECT_FALSE(config->featureEnabled());

   // Without a config the decision is still asked for once on starting, and the missing config
   // must do no harm.
   auto detached = Pelko::make<Requester>(nullptr);
   detached->initializedIs(true);
   EXPECT_EQ(detached->asked, 1);
}

}  // namespace
