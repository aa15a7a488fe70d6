#pragma once
// Follows one configured entity and, through followers of its own, every
// entity below it; any change anywhere in the subtree is reported to the
// owner as a change of the whole subtree, which the owner mirrors again in
// one idempotent pass. Adding, rebinding and start-up therefore all reach
// the same mirror, and an entity that arrives already filled is mirrored
// whole. What lies below an entity is told by its shape, which may also
// tell which writes reach the subtree and which one child a write changes.
#include <cstddef>
#include <string>
#include <vector>

#include "Qos/Sm/SmCollections.h"
#include "Qos/Sm/SmDispatch.h"
#include "platform/Kiv/Entity.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/WorkCount.h"

namespace Qos::Agent {

class ConfigTreeFollower;

// What reached one follower, before its subtree reports the change: a change
// of one attribute of its entity (with the key of a changed collection
// entry), or its binding to an entity, made for it or put in the place of
// the one it followed.
struct ConfigTreeEvent {
   enum Kind { attribute, made, rebound };
   Kind kind = attribute;
   Pelko::FieldId attr = 0;
   void const* key = nullptr;

   // The key of the changed entry, as the collection of `attr` types it.
   template <class K>
   K const& keyAs() const {
      return keyOf<K>(key);
   }
};

// The followers from the top of a subtree down to the one an event reached.
using ConfigTreePath = std::vector<ConfigTreeFollower const*>;

// Receives the changes of a subtree: a parent follower, or the machine for
// a follower at the top (which it is handed).
class ConfigTreeOwner {
public:
   virtual void subtreeChanged(ConfigTreeFollower& top) = 0;
   // Runs before the subtree reports the change that brought it; the path
   // ends at the follower it reached.
   virtual void eventReached(ConfigTreePath& path, ConfigTreeEvent const& event) {
      (void)path;
      (void)event;
   }

protected:
   ~ConfigTreeOwner() = default;
};

struct ConfigTreeShape;

// Visits the entities right below one entity, each under a key unique
// among them.
class ConfigTreeVisit {
public:
   virtual void child(std::string const& key, Pelko::Ptr<Kiv::Entity const> const& entity,
                      ConfigTreeShape const& shape) = 0;

protected:
   ~ConfigTreeVisit() = default;
};

// What a write of one attribute is to the follower of the entity.
enum class ConfigTreeWrite {
   unfollowed,  // reaches nothing the follower follows: no refollow, no report
   value,       // followed; no child changes
   entry,       // changes the child of one entry, which was visited (as null
                // when the entry went)
   any,         // may change any child: every one is refollowed
};

struct ConfigTreeShape {
   void (*children)(Kiv::Entity const& entity, ConfigTreeVisit& visit);
   // Tells one write apart; null: every write is followed and may change
   // any child.
   ConfigTreeWrite (*written)(Pelko::FieldId attr, void const* key) = nullptr;
   // Visits the child of the entry a write of kind `entry` changed, null
   // when the entry went.
   void (*entry)(Kiv::Entity const& entity, Pelko::FieldId attr, void const* key,
                 ConfigTreeVisit& visit) = nullptr;
};

class ConfigTreeFollower : public NestedSm<ConfigTreeOwner, Kiv::Entity>, public ConfigTreeOwner {
public:
   ConfigTreeFollower(Pelko::Ptr<Kiv::Entity const> const& entity, ConfigTreeOwner* owner,
                      ConfigTreeShape const& shape);
   ~ConfigTreeFollower() override;

   void onAttribute(Pelko::FieldId attr, void const* key) override;
   void hasNotificationActiveIs(bool active) override;
   void kivDoZombieReactors(bool zombie) override;
   void subtreeChanged(ConfigTreeFollower& from) override;
   void eventReached(ConfigTreePath& path, ConfigTreeEvent const& event) override;

   // The followers of the whole subtree, this one included.
   std::size_t followerCount() const;
   // Entries looked at to refollow: children visited and followers checked.
   static Pelko::WorkCount const& entriesVisited();

protected:
   void onNotifier() override;

private:
   // The child followers follow the entities now below the followed one.
   void refollow();
   // What a write is to this follower (every write is `any` while stale).
   ConfigTreeWrite written(Pelko::FieldId attr, void const* key) const;
   void report();
   void reach(ConfigTreeEvent const& event);

   ConfigTreeShape const* shape_;
   // Writes may have passed unseen (switched off since the last refollow
   // of every child): the next write refollows every child.
   bool stale_ = true;
   NestedColl<std::string, ConfigTreeFollower> children_;
};

// The follower of `key` in `coll` follows `entity` (made with `shape` when
// new); none when the entity is absent.
template <class Key, class E>
void followTree(NestedColl<Key, ConfigTreeFollower>& coll, Key const& key,
                Pelko::Ptr<E const> const& entity, ConfigTreeOwner* owner,
                ConfigTreeShape const& shape, bool ownerZombie) {
   if (!entity) {
      coll.del(key);
      return;
   }
   Pelko::Ptr<Kiv::Entity const> const e(entity);
   coll.is(key, e, ownerZombie, [&] { return Pelko::make<ConfigTreeFollower>(e, owner, shape); });
}

}  // namespace Qos::Agent
