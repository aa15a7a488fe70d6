// What the seven families of named maps and profiles share: the start-up
// reconciliation, the single-element copy, removal and re-addition, and the
// nested machines that keep following the configuration while the machine
// is a zombie.
#include "Qos/Config/NamedMaps.h"
#include "platform/Pelko/Exception.h"
#include "tests/Qos/Config/CollaboratorFixture.h"
#include "tests/Qos/Config/ConfigSmTest.h"
#include "tests/Qos/Config/NamedMapTestSupport.h"

namespace ConfigSmTest {
namespace {

using namespace NamedMapTest;

// Runs the same tests over every family description F, editing the configuration through F and
// reading the status back through it. What is set before build() is start-up input; later edits
// reach the status when run() lets the machine react. A subscriber count on a configured map tells
// whether a nested machine follows it, and comparing held pointers tells whether a status map was
// kept or made anew. The last two tests leave the typed pattern: one switches a whole machine off
// and on, the other uses a mirror without a machine.
template <class F>
class NamedMapFamilyTest : public Fixture {
protected:
   using K = typename F::K;
   using V = typename F::V;
   // Set before build(), because a family keyed by traffic class copies only the classes the
   // hardware reports. The sample keys used below reach traffic class 4 at most, well within 0 to
   // 7.
   NamedMapFamilyTest() { hwStatus->numTrafficClassesIs(8); }
};

using Families = testing::Types<DscpRewriteMapFamily, TcDpToExpNamedMapFamily, CosToTcProfileFamily,
                                ExpToTcProfileFamily, TcToCosNamedMapFamily, DscpToTcNamedMapFamily,
                                DscpToDscpNamedMapFamily>;
TYPED_TEST_SUITE(NamedMapFamilyTest, Families);

TYPED_TEST(NamedMapFamilyTest, StartUpDropsStaleMapsAndRefillsKeptOnesInPlace) {
   using F = TypeParam;
   using K = typename F::K;
   using V = typename F::V;
   K const key = sample<K>(1);
   // Left by an earlier run: a map the configuration no longer holds, and
   // an outdated element of one it still holds.
   F::statusIs(*this->status, "gone");
   // The pointer is held so that the test can later tell a refilled map from a new one of the same
   // name.
   auto const kept = F::statusIs(*this->status, "kept");
   // The status starts with sample 2 and the configuration with sample 3, so the value after
   // start-up tells which side won.
   F::elementIs(*kept, key, sample<V>(2));
   F::elementIs(*F::add(*this->config, "kept"), key, sample<V>(3));
   F::elementIs(*F::add(*this->config, "new"), key, sample<V>(4));
   this->build();
   EXPECT_FALSE(F::status(*this->status, "gone"));
   ASSERT_EQ(F::status(*this->status, "kept"), kept) << "refilled, not re-created";
   EXPECT_EQ(F::element(*kept, key), sample<V>(3));
   ASSERT_TRUE(F::status(*this->status, "new"));
   EXPECT_EQ(F::element(*F::status(*this->status, "new"), key), sample<V>(4));
   // A nested machine follows each configured map, for the machine.
   for (char const* name : {"kept", "new"}) {
      // Adding a name that is already configured returns the existing map, so this counts the
      // followers of the original.
      EXPECT_EQ(F::add(*this->config, name)->publisher().subscribers(), 1u) << name;
      // This key was not set before start-up, so its value can reach the status only through a
      // change followed after build().
      F::elementIs(*F::add(*this->config, name), sample<K>(2), sample<V>(5));
      this->run();
      EXPECT_EQ(F::element(*F::status(*this->status, name), sample<K>(2)), sample<V>(5)) << name;
   }
}

TYPED_TEST(NamedMapFamilyTest, OneElementChangeWritesOnlyThatElement) {
   using F = TypeParam;
   using K = typename F::K;
   using V = typename F::V;
   auto const configured = F::add(*this->config, "m");
   F::elementIs(*configured, sample<K>(1), sample<V>(1));
   this->build();
   auto const st = F::status(*this->status, "m");
   ASSERT_TRUE(st);
   // Both recorders are created after build(), so the start-up writes are not counted. One watches
   // the map itself, the other the status root that holds the maps.
   Publications written(*st);
   Publications intfs(*this->status);
   F::elementIs(*configured, sample<K>(2), sample<V>(5));
   this->run();
   ASSERT_EQ(written.changes().size(), 1u);
   EXPECT_EQ(written.changes()[0].attr, F::elementAttr);
   EXPECT_EQ(F::element(*st, sample<K>(2)), sample<V>(5));
   EXPECT_EQ(F::element(*st, sample<K>(1)), sample<V>(1));
   EXPECT_TRUE(intfs.changes().empty()) << "no interface status or other map is written";
}

TYPED_TEST(NamedMapFamilyTest, RemovedMapLeavesStatusAndReAddedOneIsFollowedAnew) {
   using F = TypeParam;
   using K = typename F::K;
   using V = typename F::V;
   auto const first = F::add(*this->config, "m");
   this->build();
   // Holding the old status map keeps it alive after its removal. A new map then cannot get the
   // same address, and the inequality check further down stays meaningful.
   Pelko::Ptr<typename F::E const> const firstStatus = F::status(*this->status, "m");
   ASSERT_TRUE(firstStatus);
   EXPECT_EQ(first->publisher().subscribers(), 1u);

   F::remove(*this->config, "m");
   this->run();
   EXPECT_FALSE(F::status(*this->status, "m"));
   EXPECT_EQ(first->publisher().subscribers(), 0u) << "its nested machine went";
   // The removed machine is detached: a late change of the old map reaches
   // nothing.
   F::elementIs(*first, sample<K>(1), sample<V>(1));
   this->run();
   EXPECT_FALSE(F::status(*this->status, "m"));

   // The same name now gives a new configuration map. The old one, still held as first, must not
   // regain a follower.
   auto const second = F::add(*this->config, "m");
   this->run();
   auto const st = F::status(*this->status, "m");
   ASSERT_TRUE(st);
   EXPECT_NE(st, firstStatus);
   EXPECT_EQ(second->publisher().subscribers(), 1u) << "a new nested machine follows it";
   EXPECT_EQ(first->publisher().subscribers(), 0u);
   F::elementIs(*second, sample<K>(3), sample<V>(3));
   this->run();
   EXPECT_EQ(F::element(*st, sample<K>(3)), sample<V>(3));
}

TYPED_TEST(NamedMapFamilyTest, ZombieSkipsTheStatusButStillRebindsNestedMachines) {
   using F = TypeParam;
   using K = typename F::K;
   using V = typename F::V;
   auto const old = F::add(*this->config, "old");
   this->build();
   auto const oldStatus = F::status(*this->status, "old");
   ASSERT_TRUE(oldStatus);
   // From here the machine is a zombie: it still keeps its set of nested machines in step with the
   // configuration, but neither creates nor deletes status maps.
   this->sm->kivDoZombieReactors(true);

   auto const added = F::add(*this->config, "new");
   F::remove(*this->config, "old");
   this->run();
   EXPECT_FALSE(F::status(*this->status, "new"));
   EXPECT_EQ(F::status(*this->status, "old"), oldStatus) << "the status map stays";
   EXPECT_EQ(added->publisher().subscribers(), 0u) << "the new one's machine takes the mark";

   // Back from the zombie state the nested machine made meanwhile follows;
   // the removed one's machine is gone.
   this->sm->kivDoZombieReactors(false);
   // No run() is needed first: the nested machine already exists, and clearing the mark alone
   // makes it subscribe.
   EXPECT_EQ(added->publisher().subscribers(), 1u);
   EXPECT_EQ(old->publisher().subscribers(), 0u);
   // The status map was not made during the zombie state, so the test supplies it. The nested
   // machine must find it although it did not exist when that machine was created.
   auto const fresh = F::statusIs(*this->status, "new");
   F::elementIs(*added, sample<K>(2), sample<V>(2));
   this->run();
   EXPECT_EQ(F::element(*fresh, sample<K>(2)), sample<V>(2));
}

TEST_F(Fixture, SwitchingTheMachineOffSwitchesItsNamedMapMachines) {
   Qos::CosToTcProfileName const name("p");
   Qos::CosDeiPair const key{Qos::Cos(1), Qos::Dei(0)};
   auto const cfg = config->cosToTcProfileIs(name);
   build();
   auto const st = status->cosToTcProfile(name);
   ASSERT_TRUE(st);
   // Only the outer machine is switched; the nested one has to follow, or the change to traffic
   // class 2 would still be copied.
   sm->hasNotificationActiveIs(false);
   cfg->cosToTcDpMapIs(key, {Qos::TrafficClass(2), Qos::DropPrecedence(0)});
   run();
   EXPECT_FALSE(st->cosToTcDpMap(key));
   sm->hasNotificationActiveIs(true);
   // A different value makes this a real change and lets the check tell it from the 2 set while
   // the machine was off.
   cfg->cosToTcDpMapIs(key, {Qos::TrafficClass(3), Qos::DropPrecedence(0)});
   run();
   ASSERT_TRUE(st->cosToTcDpMap(key));
   EXPECT_EQ(st->cosToTcDpMap(key)->tc, Qos::TrafficClass(3));
}

TEST_F(CollaboratorFixture, NamedMapFactoryRefusesANullMap) {
   Qos::Agent::NamedMapMirror<Qos::Agent::DscpRewriteMapFamily> mirror{in};
   EXPECT_THROW(mirror.mapIs(nullptr), Pelko::NullPointerException);
   // Deleting an unknown name returns null and does not throw, unlike creating a machine for a
   // null map.
   EXPECT_EQ(mirror.mapDel(Qos::DscpRewriteMapName("none")), nullptr);
}

}  // namespace
}  // namespace ConfigSmTest
