// The JSON form of generated entities: a written entity read into a fresh
// one made by type name writes the same again, and reading errors name the
// attribute path.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/Kiv/Reflection.h"
#include "platform/Kiv/ReflectionJson.h"
#include "platform/Pelko/Duration.h"
#include "tests/tools/KtCoreEntities.h"
#include "tests/tools/KtLeafEntities.h"
#include "tests/tools/KtMoreEntities.h"
#include "tests/tools/KtValuesJson.h"
#include "tests/tools/Recorder.h"

namespace {

using nlohmann::json;

// Writes e, reads that into a fresh entity of the same type name and
// returns both writings.
std::pair<json, json> roundTrip(Kiv::Entity const& e) {
   // The writing holds the type name beside the value; the type picks what to create and the value
   // alone is read into it. The name of the entity is passed on separately.
   json first = Kiv::entityToJson(e);
   auto fresh = Kiv::TypeRegistry::instance().create(first["type"].get<std::string>(), e.name());
   // Not an ASSERT, which can't be used in a function that returns a value. The null json returned
   // below makes the comparison in the caller fail as well.
   EXPECT_TRUE(fresh);
   if (!fresh) return {first, json()};
   Kiv::entityFromJson(*fresh, first["value"]);
   return {first, Kiv::entityToJson(*fresh)};
}

TEST(GeneratedJson, RootRoundTripsWithEveryKind) {
   auto root = Kt::Root::RootIs("root");
   root->modeIs(Kt::Mode(1));
   root->changesIs(4);
   root->limitIs(300);
   root->levelIs(Kt::Slot(2), 9);
   // A slot set to 0 differs from one never set: the writing must hold "5": 0 and leave out the
   // slots not set.
   root->levelIs(Kt::Slot(5), 0);
   root->labelIs(10, "ten");
   root->labelIs(2, "two");
   root->speedIs("b", 1);
   root->speedIs("a", 2);
   // Added in falling order, but expected as [3, 8]. The order counts here because member is
   // written as a JSON array, while the order of keys in a JSON object doesn't affect the
   // comparison.
   root->memberIs(8);
   root->memberIs(3);
   auto port = root->portIs(4, 2);
   port->enabledIs(true);
   port->queueIs(1, 100);
   root->portIs(1, 0);
   root->groupIs("g1")->portIs(4);
   root->statusIs(3)->textIs("up");
   root->timeoutIs(Pelko::infinity());

   auto [first, second] = roundTrip(*root);
   EXPECT_EQ(first, second);
   // The comparison of the two writings would miss an attribute lost in both, so the whole form is
   // pinned too. The empty watcher table is written as {}, while peer, which is not set, is left
   // out.
   EXPECT_EQ(first, json::parse(R"({"type": "Kt::Root", "value": {
      "mode": 1, "changes": 4, "limit": 300, "level": {"2": 9, "5": 0},
      "label": {"2": "two", "10": "ten"}, "speed": {"b": 1, "a": 2}, "member": [3, 8],
      "port": {"1": {"id": 1, "weight": 0, "enabled": false, "queue": {}},
               "4": {"id": 4, "weight": 2, "enabled": true, "queue": {"1": 100}}},
      "group": {"g1": {"name": "g1", "port": [4]}},
      "status": {"version": 3, "text": "up"},
      "timeout": "inf", "watcher": {}}})"));
}

TEST(GeneratedJson, InheritedDirBasedAndCrossLibraryTypesRoundTrip) {
   // The setters below reach up the chain of bases: queue comes from Kt::Port, note from
   // Kt::Special and depth from Kt2::Leaf itself.
   auto leaf = Kt2::Leaf::LeafIs(1, 2, "t", "leaf");
   leaf->queueIs(3, 30);
   leaf->noteIs("n");
   leaf->depthIs(9);
   leaf->specialIs(5, 1, "x")->extraIs(55);
   auto reg = Kt::Inner::Registry::RegistryIs("reg");
   reg->countIs(2);
   reg->configIs("c")->modeIs(Kt::Mode(1));
   // Entries of a directory may be of different types, here a Kiv::Dir and a Kt::Root, so each is
   // written with its own type. Entries of special are not: their type is fixed by the attribute.
   reg->entryIs("sub", Kiv::Dir::DirIs("sub"));
   reg->entryIs("root", Kt::Root::RootIs("root"));

   for (Kiv::Entity const* e : std::vector<Kiv::Entity const*>{leaf.ptr(), reg.ptr()}) {
      auto [first, second] = roundTrip(*e);
      EXPECT_EQ(first, second) << first.dump(1);
   }
   auto written = Kiv::entityToJson(*leaf)["value"];
   EXPECT_EQ(written["tag"], "t");
   EXPECT_EQ(written["special"]["5"]["extra"], 55);
   EXPECT_EQ(Kiv::entityToJson(*reg)["value"]["sub"]["type"], "Kiv::Dir");
}

TEST(GeneratedJson, ReferencesAndEntityArgumentsAreWrittenAsNames) {
   auto root = Kt::Root::RootIs("root");
   auto peer = Kt::Root::RootIs("peer1");
   root->peerIs(peer);
   root->watcherIs("w", peer);
   auto value = Kiv::entityToJson(*root)["value"];
   EXPECT_EQ(value["peer"], "peer1");
   EXPECT_EQ(value["watcher"]["w"]["target"], "peer1");

   // Reading keeps them: they are not read, and the existing entry keeps
   // its entity argument.
   Kiv::entityFromJson(*root, value);
   EXPECT_EQ(root->peer(), peer);
   EXPECT_EQ(root->watcher("w")->target(), peer);
}

TEST(GeneratedJson, ReadingPublishesAndNullRemoves) {
   auto root = Kt::Root::RootIs("root");
   root->limitIs(1);
   root->labelIs(1, "one");
   root->portIs(2, 0);
   root->statusIs(1);
   using A = Kt::Root::Attr;
   // Made after the setters above, so that just the changes from reading are recorded. label and
   // port are given the type of their keys and show up with "1" and "2"; limit and status have no
   // key and show up with an empty one.
   KtTest::Recorder rec{
       *root, {{A::label, KtTest::keyAs<Pelko::U32>()}, {A::port, KtTest::keyAs<Pelko::U32>()}}};
   Kiv::entityFromJson(*root, json::parse(R"({"limit": null, "label": {"1": null},
                                              "port": {"2": null}, "status": null})"));
   EXPECT_FALSE(root->limit());
   // Both sizes are unsigned, so a sum of 0 means that both tables are empty.
   EXPECT_EQ(root->labelSize() + root->portSize(), 0u);
   EXPECT_FALSE(root->status());
   // The order is that of the sorted keys of the parsed object: label before limit, though both
   // the text and the declaration of Kt::Root have limit first.
   EXPECT_EQ(rec.take(), (std::vector<KtTest::Change>{
                             {A::label, "1"}, {A::limit, ""}, {A::port, "2"}, {A::status, ""}}));
}

TEST(GeneratedJson, ExistingEntriesAreUpdatedInPlace) {
   auto root = Kt::Root::RootIs("root");
   auto port = root->portIs(2, 5);
   // The text names no weight, so the 5 given at creation must stay. Were the entry made anew, the
   // pointer comparison below would fail.
   Kiv::entityFromJson(*root, json::parse(R"({"port": {"2": {"enabled": true}}})"));
   EXPECT_EQ(root->port(2), port);
   EXPECT_TRUE(port->enabled());
   EXPECT_EQ(port->weight(), 5);
}

struct ErrorCase {
   char const* type;
   char const* value;
   // Attribute names, keys and array positions joined by slashes. Positions count from 0: in [1,
   // "a"] the faulty element is member/1.
   char const* where;
   char const* reason;  // a part of the reason
};

TEST(GeneratedJson, ErrorsNameTheAttributePath) {
   // Range errors follow the type of the attribute: 70000 is too large for the U16 limit, 300 for
   // the U8 range of weight. A faulty key is named by the path up to that key, as with level/9,
   // where the slots end at 5. An id inside a port entry is accepted only if it equals the key. A
   // new watcher fails because its target is not read, while an existing one keeps its own. A name
   // that Kt::Inner::Registry doesn't declare, such as e1, is taken as a directory entry and so
   // needs a type.
   ErrorCase const cases[] = {
       {"Kt::Root", R"({"bogus": 1})", "bogus", "unknown attribute"},
       {"Kt::Root", R"({"mode": "x"})", "mode", "type must be number"},
       {"Kt::Root", R"({"mode": 9})", "mode",
        "Kt::Mode::value < Kt::Mode::min or > Kt::Mode::invalid not allowed"},
       {"Kt::Root", R"({"limit": 70000})", "limit", "expected an integer from 0 to 65535"},
       {"Kt::Root", R"({"changes": -1})", "changes", "expected an integer from 0 to 4294967295"},
       {"Kt::Root", R"({"changes": 1.5})", "changes", "expected an integer"},
       {"Kt::Root", R"({"level": {"9": 1}})", "level/9",
        "cannot access index 9 of an array with size 6"},
       {"Kt::Root", R"({"level": {"x": 1}})", "level/x", "not a number in range: x"},
       {"Kt::Root", R"({"level": []})", "level", "expected an object"},
       {"Kt::Root", R"({"member": [1, "a"]})", "member/1", "expected an integer"},
       {"Kt::Root", R"({"port": {"3": {"queue": {"1": "x"}}}})", "port/3/queue/1",
        "expected an integer"},
       {"Kt::Root", R"({"port": {"3": {"weight": 300}}})", "port/3/weight",
        "expected an integer from 0 to 255"},
       {"Kt::Root", R"({"port": {"3": {"id": 4}}})", "port/3/id", "expected the key 3"},
       {"Kt::Root", R"({"port": {"3": {"colour": 4}}})", "port/3/colour", "unknown attribute"},
       {"Kt::Root", R"({"group": {"waytoolongname": {}}})", "group/waytoolongname",
        "Kiv::String::bytes > maxLength() not allowed"},
       {"Kt::Root", R"({"watcher": {"w": {}}})", "watcher/w", "argument target is null"},
       {"Kt::Root", R"({"status": 5})", "status", "expected an object"},
       {"Kt::Root", R"({"timeout": true})", "timeout", "expected a number"},
       {"Kt::Inner::Registry", R"({"config": {"a": {"mode": 7}}})", "config/a/mode", "Kt::Mode"},
       {"Kt::Inner::Registry", R"({"e1": {"value": {}}})", "e1", "needs a \"type\" string"},
       {"Kt::Inner::Registry", R"({"e1": {"type": "Kt::Root", "value": {"mode": 8}}})", "e1/mode",
        "Kt::Mode"},
       {"Kt2::Leaf", R"({"special": {"1": {"extra": -1}}})", "special/1/extra",
        "expected an integer"},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.value);
      // A new entity for each case, since a failed read may already have changed the one it was
      // given.
      auto e = Kiv::TypeRegistry::instance().create(c.type, "e");
      ASSERT_TRUE(e);
      try {
         Kiv::entityFromJson(*e, json::parse(c.value));
         // Ends the whole test, so the cases after this one don't run. An exception of another
         // type isn't caught below and fails the test through gtest.
         FAIL() << "no JsonError";
      } catch (Kiv::JsonError const& err) {
         EXPECT_EQ(err.where(), c.where);
         EXPECT_NE(err.reason().find(c.reason), std::string::npos) << err.reason();
      }
   }
}

}  // namespace
