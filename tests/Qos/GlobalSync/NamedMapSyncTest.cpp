// The named maps and profiles of the command-line input, family by family:
// added, changed entry by entry, replaced and removed, reconciled at
// start-up, from the input through the resolved configuration to the
// status.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/Trace/CaptureSink.h"
#include "tests/Qos/GlobalSync/NamedMapSyncSupport.h"

namespace CliSyncTest {
namespace {

// Runs the same test bodies over every family through the operations of F, whether its entries are
// table slots or members that can be absent. Checks compare the effect of an entry, not its raw
// form, because an unset slot and a missing entry mean the same.
template <class F>
class NamedMapSyncTest : public Fixture {
protected:
   using Map = typename F::Map;
   using Name = typename F::Name;
   using Key = typename F::Key;
   using Value = typename F::Value;
   using Effect = std::optional<Value>;

   // Set before any start, so that the walk over traffic classes 0 to 7 reaches the sample keys,
   // which use classes 1, 3 and 5.
   NamedMapSyncTest() { hwStatus->numTrafficClassesIs(8); }

   // Tests use indexes 0 to 2, which give distinct keys in each family: DSCP 8, 28 and 48, or EXP
   // 1, 4 and 7.
   static Key key(int i) { return sampleKey<Key>(i); }
   // Values differ between indexes as well, DSCP 40, 41 and 42 for instance, so value(2) found
   // under key(0) shows that an entry was replaced.
   static Value value(int i) { return sampleValue<Value>(i); }

   // The input's map of name, made when absent, with entries i -> value(i)
   // for each i given.
   Pelko::Ptr<Map> inputMap(std::string const& name, std::vector<int> const& entries = {}) {
      // On a running sync the map is seen empty first and its entries then follow one by one as
      // changes. Before start() only the input is filled, and the entries are left for the
      // start-up copy.
      auto const m = F::mapIs(*cliConfig, Name(name));
      for (int i : entries) F::elementIs(*m, key(i), value(i));
      run();
      return m;
   }
   // Null when the configuration has no map of that name, which is what expectGone relies on.
   Pelko::Ptr<Map> configMap(std::string const& name) const { return F::map(*config, Name(name)); }
   Pelko::Ptr<Map> statusMap(std::string const& name) const { return F::map(*status, Name(name)); }

   // The effect of key(i) in the output maps of name; both must exist.
   void expectBoth(std::string const& name, int i, Effect const& expected) {
      auto const c = configMap(name);
      auto const s = statusMap(name);
      // A failed assertion leaves only this helper, not the calling test, but it does keep the
      // null pointer from being dereferenced below.
      ASSERT_TRUE(c) << "configuration map " << name;
      ASSERT_TRUE(s) << "status map " << name;
      EXPECT_EQ(effective<F>(*c, key(i)), expected) << "configuration, entry " << i;
      EXPECT_EQ(effective<F>(*s, key(i)), expected) << "status, entry " << i;
   }
   void expectGone(std::string const& name) {
      EXPECT_FALSE(configMap(name));
      EXPECT_FALSE(statusMap(name));
   }
   // Whether the sync has a nested machine for the input map of that name.
   static bool hasNested(CliInputToQosConfigSyncSm const& s, Name const& n,
                         NamedMaps::DscpRewriteMap) {
      // The sync has a separately named query for each family, so the unnamed last parameter
      // serves only to pick the overload from TypeParam.
      return s.dscpRewriteMapHas(n);
   }
   static bool hasNested(CliInputToQosConfigSyncSm const& s, Name const& n,
                         NamedMaps::TcDpToExpNamedMap) {
      return s.tcDpToExpNamedMapHas(n);
   }
   static bool hasNested(CliInputToQosConfigSyncSm const& s, Name const& n,
                         NamedMaps::CosToTcProfile) {
      return s.cosToTcProfileHas(n);
   }
   static bool hasNested(CliInputToQosConfigSyncSm const& s, Name const& n,
                         NamedMaps::ExpToTcProfile) {
      return s.expToTcProfileHas(n);
   }
   static bool hasNested(CliInputToQosConfigSyncSm const& s, Name const& n,
                         NamedMaps::TcToCosNamedMap) {
      return s.tcToCosNamedMapHas(n);
   }
   static bool hasNested(CliInputToQosConfigSyncSm const& s, Name const& n,
                         NamedMaps::DscpToTcNamedMap) {
      return s.dscpToTcNamedMapHas(n);
   }
   static bool hasNested(CliInputToQosConfigSyncSm const& s, Name const& n,
                         NamedMaps::DscpToDscpNamedMap) {
      return s.dscpToDscpNamedMapHas(n);
   }
};

using Families =
    testing::Types<NamedMaps::DscpRewriteMap, NamedMaps::TcDpToExpNamedMap,
                   NamedMaps::CosToTcProfile, NamedMaps::ExpToTcProfile, NamedMaps::TcToCosNamedMap,
                   NamedMaps::DscpToTcNamedMap, NamedMaps::DscpToDscpNamedMap>;
// Each TYPED_TEST of this suite is instantiated once per family. The fixture is then a dependent
// base class, which is why the bodies reach its members through this->.
TYPED_TEST_SUITE(NamedMapSyncTest, Families);

TYPED_TEST(NamedMapSyncTest, AMapAddedAfterStartUpArrivesWithItsEntriesAndFollowsEachChange) {
   this->start();
   auto const m = this->inputMap("m", {0, 1});
   EXPECT_TRUE(this->hasNested(*this->sync, typename TypeParam::Name("m"), TypeParam{}));
   this->expectBoth("m", 0, this->value(0));
   this->expectBoth("m", 1, this->value(1));
   // Key 2 was never given, so a copy must not invent an entry for it.
   this->expectBoth("m", 2, std::nullopt);

   TypeParam::elementIs(*m, this->key(0), this->value(2));
   // Tables write the unset value here and the other families delete the entry, yet both must read
   // as no effect in the outputs.
   entryDel<TypeParam>(*m, this->key(1));
   this->run();
   this->expectBoth("m", 0, this->value(2));
   this->expectBoth("m", 1, std::nullopt);
}

TYPED_TEST(NamedMapSyncTest, AMapReAddedUnderItsNameIsCopiedWholeOverWhatTheOutputHeld) {
   this->start();
   this->inputMap("m", {0, 1});
   TypeParam::mapDel(*this->cliConfig, typename TypeParam::Name("m"));
   this->run();
   this->expectGone("m");
   // The nested machine has to go too, so that adding the name again makes a new one and with it a
   // full copy.
   EXPECT_FALSE(this->hasNested(*this->sync, typename TypeParam::Name("m"), TypeParam{}));

   // Another writer left a map of that name in the configuration.
   auto const stale = TypeParam::mapIs(*this->config, typename TypeParam::Name("m"));
   // The stale map holds keys 0 and 2 while the input will bring only key 1. Merging would leave
   // all three, so the checks below want 0 and 2 gone.
   TypeParam::elementIs(*stale, this->key(0), this->value(0));
   TypeParam::elementIs(*stale, this->key(2), this->value(2));
   this->run();
   this->inputMap("m", {1});
   this->run();
   this->expectBoth("m", 0, std::nullopt);
   this->expectBoth("m", 1, this->value(1));
   this->expectBoth("m", 2, std::nullopt);
}

TYPED_TEST(NamedMapSyncTest, StartUpBringsStaleOutputsInLineWithTheInput) {
   this->inputMap("m", {0});
   // Only m is in the input. Its stale key 1 must go and its key 0 must change from value(2) to
   // value(0), while the other three maps must vanish whole; default-map and global-profile get no
   // exemption.
   for (std::string const name : {"m", "old", "default-map", "global-profile"}) {
      auto const stale = TypeParam::mapIs(*this->config, typename TypeParam::Name(name));
      TypeParam::elementIs(*stale, this->key(1), this->value(1));
      TypeParam::elementIs(*stale, this->key(0), this->value(2));
   }
   this->start();
   this->expectBoth("m", 0, this->value(0));
   this->expectBoth("m", 1, std::nullopt);
   for (std::string const name : {"old", "default-map", "global-profile"}) this->expectGone(name);
}

// Two maps are present so that the removal of one can be shown to leave the other, with its entry,
// in both outputs.
TYPED_TEST(NamedMapSyncTest, ARemovedMapGoesWithItsNestedMachine) {
   this->inputMap("m", {0});
   this->inputMap("n", {1});
   this->start();
   TypeParam::mapDel(*this->cliConfig, typename TypeParam::Name("m"));
   this->run();
   this->expectGone("m");
   EXPECT_FALSE(this->hasNested(*this->sync, typename TypeParam::Name("m"), TypeParam{}));
   this->expectBoth("n", 1, this->value(1));
}

TYPED_TEST(NamedMapSyncTest, AZombieMakesTheNestedMachineButWritesNothing) {
   this->start();
   // While this is on, the handler still makes the nested machine for a new map but holds back its
   // writes to the output.
   this->sync->kivDoZombieReactors(true);
   auto const m = this->inputMap("m", {0});
   EXPECT_TRUE(this->hasNested(*this->sync, typename TypeParam::Name("m"), TypeParam{}));
   EXPECT_FALSE(this->configMap("m"));
   this->sync->kivDoZombieReactors(false);
   // The nested machine is free to write again, but an entry change does not create the missing
   // output map, so what was held back is not made up for by later edits.
   TypeParam::elementIs(*m, this->key(1), this->value(1));
   this->run();
   EXPECT_FALSE(this->configMap("m")) << "an entry change needs the map in the output";
}

TYPED_TEST(NamedMapSyncTest, SwitchedOffTheNestedMachinesFollowNothing) {
   auto const m = this->inputMap("m", {0});
   this->start();
   // Other followers may be subscribed to the input map as well, so the checks are relative to
   // this count: exactly one subscription belongs to the nested machine.
   std::size_t const followers = m->publisher().subscribers();
   this->sync->hasNotificationActiveIs(false);
   EXPECT_EQ(m->publisher().subscribers(), followers - 1);
   this->sync->hasNotificationActiveIs(true);
   EXPECT_EQ(m->publisher().subscribers(), followers);
   // The map itself outlives the sync because m holds a reference, so its publisher can still be
   // asked.
   this->sync.reset();
   EXPECT_EQ(m->publisher().subscribers(), followers - 1) << "gone with the sync";
}

// The DSCP rewrite and TC/DP-to-EXP maps copy the hardware's traffic
// classes.
template <class F>
class TrafficClassMapSyncTest : public NamedMapSyncTest<F> {};
using TrafficClassFamilies =
    testing::Types<NamedMaps::DscpRewriteMap, NamedMaps::TcDpToExpNamedMap>;
// A suite name is bound to one type list, so the empty derived class exists to run further tests
// for just these two families.
TYPED_TEST_SUITE(TrafficClassMapSyncTest, TrafficClassFamilies);

TYPED_TEST(TrafficClassMapSyncTest, MapsCopiedBeforeTheHardwareReportsItsClassesAreCopiedAgain) {
   // Overrides the 8 set by the fixture's constructor. With no classes to walk, the maps are made
   // in the outputs but stay empty.
   this->hwStatus->numTrafficClassesIs(0);
   this->inputMap("m", {0, 1});
   this->start();
   this->expectBoth("m", 0, std::nullopt);
   // Nothing in the input changes here; the new count alone must trigger the second copy.
   this->hwStatus->numTrafficClassesIs(8);
   this->run();
   this->expectBoth("m", 0, this->value(0));
   this->expectBoth("m", 1, this->value(1));

   // A count of 17 walks traffic classes 0 to 16; only a larger count is
   // bounded, to the same walk.
   Qos::TcDpPair const last{Qos::TrafficClass(16), Qos::DropPrecedence(2)};
   // Both counts must reach class 16, the last one: 17 does so exactly, and 200 is cut down to 17.
   for (unsigned const count : {17u, 200u}) {
      SCOPED_TRACE(count);
      this->sm.reset();
      this->sync.reset();
      // The configuration is kept between passes, so a name per count stops the second pass from
      // finding the entry copied by the first.
      std::string const name = "wide" + std::to_string(count);
      TypeParam::elementIs(*this->inputMap(name), last, this->value(2));
      this->hwStatus->numTrafficClassesIs(count);
      this->start();
      auto const* copied = TypeParam::element(*this->configMap(name), last);
      ASSERT_TRUE(copied);
      EXPECT_EQ(*copied, this->value(2));
   }
}

TYPED_TEST(TrafficClassMapSyncTest, KeysBeyondTheWalkOnlyTheOutputHoldsAreRemovedAtStartUp) {
   // With 8 classes the walk covers 0 to 7 and never visits class 12, so removing this key depends
   // on looking at the keys the output holds.
   Qos::TcDpPair const beyond{Qos::TrafficClass(12), Qos::DropPrecedence(3)};
   this->inputMap("m", {0});
   TypeParam::elementIs(*TypeParam::mapIs(*this->config, typename TypeParam::Name("m")), beyond,
                        this->value(1));
   this->start();
   EXPECT_FALSE(TypeParam::element(*this->configMap("m"), beyond));
   this->expectBoth("m", 0, this->value(0));
}

// These rules concern single families or the sync as a whole, so they use the plain fixture and
// typed accessors.
class CliNamedMapRulesTest : public Fixture {};

TEST_F(CliNamedMapRulesTest, DscpRewriteEntriesOfDscp64CountAsAbsentOnEveryPath) {
   hwStatus->numTrafficClassesIs(8);
   Qos::TcDpPair const k{Qos::TrafficClass(2), Qos::DropPrecedence(1)};
   auto const m = cliConfig->dscpRewriteMapIs(Qos::DscpRewriteMapName("m"));
   m->tcToDscpMapIs(k, Qos::Dscp(64));
   start();
   // Looks the map up afresh on each call instead of keeping a pointer across the changes.
   auto const out = [&] { return config->dscpRewriteMap(Qos::DscpRewriteMapName("m")); };
   EXPECT_FALSE(out()->tcToDscpMap(k)) << "start-up";
   m->tcToDscpMapIs(k, Qos::Dscp(12));
   // Shows that 12 was copied, so the missing entry after the next change is a real removal and
   // not one that never arrived.
   ASSERT_TRUE(out()->tcToDscpMap(k));
   m->tcToDscpMapIs(k, Qos::Dscp(64));
   EXPECT_FALSE(out()->tcToDscpMap(k)) << "entry change";
   EXPECT_FALSE(status->dscpRewriteMap(Qos::DscpRewriteMapName("m"))->tcToDscpMap(k));
   // TC/DP-to-EXP copies its unset EXP like any value.
   auto const e = cliConfig->tcDpToExpNamedMapIs(Qos::TcDpToExpMapName("e"));
   e->tcDpToExpMapIs(k, Qos::Exp(8));
   auto const* exp = config->tcDpToExpNamedMap(Qos::TcDpToExpMapName("e"))->tcDpToExpMap(k);
   // Read directly, since effective() would report the unset EXP 8 as no entry and hide the
   // difference from the DSCP rule above.
   ASSERT_TRUE(exp);
   EXPECT_EQ(*exp, Qos::Exp(8));
}

TEST_F(CliNamedMapRulesTest, NamedMapHandlersTraceTheirFamilyAndName) {
   Trace::CaptureSink capture("QosSm/0-9");
   cliConfig->cosToTcProfileIs(Qos::CosToTcProfileName("p"))
       ->cosToTcDpMapIs(Qos::CosDeiPair{Qos::Cos(3), Qos::Dei(0)}, Qos::TcDpPair{});
   cliConfig->dscpRewriteMapIs(Qos::DscpRewriteMapName("r"));
   start();
   // Added after start-up, so the lines naming d come from the handling of a new map, whereas p
   // and r are traced by the start-up pass.
   cliConfig->dscpToTcNamedMapIs(Qos::DscpToTcMapName("d"));
   auto const texts = capture.texts("QosSm");
   auto const has = [&](std::string const& line) {
      return std::find(texts.begin(), texts.end(), line) != texts.end();
   };
   // The line without a name comes from the pass over the whole family, and the one with a name
   // from handling a single map.
   EXPECT_TRUE(has("CliInputToQosConfigSyncSm::handleDscpRewriteMap"));
   EXPECT_TRUE(has("CliInputToQosConfigSyncSm::handleDscpRewriteMap : r"));
   EXPECT_TRUE(has("CliInputToQosConfigSyncSm::handleCosToTcProfile ( )"));
   EXPECT_TRUE(has("CliInputToQosConfigSyncSm::handleCosToTcProfile ( p )"));
   EXPECT_TRUE(
       has("CliInputToQosConfigSyncSm::handleCosToTcProfileMappingChange ( p , ( 3 , 0 ) ) "));
   // The trailing space belongs to the traced text and is needed for the match.
   EXPECT_TRUE(has("CliInputToQosConfigSyncSm::handleDscpToTcNamedMap ( ) "));
   EXPECT_TRUE(has("CliInputToQosConfigSyncSm::handleDscpToTcNamedMap ( d )"));
   // The map d has no entries set, yet its slots are walked up to the last one, 64.
   EXPECT_TRUE(has("CliInputToQosConfigSyncSm::handleDscpToTcMapChange ( d, 64 )"));
}

TEST_F(CliNamedMapRulesTest, ANullMapIsRefused) {
   start();
   // The exception reaches the caller, so a null map is never taken on as a nested machine.
   EXPECT_THROW(sync->cosToTcProfileIs(nullptr), Pelko::NullPointerException);
}

}  // namespace
}  // namespace CliSyncTest
