#pragma once
// The lifecycle every child state machine shares, written once: the factory
// that switches the machine on, the subscription to the followed entity
// made at construction and left at destruction, switching on and off, the
// zombie mark, the dispatch that keeps the machine alive for the call, and
// the raw pointer to the owner that the owner clears when it lets the
// machine go.
//
// A machine derives from ChildSm<Machine, Followed, Owner> and defines the
// typed hooks of the attributes it follows (onX() for a single-valued
// attribute x, onX(key) for a keyed one, generated with the entity), which
// run unless it is a zombie; a machine that reacts also as a zombie defines
// onFollowed(attr, key) instead. It may define onNotificationActive(bool)
// and onZombie(bool) for what it owns besides (both run after the
// skeleton's own part).
#include <utility>

#include "Qos/Sm/SmCollections.h"
#include "Qos/Sm/SmDispatch.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Publisher.h"

namespace Qos::Agent {

template <class Machine, class Followed, class Owner>
class ChildSm : public Pelko::Node {
public:
   using FollowedEntity = Followed;
   using OwnerType = Owner;

   // The owner; null once the owner has let the machine go.
   Owner* configSm() const { return owner_; }
   void configSmIs(Owner* owner) { owner_ = owner; }
   Pelko::Ptr<Followed const> const& followed() const { return followed_; }

   void hasNotificationActiveIs(bool active) {
      if (active == notificationActive()) return;
      notificationActiveFlagIs(active);
      subscriptionIs(sub_, followed_, &dispatch, active);
      self().onNotificationActive(active);
   }
   void kivDoZombieReactors(bool zombie) override {
      if (zombie == this->zombie()) return;
      zombieFlagIs(zombie);
      self().onZombie(zombie);
   }

protected:
   // Constructs the machine and switches it on.
   template <class... Args>
   static Pelko::Ptr<Machine> switchedOn(Args&&... args) {
      auto sm = Pelko::make<Machine>(std::forward<Args>(args)...);
      sm->hasNotificationActiveIs(true);
      return sm;
   }

   // Follows the entity (when there is one) from here on; should the
   // machine's own construction throw, the slot leaves it again.
   ChildSm(Pelko::Ptr<Followed const> followed, Owner* owner)
       : followed_(std::move(followed)), owner_(owner) {
      subscriptionIs(sub_, followed_, &dispatch, true);
   }
   ~ChildSm() override {
      sub_.unsubscribe();
      notificationActiveFlagIs(false);
      zombieFlagIs(true);
   }

   void onFollowed(Pelko::FieldId attr, void const* key) {
      if (!zombie()) Followed::kivDispatch(self(), attr, key);
   }
   void onNotificationActive(bool) {}
   void onZombie(bool) {}

private:
   Machine& self() { return static_cast<Machine&>(*this); }

   static void dispatch(Pelko::Publisher const*, Pelko::Subscriber* subscriber, Pelko::FieldId attr,
                        void const* key, void const*) {
      runGuarded(static_cast<Machine*>(subscriber->owner()),
                 [&](Machine& sm) { sm.onFollowed(attr, key); });
   }

   Pelko::Ptr<Followed const> followed_;
   Owner* owner_;
   Pelko::Subscriber sub_{this, nullptr};
};

}  // namespace Qos::Agent
