/*
 * Keeps an index from interface to the keys of the service policies that list it, for one
 * container. The constructor watches the container and indexes each entry through entryChanged;
 * later reports reach entryChanged when an entry changes and intfChanged when one interface does.
 * Both read the current state before they update the index through listedIs, so a repeated report
 * does no harm.
 */
#include "Qos/Input/ServicePolicyListing.h"

namespace Qos::Agent {

template <class Container>
ServicePolicyListing<Container>::ServicePolicyListing(Pelko::Ptr<Container const> const& container)
    : container_(container) {
   containerWatch_ = watch<ContainerWatch>(container_);
   container_->servicePolicyConfigForEach(
       [&](Qos::ServicePolicyKey const& key, auto const&) { entryChanged(key); });
}

// The watches point back to this object, so each one is detached before the members go.
template <class Container>
ServicePolicyListing<Container>::~ServicePolicyListing() {
   unwatch(containerWatch_);
   for (auto const& [key, w] : entries_) unwatch(w);
}

template <class Container>
template <class Watch, class E>
Pelko::Ptr<Watch> ServicePolicyListing<Container>::watch(Pelko::Ptr<E const> const& entity) {
   auto w = Pelko::make<Watch>(entity, this);
   w->hasNotificationActiveIs(true);
   return w;
}

template <class Container>
template <class Watch>
void ServicePolicyListing<Container>::unwatch(Pelko::Ptr<Watch> const& watch) {
   // The owner is cleared first: a report that still arrives finds null and is ignored.
   watch->ownerIs(nullptr);
   watch->hasNotificationActiveIs(false);
}

template <class Container>
void ServicePolicyListing<Container>::listedIs(Qos::ServicePolicyKey const& key,
                                               Plexa::IntfId const& intf, bool listed) {
   if (listed) {
      listing_[intf].insert(key);
      return;
   }
   auto const it = listing_.find(intf);
   if (it == listing_.end()) return;
   it->second.erase(key);
   // Empty sets are removed, so that listing() answers null when no policy lists the interface.
   if (it->second.empty()) listing_.erase(it);
}

// The interfaces of the entry followed so far leave the listing, those of
// the one that stands now come in.
template <class Container>
void ServicePolicyListing<Container>::entryChanged(Qos::ServicePolicyKey const& key) {
   auto const now = container_->servicePolicyConfig(key);
   auto const it = entries_.find(key);
   if (it != entries_.end()) {
      // The same entity needs no rebuild, as its own watch reports interface changes. When an
      // entry listing 1 and 2 is replaced by one listing 2 and 3, 1 and 2 are taken out and 2 and
      // 3 put in.
      if (it->second->followed() == now) return;
      for (auto const& [intf, value] : it->second->followed()->intfIds())
         listedIs(key, intf, false);
      unwatch(it->second);
      entries_.erase(it);
   }
   if (!now) return;
   entries_.emplace(key, watch<EntryWatch>(now));
   for (auto const& [intf, value] : now->intfIds()) listedIs(key, intf, true);
}

template <class Container>
void ServicePolicyListing<Container>::intfChanged(Qos::ServicePolicyKey const& key,
                                                  Plexa::IntfId const& intf) {
   auto const it = entries_.find(key);
   if (it == entries_.end()) return;
   listedIs(key, intf, it->second->followed()->intfIds(intf) != nullptr);
}

// The header declares these two instantiations extern; another container type needs a line in both
// places.
template class ServicePolicyListing<Qos::Input::Config>;
template class ServicePolicyListing<Qos::Config>;

}  // namespace Qos::Agent
