// Generated mutators publish once per call, factories keep or refuse
// existing entries, removals publish and hand back what they removed, and
// walks survive removing the current entry.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/tools/KtCoreEntities.h"
#include "tests/tools/KtLeafEntities.h"
#include "tests/tools/KtMoreEntities.h"
#include "tests/tools/Recorder.h"

namespace {

using KtTest::Change;
using KtTest::keyAs;
using KtTest::Recorder;
using A = Kt::Root::Attr;

// Gives each test a fresh root with a Recorder on it. rec is declared after root, so it subscribes
// to a finished entity and is destroyed first.
class RootTest : public testing::Test {
protected:
   Pelko::Ptr<Kt::Root> root = Kt::Root::RootIs("root");
   // The attributes listed here publish a key, so each needs its key type; mode, limit, peer and
   // status are absent because their changes carry no key and are recorded as "".
   Recorder rec{*root,
                {{A::level, keyAs<Kt::Slot>()},
                 {A::label, keyAs<Pelko::U32>()},
                 {A::speed, keyAs<Pelko::String>()},
                 {A::member, keyAs<Pelko::U32>()},
                 {A::port, keyAs<Pelko::U32>()},
                 {A::group, keyAs<Kt::Name>()},
                 {A::watcher, keyAs<Pelko::String>()}}};
};

struct MutatorCase {
   char const* what;
   std::function<void(Kt::Root&)> run;
   Change expected;
};

// Runs each mutator twice with the same arguments and expects two equal changes, so writing a
// value already held, or deleting what is already deleted, still publishes.
TEST_F(RootTest, EveryMutatorPublishesOnceAlsoForAnEqualValue) {
   auto other = Kt::Root::RootIs("other");
   MutatorCase const cases[] = {
       {"modeIs", [](Kt::Root& r) { r.modeIs(Kt::Mode(1)); }, {A::mode, ""}},
       {"changesIs", [](Kt::Root& r) { r.changesIs(5); }, {A::changes, ""}},
       {"changesInc", [](Kt::Root& r) { r.changesInc(); }, {A::changes, ""}},
       {"limitIs", [](Kt::Root& r) { r.limitIs(3); }, {A::limit, ""}},
       {"limitDel", [](Kt::Root& r) { r.limitDel(); }, {A::limit, ""}},
       {"levelIs", [](Kt::Root& r) { r.levelIs(Kt::Slot(2), 9); }, {A::level, "2"}},
       {"levelDel", [](Kt::Root& r) { r.levelDel(Kt::Slot(2)); }, {A::level, "2"}},
       {"labelIs", [](Kt::Root& r) { r.labelIs(4, "four"); }, {A::label, "4"}},
       {"speedIs", [](Kt::Root& r) { r.speedIs("eth", 10); }, {A::speed, "eth"}},
       {"memberIs", [](Kt::Root& r) { r.memberIs(7); }, {A::member, "7"}},
       {"peerIs", [&](Kt::Root& r) { r.peerIs(other); }, {A::peer, ""}},
       {"timeoutIs", [](Kt::Root& r) { r.timeoutIs(2.5); }, {A::timeout, ""}},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.what);
      c.run(*root);
      c.run(*root);
      // take() empties the recorder, so each case sees just its own two changes although the cases
      // share one root.
      EXPECT_EQ(rec.take(), (std::vector<Change>{c.expected, c.expected}));
   }
   // What the cases leave behind, in their order: changesIs(5) and two changesInc() give 7,
   // limitDel follows limitIs, and levelDel puts slot 2 back from 9 to the default 7.
   EXPECT_EQ(root->mode(), Kt::Mode(1));
   EXPECT_EQ(root->changes(), 7u);
   EXPECT_FALSE(root->limit());
   EXPECT_EQ(root->level(Kt::Slot(2)), 7);
   EXPECT_EQ(*root->label(4), "four");
   EXPECT_EQ(root->peer(), other);
}

TEST_F(RootTest, DefaultsComeFromTheSchema) {
   EXPECT_EQ(root->mode(), Kt::Mode(2));
   EXPECT_EQ(root->timeout(), 1.5);
   for (auto v : root->level()) EXPECT_EQ(v, 7);
   EXPECT_EQ(root->changes(), 0u);
}

TEST_F(RootTest, FactoryMakesNamedChildrenAndKeepsOnesWithEqualArguments) {
   auto port = root->portIs(3, 1);
   EXPECT_EQ(rec.take(), (std::vector<Change>{{A::port, "3"}}));
   EXPECT_EQ(port->name(), "3");
   EXPECT_EQ(port->parent(), root.ptr());
   EXPECT_EQ(port->parentAttrName(), "port");
   EXPECT_EQ(port->id(), 3u);

   EXPECT_EQ(root->portIs(3, 1), port);
   EXPECT_TRUE(rec.take().empty());

   auto status = root->statusIs(1);
   EXPECT_EQ(status->name(), "status");
   EXPECT_EQ(root->statusIs(1), status);
   // One change for two statusIs(1) calls: the second found an equal child. A single child has no
   // key, hence the empty text.
   EXPECT_EQ(rec.take(), (std::vector<Change>{{A::status, ""}}));
}

TEST_F(RootTest, FactoryRefusesOtherArgumentsAndNullEntities) {
   auto port = root->portIs(3, 1);
   rec.take();
   try {
      root->portIs(3, 2);
      FAIL() << "no ReinstantiationException";
   } catch (Pelko::ReinstantiationException const& e) {
      EXPECT_STREQ(
          e.what(),
          "Kt::Root::portIs: Kt::Port 3 exists with another weight (attribute port, id 266)");
   }
   EXPECT_EQ(root->port(3), port);

   try {
      root->watcherIs("w", nullptr);
      FAIL() << "no NullPointerException";
   } catch (Pelko::NullPointerException const& e) {
      EXPECT_STREQ(e.what(),
                   "Kt::Root::watcherIs: argument target is null (attribute watcher, id 271)");
   }
   EXPECT_EQ(root->watcherSize(), 0u);

   // Entity arguments are equal by identity.
   auto target = Kt::Root::RootIs("target");
   auto w = root->watcherIs("w", target);
   EXPECT_EQ(root->watcherIs("w", target), w);
   EXPECT_THROW(root->watcherIs("w", Kt::Root::RootIs("target")), Pelko::ReinstantiationException);
   // The earlier take() dropped the port's creation, so this one entry also shows that the refused
   // portIs and watcherIs calls and the repeated equal one published nothing.
   EXPECT_EQ(rec.take(), (std::vector<Change>{{A::watcher, "w"}}));
}

// Unlike portIs, which throws for an existing key with another weight, statusIs with another
// argument detaches the old child and puts a new one in its place.
TEST_F(RootTest, SingleChildIsReplacedWhenMadeWithOtherArguments) {
   auto first = root->statusIs(1);
   auto second = root->statusIs(2);
   EXPECT_NE(first, second);
   EXPECT_EQ(first->parent(), nullptr);
   EXPECT_EQ(second->parent(), root.ptr());
   EXPECT_EQ(root->statusDel(), second);
   EXPECT_EQ(second->parent(), nullptr);
   EXPECT_EQ(root->statusDel(), nullptr);
   // Three changes for four calls: the creation, the replacement as one change and not two, and
   // the first statusDel; the second statusDel returns null and stays silent.
   EXPECT_EQ(rec.take(), (std::vector<Change>{{A::status, ""}, {A::status, ""}, {A::status, ""}}));
}

// Each entry is deleted twice, and the second call reports that nothing was there in the form its
// collection uses: nullopt for a label, null for a port, false for a member.
TEST_F(RootTest, DelPublishesOnlyWhenItRemovesAndReturnsTheEntry) {
   root->labelIs(4, "four");
   auto port = root->portIs(3, 1);
   root->memberIs(7);
   rec.take();

   EXPECT_EQ(root->labelDel(4), "four");
   EXPECT_EQ(root->labelDel(4), std::nullopt);
   EXPECT_EQ(root->portDel(3), port);
   EXPECT_EQ(port->parent(), nullptr);
   EXPECT_EQ(root->portDel(3), nullptr);
   EXPECT_TRUE(root->memberDel(7));
   EXPECT_FALSE(root->memberDel(7));
   EXPECT_EQ(rec.take(), (std::vector<Change>{{A::label, "4"}, {A::port, "3"}, {A::member, "7"}}));
}

TEST_F(RootTest, DelAllRemovesInCollectionOrder) {
   for (Pelko::U32 id : {5u, 1u, 3u}) root->portIs(id, 0);
   for (char const* g : {"b", "c", "a"}) root->groupIs(g);
   for (char const* s : {"y", "x"}) root->speedIs(s, 1);
   rec.take();

   root->portDelAll();
   root->groupDelAll();
   root->speedDelAll();
   // The expected order differs by collection: ports added as 5, 1, 3 go in key order 1, 3, 5,
   // while groups and speeds go in the order they were added.
   EXPECT_EQ(rec.take(), (std::vector<Change>{{A::port, "1"},
                                              {A::port, "3"},
                                              {A::port, "5"},
                                              {A::group, "b"},
                                              {A::group, "c"},
                                              {A::group, "a"},
                                              {A::speed, "y"},
                                              {A::speed, "x"}}));
   EXPECT_EQ(root->portSize() + root->groupSize() + root->speedSize(), 0u);
}

// Each callback deletes the very entry it was called with. A walk that lost its place would skip
// or repeat a key, which the list in seen would show.
TEST_F(RootTest, WalksTolerateRemovingTheCurrentEntry) {
   for (Pelko::U32 i : {1u, 2u, 3u}) {
      root->labelIs(i, "l");
      root->memberIs(i);
      root->portIs(i, 0);
      root->speedIs(std::to_string(i), i);
   }
   std::vector<std::string> seen;
   root->labelForEach([&](Pelko::U32 k, std::string const&) {
      seen.push_back("label" + std::to_string(k));
      root->labelDel(k);
   });
   root->memberForEach([&](Pelko::U32 k) {
      seen.push_back("member" + std::to_string(k));
      root->memberDel(k);
   });
   root->portForEach([&](Pelko::U32 k, Pelko::Ptr<Kt::Port> const& p) {
      seen.push_back("port" + std::to_string(p->id()));
      root->portDel(k);
   });
   root->speedForEach([&](std::string const& k, Pelko::U32) {
      seen.push_back("speed" + k);
      root->speedDel(k);
   });
   EXPECT_EQ(seen, (std::vector<std::string>{"label1", "label2", "label3", "member1", "member2",
                                             "member3", "port1", "port2", "port3", "speed1",
                                             "speed2", "speed3"}));
   EXPECT_EQ(root->labelSize() + root->memberSize() + root->portSize() + root->speedSize(), 0u);
}

TEST_F(RootTest, KeysWalkInCollectionOrder) {
   for (char const* g : {"b", "a"}) root->groupIs(g);
   std::vector<std::string> keys;
   // A null pointer ends the walk, and groupNextKey is given the current key to find the next.
   // Getting b before a shows insertion order, not sorted order.
   for (auto const* k = root->groupFirstKey(); k; k = root->groupNextKey(*k)) keys.push_back(*k);
   EXPECT_EQ(keys, (std::vector<std::string>{"b", "a"}));
}

TEST_F(RootTest, TableIndexBeyondTheTableIsRefused) {
   // Being a void lambda, it lets FAIL() return from the helper alone, so the second check still
   // runs.
   auto expectIndexError = [](std::function<void()> const& f, char const* text) {
      try {
         f();
         FAIL() << "no IndexException";
      } catch (Pelko::IndexException const& e) {
         EXPECT_STREQ(e.what(), text);
      }
   };
   expectIndexError([&] { root->level(std::size_t(6)); },
                    "cannot access index 6 of an array with size 6");
   expectIndexError([&] { root->levelIs(Kt::Slot(9), 1); },
                    "cannot access index 9 of an array with size 6");
   EXPECT_TRUE(rec.take().empty());
   EXPECT_EQ(root->level(std::size_t(5)), 7);  // the invalid value's slot exists
}

TEST(GeneratedEntities, ChildrenOutlivingTheirParentDoNotPointBack) {
   auto root = Kt::Root::RootIs("root");
   auto port = root->portIs(1, 0);
   auto status = root->statusIs(1);
   // Drops the one reference the test holds to the root, while port and status keep the children
   // alive.
   root = nullptr;
   EXPECT_EQ(port->parent(), nullptr);
   EXPECT_EQ(status->parent(), nullptr);
}

TEST(GeneratedEntities, DerivedTypesTakeTheBaseArgumentsFirstAndPublishBothLevels) {
   auto leaf = Kt2::Leaf::LeafIs(1, 2, "tag", "leaf");
   // No text functions are needed: the three attributes written below publish without a key, and
   // one with a key would be recorded as "?".
   Recorder rec{*leaf, {}};
   EXPECT_EQ(leaf->id(), 1u);
   EXPECT_EQ(leaf->weight(), 2);
   EXPECT_EQ(leaf->tag(), "tag");
   EXPECT_EQ(leaf->depth(), 4);
   leaf->enabledIs(true);
   leaf->extraIs(5);
   leaf->depthIs(1);
   EXPECT_EQ(rec.take(), (std::vector<Change>{{Kt2::Leaf::Attr::enabled, ""},
                                              {Kt2::Leaf::Attr::extra, ""},
                                              {Kt2::Leaf::Attr::depth, ""}}));
   // The special child made through a Leaf is a Kt::Special, compared by the address of its type
   // info. Key 7 exists after this, so another third argument is refused.
   auto special = leaf->specialIs(7, 0, "s");
   EXPECT_EQ(special->typeInfo(), &Kt::Special::typeInfoStatic());
   EXPECT_THROW(leaf->specialIs(7, 0, "other"), Pelko::ReinstantiationException);
}

TEST(GeneratedEntities, DirBasedTypeKeepsItsEntriesAndItsOwnCollection) {
   auto reg = Kt::Inner::Registry::RegistryIs("reg");
   // With no text functions, a key published here would be recorded as "?", so the checks below
   // compare attributes alone.
   Recorder rec{*reg, {}};
   reg->entryIs("any", Kt::Root::RootIs());
   auto config = reg->configIs("c1");
   EXPECT_EQ(config->name(), "c1");
   EXPECT_EQ(config->Kiv::Entity::name(), "c1");
   EXPECT_EQ(reg->entries(), 1u);
   EXPECT_EQ(reg->configSize(), 1u);
   auto changes = rec.take();
   // ASSERT stops the test here on a wrong size, since the lines below index both elements.
   ASSERT_EQ(changes.size(), 2u);
   EXPECT_EQ(changes[0].attr, Kiv::Dir::Attr::entry);
   EXPECT_EQ(changes[1].attr, Kt::Inner::Registry::Attr::config);
}

}  // namespace
