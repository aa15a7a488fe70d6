/*
 * Keeps a tree of followers in step with a tree of configured entities. A write enters at
 * onAttribute, where the shape's verdict decides how many children are followed again: none, one
 * or all. The event climbs the owner chain through eventReached before the children change, and
 * subtreeChanged climbs it afterwards, so the top owner hears the detail first and the request to
 * mirror last. A full refollow drops children the shape no longer visits, and stale_ forces one
 * after deliveries were off.
 */
#include "Qos/Sm/ConfigTreeFollower.h"

#include <set>

#include "platform/Pelko/Assertion.h"

namespace Qos::Agent {

namespace {

Pelko::WorkCount visited("Qos::Agent::ConfigTreeFollower entries visited");

class Refollow : public ConfigTreeVisit {
public:
   Refollow(NestedColl<std::string, ConfigTreeFollower>& children, ConfigTreeFollower& parent,
            bool zombie)
       : children_(children), parent_(parent), zombie_(zombie) {}

   void child(std::string const& key, Pelko::Ptr<Kiv::Entity const> const& entity,
              ConfigTreeShape const& shape) override {
      visited.add();
      seen.insert(key);
      followTree(children_, key, entity, &parent_, shape, zombie_);
   }

   std::set<std::string> seen;

private:
   NestedColl<std::string, ConfigTreeFollower>& children_;
   ConfigTreeFollower& parent_;
   bool zombie_;
};

// Follows the one child a write changed, or lets its follower go.
class RefollowEntry : public ConfigTreeVisit {
public:
   RefollowEntry(NestedColl<std::string, ConfigTreeFollower>& children, ConfigTreeFollower& parent,
                 bool zombie)
       : children_(children), parent_(parent), zombie_(zombie) {}

   void child(std::string const& key, Pelko::Ptr<Kiv::Entity const> const& entity,
              ConfigTreeShape const& shape) override {
      visited.add();
      followTree(children_, key, entity, &parent_, shape, zombie_);
   }

private:
   NestedColl<std::string, ConfigTreeFollower>& children_;
   ConfigTreeFollower& parent_;
   bool zombie_;
};

}  // namespace

// The shape is kept by address, so it must outlive the follower.
ConfigTreeFollower::ConfigTreeFollower(Pelko::Ptr<Kiv::Entity const> const& entity,
                                       ConfigTreeOwner* owner, ConfigTreeShape const& shape)
    : NestedSm(entity, owner), shape_(&shape) {
   // Sent before refollow() makes the children, so an owner hears of a parent before its
   // descendants. Construction itself sends no report.
   if (entity) reach({ConfigTreeEvent::made});
   refollow();
}

ConfigTreeFollower::~ConfigTreeFollower() {
   Pelko::endingOnUncaught(__FILE__, __LINE__, [&] { children_.delAll(); });
}

Pelko::WorkCount const& ConfigTreeFollower::entriesVisited() {
   return visited;
}

ConfigTreeWrite ConfigTreeFollower::written(Pelko::FieldId attr, void const* key) const {
   if (stale_ || !shape_->written) return ConfigTreeWrite::any;
   return shape_->written(attr, key);
}

void ConfigTreeFollower::onAttribute(Pelko::FieldId attr, void const* key) {
   if (zombie()) return;
   ConfigTreeWrite const kind = written(attr, key);
   if (kind == ConfigTreeWrite::unfollowed) return;
   // The owner's callbacks below may drop the last other reference to this follower; the anchor
   // keeps it alive until report() returns.
   Pelko::Ptr<ConfigTreeFollower> const anchor(this);
   reach({ConfigTreeEvent::attribute, attr, key});
   if (kind == ConfigTreeWrite::any) {
      refollow();
   } else if (kind == ConfigTreeWrite::entry) {
      // Read only after reach(), whose callbacks may have changed the binding. A shape whose
      // written() can answer entry must supply entry(), which is called unchecked.
      if (Pelko::Ptr<Kiv::Entity const> const entity = notifier()) {
         RefollowEntry visit(children_, *this, zombie());
         shape_->entry(*entity, attr, key, visit);
      }
   }
   report();
}

void ConfigTreeFollower::onNotifier() {
   Pelko::Ptr<ConfigTreeFollower> const anchor(this);
   if (notifier()) reach({ConfigTreeEvent::rebound});
   // With no entity nothing is visited, so every child is removed, and no report follows.
   refollow();
   if (!zombie() && notifier()) report();
}

void ConfigTreeFollower::reach(ConfigTreeEvent const& event) {
   ConfigTreePath path{this};
   eventReached(path, event);
}

void ConfigTreeFollower::eventReached(ConfigTreePath& path, ConfigTreeEvent const& event) {
   if (zombie() || !owner()) return;
   // Each ancestor puts itself in front: an event at C under B under A grows from {C} to {B, C} to
   // {A, B, C}. The test stops the starting follower from being added twice.
   if (path.front() != this) path.insert(path.begin(), this);
   owner()->eventReached(path, event);
}

void ConfigTreeFollower::report() {
   if (!zombie() && owner()) owner()->subtreeChanged(*this);
}

void ConfigTreeFollower::subtreeChanged(ConfigTreeFollower&) {
   report();
}

void ConfigTreeFollower::hasNotificationActiveIs(bool active) {
   // Switching back on does not clear the mark; only a full refollow does.
   if (!active) stale_ = true;
   NestedSm::hasNotificationActiveIs(active);
   children_.notificationActiveIs(active);
}

void ConfigTreeFollower::kivDoZombieReactors(bool zombie) {
   NestedSm::kivDoZombieReactors(zombie);
   children_.zombieIs(zombie);
}

std::size_t ConfigTreeFollower::followerCount() const {
   std::size_t n = 1;
   children_.forEach([&](std::string const&, ConfigTreeFollower& c) { n += c.followerCount(); });
   return n;
}

void ConfigTreeFollower::refollow() {
   Pelko::Ptr<Kiv::Entity const> const entity = notifier();
   Refollow visit(children_, *this, zombie());
   if (entity) shape_->children(*entity, visit);
   // Keys are gathered first because deleting inside forEach would change the collection being
   // walked.
   std::set<std::string> gone;
   children_.forEach([&](std::string const& key, ConfigTreeFollower&) {
      visited.add();
      if (!visit.seen.count(key)) gone.insert(key);
   });
   for (auto const& key : gone) children_.del(key);
   // Only a follower that takes deliveries sees every write from here on.
   stale_ = !notificationActive();
}

}  // namespace Qos::Agent
