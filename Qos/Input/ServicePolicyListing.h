#pragma once
// Which service policies of one container (a QoS input, or the resolved
// configuration) list each interface, so that the winner rule asks about
// one interface at the cost of the policies that list it instead of a walk
// of every policy. The listing follows the container and each of its
// entries through watches of its own, which no switch or zombie mark of a
// machine stops, and it is built from what the container holds when it is
// made: it answers what the entities hold whoever wrote them.
#include <map>
#include <set>
#include <unordered_map>

#include "Qos/Sm/SmCollections.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/InputEntities.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Plexa/IntfId.h"

namespace Qos::Agent {

template <class Container>
class ServicePolicyListing {
public:
   using Keys = std::set<Qos::ServicePolicyKey>;

   explicit ServicePolicyListing(Pelko::Ptr<Container const> const& container);
   ~ServicePolicyListing();
   ServicePolicyListing(ServicePolicyListing const&) = delete;
   ServicePolicyListing& operator=(ServicePolicyListing const&) = delete;

   Container const& container() const { return *container_; }
   // The keys of the entries that list the interface, in the container's
   // order (the keys' order); null when none does.
   Keys const* listing(Plexa::IntfId const& intf) const {
      auto const it = listing_.find(intf);
      return it == listing_.end() ? nullptr : &it->second;
   }

   // The watches' reports: the entry of the key came, went or was
   // replaced; an interface came to or left the entry of the key.
   void entryChanged(Qos::ServicePolicyKey const& key);
   void intfChanged(Qos::ServicePolicyKey const& key, Plexa::IntfId const& intf);

private:
   class ContainerWatch : public NestedSm<ServicePolicyListing, Container> {
   public:
      using NestedSm<ServicePolicyListing, Container>::NestedSm;
      void onAttribute(Pelko::FieldId attr, void const* key) override {
         Container::kivDispatch(*this, attr, key);
      }
      void onServicePolicyConfig(Qos::ServicePolicyKey const& key) {
         if (auto* const listing = this->owner()) listing->entryChanged(key);
      }
   };
   class EntryWatch : public NestedSm<ServicePolicyListing, Qos::ServicePolicyConfig> {
   public:
      using NestedSm<ServicePolicyListing, Qos::ServicePolicyConfig>::NestedSm;
      void onAttribute(Pelko::FieldId attr, void const* key) override {
         Qos::ServicePolicyConfig::kivDispatch(*this, attr, key);
      }
      void onIntfIds(Plexa::IntfId const& intf) {
         auto const entry = this->followed();
         if (auto* const listing = this->owner(); listing && entry)
            listing->intfChanged(entry->key(), intf);
      }
   };

   template <class Watch, class E>
   Pelko::Ptr<Watch> watch(Pelko::Ptr<E const> const& entity);
   template <class Watch>
   static void unwatch(Pelko::Ptr<Watch> const& watch);
   void listedIs(Qos::ServicePolicyKey const& key, Plexa::IntfId const& intf, bool listed);

   Pelko::Ptr<Container const> container_;
   Pelko::Ptr<ContainerWatch> containerWatch_;
   std::map<Qos::ServicePolicyKey, Pelko::Ptr<EntryWatch>> entries_;
   std::unordered_map<Plexa::IntfId, Keys> listing_;
};

extern template class ServicePolicyListing<Qos::Input::Config>;
extern template class ServicePolicyListing<Qos::Config>;

}  // namespace Qos::Agent
