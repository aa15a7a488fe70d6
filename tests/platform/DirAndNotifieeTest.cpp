// Directories publish their entries by name; nested reactors follow one
// entity and switch their delivery with the notification-active flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Kiv/Dir.h"
#include "platform/Kiv/NotifieeConst.h"

namespace {

// Puts entries into a directory and checks which changes a subscribed reactor hears, noted as
// attribute id and entry name. A Reactor has to be given its notifier and have its active flag set
// before anything arrives; the tests do the two in either order. onAttribute notes the change
// first and then runs the optional action, so a test can drop references from inside a dispatch.
// It reads the key as a std::string, which fits the directory's entry attribute but not one keyed
// otherwise.
struct Reactor : Kiv::NotifieeConstOf<Kiv::Dir> {
   std::vector<std::string> seen;
   std::function<void()> action;
   void onAttribute(Pelko::FieldId attr, void const* key) override {
      seen.push_back(std::to_string(attr) + ":" + *static_cast<std::string const*>(key));
      if (action) action();
   }
};

struct Other : Kiv::Entity {
   void poke() { publish(300); }
};

TEST(Dir, AddReplaceAndRemovePublishTheEntryWithItsName) {
   auto dir = Kiv::Dir::DirIs("status");
   auto r = Pelko::make<Reactor>();
   r->notifierIs(dir);
   r->hasNotificationActiveIs(true);
   auto a = Pelko::make<Kiv::Dir>("a");
   dir->entryIs("a", a);
   dir->entryIs("a", Pelko::make<Kiv::Dir>("a2"));
   dir->entryIs("b", a);
   EXPECT_EQ(dir->entryDel("a")->name(), "a2");
   EXPECT_EQ(dir->entryDel("a"), nullptr);
   // Adding, replacing and deleting publish the same id, so the record alone doesn't tell them
   // apart. The second delete finds nothing, returns null and publishes nothing: five calls, four
   // records.
   EXPECT_EQ(r->seen, (std::vector<std::string>{"266:a", "266:a", "266:b", "266:a"}));
   EXPECT_EQ(dir->entry("b"), a);
   EXPECT_EQ(a->parent(), dir.ptr());
}

TEST(Notifiee, FollowsOnlyWhileActiveAndRegistered) {
   auto dir = Kiv::Dir::DirIs("d");
   auto r = Pelko::make<Reactor>();
   r->notifierIs(dir);
   dir->entryIs("x", Pelko::make<Kiv::Dir>());
   r->hasNotificationActiveIs(true);
   dir->entryIs("y", Pelko::make<Kiv::Dir>());
   r->isRegisteredNotifieeIs(false);
   dir->entryIs("z", Pelko::make<Kiv::Dir>());
   r->isRegisteredNotifieeIs(true);
   r->hasNotificationActiveIs(false);
   dir->entryIs("w", Pelko::make<Kiv::Dir>());
   // x came before activation, z while unregistered and w while inactive. Becoming active again
   // does not replay what was missed.
   EXPECT_EQ(r->seen, (std::vector<std::string>{"266:y"}));
}

TEST(Notifiee, ANodeOfAnotherTypeCountsAsNone) {
   auto dir = Kiv::Dir::DirIs("d");
   auto r = Pelko::make<Reactor>();
   r->hasNotificationActiveIs(true);
   r->notifierIs(dir);
   r->notifierIs(Pelko::make<Other>());
   EXPECT_EQ(r->notifier(), nullptr);
   // Taking the other entity has also ended the old subscription, so this entry goes unheard.
   dir->entryIs("x", Pelko::make<Kiv::Dir>());
   EXPECT_TRUE(r->seen.empty());
}

TEST(Notifiee, ReactorReleasedByItsOwnHandlerStaysAliveUntilItReturns) {
   auto dir = Kiv::Dir::DirIs("d");
   auto r = Pelko::make<Reactor>();
   r->notifierIs(dir);
   r->hasNotificationActiveIs(true);
   // The handler empties r and still has to reach the object, so it needs a pointer of its own.
   Reactor* raw = r.ptr();
   raw->action = [&] {
      r.reset();                     // last outside reference
      raw->seen.push_back("after");  // still valid: anchored by the dispatch
   };
   dir->entryIs("x", Pelko::make<Kiv::Dir>());
   EXPECT_EQ(r, nullptr);
}

TEST(Entity, SurvivesASubscriberDroppingItsLastReference) {
   auto dir = Kiv::Dir::DirIs("d");
   auto r = Pelko::make<Reactor>();
   r->notifierIs(dir);
   r->hasNotificationActiveIs(true);
   Kiv::Dir* raw = dir.ptr();
   r->action = [&] {
      dir.reset();
      r->notifierIs(nullptr);  // drops the reactor's reference too
   };
   // Called through the plain pointer because the action empties dir while entryIs is still
   // running.
   raw->entryIs("x", Pelko::make<Kiv::Dir>());
   EXPECT_EQ(r->seen.size(), 1u);
}

}  // namespace
