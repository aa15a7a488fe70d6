// Attribute ids follow 0x80 * level + 2 + index with pinned skips, and the
// reflection describes every type as the schema declares it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/Kt2Entities.h"

namespace {

using Pelko::fieldIdOf;

struct IdCase {
   char const* attr;
   Pelko::FieldId id;
   Pelko::FieldId expected;
};

TEST(GeneratedIds, FollowTheRuleWithPinnedSkips) {
   // fieldIdOf(2, 4) is 0x80 * 2 + 2 + 4 = 0x106. speed is declared next and would get 0x107, but
   // is pinned to 0x108; member goes on from the pin with 0x109, and five more attributes lie
   // between it and watcher at 0x10f. Special::enabled has the same id as Root::mode, because an
   // inherited attribute keeps the id of its declaring level: an id means something only together
   // with its type.
   IdCase const cases[] = {
       {"Root::mode", Kt::Root::Attr::mode, fieldIdOf(2, 0)},
       {"Root::label", Kt::Root::Attr::label, fieldIdOf(2, 4)},
       {"Root::speed (pinned)", Kt::Root::Attr::speed, 0x108},
       {"Root::member (after the pin)", Kt::Root::Attr::member, 0x109},
       {"Root::watcher", Kt::Root::Attr::watcher, 0x10f},
       {"Port::queue", Kt::Port::Attr::queue, fieldIdOf(2, 1)},
       {"Special::note (level 3)", Kt::Special::Attr::note, fieldIdOf(3, 0)},
       {"Special::extra (pinned)", Kt::Special::Attr::extra, 0x190},
       {"Special::enabled (inherited)", Kt::Special::Attr::enabled, fieldIdOf(2, 0)},
       {"Registry::config (on Kiv::Dir)", Kt::Inner::Registry::Attr::config, fieldIdOf(3, 0)},
       {"Registry::entry (of Kiv::Dir)", Kt::Inner::Registry::Attr::entry, 266},
       {"Kt2::Leaf::depth (level 4)", Kt2::Leaf::Attr::depth, fieldIdOf(4, 0)},
       {"Kt2::Leaf::root", Kt2::Leaf::Attr::root, fieldIdOf(4, 2)},
       {"Kt2::Plain::flag (on the node)", Kt2::Plain::Attr::flag, 130},
       {"Kt2::Plain::count (pinned)", Kt2::Plain::Attr::count, 133},
   };
   for (auto const& c : cases) EXPECT_EQ(c.id, c.expected) << c.attr;
}

struct TypeCase {
   char const* name;
   Kiv::TypeInfo const* info;
   // The level that enters the ids. It can't be counted from the bases: Kt::Root and Kt2::Plain
   // both have a null base, yet stand at levels 2 and 1.
   unsigned level;
   Kiv::TypeInfo const* base;
};

TEST(GeneratedReflection, TypesAreRegisteredWithLevelsAndBases) {
   TypeCase const cases[] = {
       {"Kt::Root", &Kt::Root::typeInfoStatic(), 2, nullptr},
       {"Kt::Special", &Kt::Special::typeInfoStatic(), 3, &Kt::Port::typeInfoStatic()},
       {"Kt::Inner::Registry", &Kt::Inner::Registry::typeInfoStatic(), 3,
        &Kiv::Dir::typeInfoStatic()},
       {"Kt::Inner::Config", &Kt::Inner::Config::typeInfoStatic(), 2, nullptr},
       {"Kt2::Leaf", &Kt2::Leaf::typeInfoStatic(), 4, &Kt::Special::typeInfoStatic()},
       {"Kt2::Plain", &Kt2::Plain::typeInfoStatic(), 1, nullptr},
   };
   for (auto const& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(c.info->name, c.name);
      EXPECT_EQ(c.info->level, c.level);
      // Compared by address, like the result of find() below: the type, its derived types and the
      // registry must share one TypeInfo object.
      EXPECT_EQ(c.info->base, c.base);
      EXPECT_EQ(Kiv::TypeRegistry::instance().find(c.name), c.info);
      // Creation by name gets no creation arguments, even for Kt2::Leaf, whose own LeafIs takes
      // several.
      auto made = Kiv::TypeRegistry::instance().create(c.name, "made");
      ASSERT_TRUE(made);
      EXPECT_EQ(made->typeInfo(), c.info);
      EXPECT_EQ(made->name(), "made");
   }
}

TEST(GeneratedReflection, AttributesInDeclarationOrder) {
   struct Expected {
      char const* name;
      Pelko::FieldId id;
      Kiv::AttrKind kind;
      std::string valueType;
      // Empty for the kinds without a key. A set is the reverse: its elements are its keys, so
      // member has a key type and an empty value type.
      std::string keyType;
   };
   using K = Kiv::AttrKind;
   using A = Kt::Root::Attr;
   std::vector<Expected> const expected = {
       {"mode", A::mode, K::value, "Kt::Mode", ""},
       {"changes", A::changes, K::counter, "Pelko::U32", ""},
       {"limit", A::limit, K::optional, "Pelko::U16", ""},
       {"level", A::level, K::table, "Pelko::U8", "Kt::Slot"},
       {"label", A::label, K::ordered, "Pelko::String", "Pelko::U32"},
       {"speed", A::speed, K::hashed, "Pelko::U32", "Pelko::String"},
       {"member", A::member, K::set, "", "Pelko::U32"},
       {"port", A::port, K::entities, "Kt::Port", "Pelko::U32"},
       {"group", A::group, K::entities, "Kt::Group", "Kt::Name"},
       {"status", A::status, K::entity, "Kt::Status", ""},
       {"peer", A::peer, K::ref, "Kt::Root const", ""},
       {"timeout", A::timeout, K::value, "Pelko::Duration", ""},
       {"watcher", A::watcher, K::entities, "Kt::Watcher", "Pelko::String"},
   };
   auto const& attrs = Kt::Root::typeInfoStatic().attrs;
   // Fatal, since the loop indexes both lists by the size of attrs and would read past the end of
   // expected if attrs were longer.
   ASSERT_EQ(attrs.size(), expected.size());
   for (std::size_t i = 0; i < attrs.size(); ++i) {
      SCOPED_TRACE(expected[i].name);
      EXPECT_STREQ(attrs[i].name, expected[i].name);
      EXPECT_EQ(attrs[i].id, expected[i].id);
      EXPECT_EQ(attrs[i].kind, expected[i].kind);
      EXPECT_EQ(attrs[i].valueType, expected[i].valueType);
      EXPECT_EQ(attrs[i].keyType, expected[i].keyType);
   }
}

TEST(GeneratedReflection, CreationArgumentsAreAttributesWithoutIds) {
   // The attributes of the base come first, those of Kt::Special after them, with the creation
   // arguments (id, weight, tag) in their places among the rest.
   auto all = Kt::Special::typeInfoStatic().allAttrs();
   std::vector<std::string> names;
   for (auto const& a : all) names.push_back(a.name);
   EXPECT_EQ(names, (std::vector<std::string>{"id", "weight", "enabled", "queue", "tag", "note",
                                              "extra"}));
   // The id rule adds at least 2, so 0 can't be the id of an attribute numbered by it.
   EXPECT_EQ(all[0].id, 0);
   EXPECT_EQ(all[0].kind, Kiv::AttrKind::value);
}

}  // namespace
