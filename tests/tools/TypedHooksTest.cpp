// The typed hooks of a followed entity: each published change reaches the
// follower's hook for its attribute with the key as its type, inherited
// attributes included; an attribute the follower has no hook for is ignored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/Kt2Entities.h"

namespace {

// Follows a Kt::Root with hooks for some of its attributes.
struct RootHooks {
   std::vector<std::string> calls;
   void onMode() { calls.push_back("mode"); }
   void onLevel(Kt::Slot const& s) { calls.push_back("level " + std::to_string(s.value())); }
   void onLabel(Pelko::U32 const& k) { calls.push_back("label " + std::to_string(k)); }
   void onGroup(Kt::Name const& n) { calls.push_back("group " + n.str()); }
};

// Follows a Kt2::Leaf: one hook of its own level, one of a base level.
struct LeafHooks {
   std::vector<std::string> calls;
   void onDepth() { calls.push_back("depth"); }
   void onEnabled() { calls.push_back("enabled"); }
   void onQueue(Pelko::U8 const& q) { calls.push_back("queue " + std::to_string(q)); }
};

template <class E, class H>
class Follower : public Pelko::Node {
public:
   explicit Follower(E const& e) : sub_(this, &dispatch) {
      e.publisher().subscriberAdd(&sub_, false);
   }
   H hooks;

private:
   static void dispatch(Pelko::Publisher const*, Pelko::Subscriber* s, Pelko::FieldId attr,
                        void const* key, void const*) {
      E::kivDispatch(static_cast<Follower*>(s->owner())->hooks, attr, key);
   }
   Pelko::Subscriber sub_;
};

using Calls = std::vector<std::string>;

TEST(TypedHooksTest, ChangesReachTheHookOfTheirAttributeWithTheKeyTyped) {
   auto const root = Kt::Root::RootIs("root");
   auto const f = Pelko::make<Follower<Kt::Root, RootHooks>>(*root);
   root->modeIs(Kt::Mode(1));
   root->levelIs(Kt::Slot(3), 9);
   root->labelIs(7, "seven");
   root->groupIs(Kt::Name("g"));
   root->changesInc();  // no hook: ignored
   root->memberIs(4);   // no hook: ignored
   root->labelDel(7);
   EXPECT_EQ(f->hooks.calls, (Calls{"mode", "level 3", "label 7", "group g", "label 7"}));
}

TEST(TypedHooksTest, InheritedAttributesAreRoutedToo) {
   auto const leaf = Kt2::Leaf::LeafIs(1, 2, "tag");
   auto const f = Pelko::make<Follower<Kt2::Leaf, LeafHooks>>(*leaf);
   leaf->depthIs(5);
   leaf->enabledIs(true);
   leaf->queueIs(2, 10);
   leaf->noteIs("ignored");
   EXPECT_EQ(f->hooks.calls, (Calls{"depth", "enabled", "queue 2"}));
}

}  // namespace
