#pragma once
// A reactor's single child reactor, held by counted reference: it follows
// one entity, or goes when there is none.
#include <utility>

#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

// Takes the child out (a zombie without owner and without deliveries) and
// answers the entity it followed; null when there was no child.
template <class Child>
auto singleReactorDel(Pelko::Ptr<Child>& child) -> decltype(child->followed()) {
   if (!child) return nullptr;
   Pelko::Ptr<Child> const gone = std::exchange(child, nullptr);
   auto followed = gone->followed();
   gone->kivDoZombieReactors(true);
   gone->ownerIs(nullptr);
   gone->hasNotificationActiveIs(false);
   return followed;
}

// The child follows cfg, or goes when cfg is null; true when what it
// follows changed. A new one takes the owner's notification state, and
// every one the owner's zombie mark.
template <class Child, class Owner, class Followed>
bool singleReactorIs(Pelko::Ptr<Child>& child, Owner* owner,
                     Pelko::Ptr<Followed const> const& cfg) {
   if (!cfg) return bool(singleReactorDel(child));
   if (child) {
      if (child->followed() == cfg) return false;
      child->notifierIs(cfg);
   } else {
      child = Pelko::make<Child>(cfg, owner);
      child->hasNotificationActiveIs(owner->notificationActive());
   }
   child->kivDoZombieReactors(owner->zombie());
   return true;
}

}  // namespace Qos::Agent
