#pragma once
// Which service policies list an interface and which statuses hold a pair,
// kept in step with the resolved configuration and the status while
// followed: a question about one interface costs what that interface is
// in, not a walk of every service policy. The owner reports a changed
// configuration entry, and the machine of an entry a changed interface,
// before anything acts on the change; the index follows each entry's
// interfaces and the status's pairs itself as well. Every answer is
// checked against the entities, so an answer names only what they hold.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Qos/ClassMap/ServicePolicyOwner.h"
#include "Qos/Sm/FunctionRef.h"
#include "platform/Kiv/NotifieeConst.h"
#include "platform/Pelko/WorkCount.h"

namespace Qos::Agent {

class ServicePolicyIndex {
public:
   explicit ServicePolicyIndex(ServicePolicyInputs const& in) : in_(in) {}
   ~ServicePolicyIndex();
   ServicePolicyIndex(ServicePolicyIndex const&) = delete;
   ServicePolicyIndex& operator=(ServicePolicyIndex const&) = delete;

   // Follows the configuration's and the status's service policies,
   // rebuilt from what they hold, or (off) nothing.
   void followedIs(bool on);
   bool followed() const { return followed_; }

   // The configuration entry of `key` came, went or was replaced: the
   // index follows the one that stands now. Cheap when nothing changed.
   void configEntryChanged(Qos::ServicePolicyKey const& key);
   // An interface came to or left the entry of `key`; cheap when the index
   // has it already.
   void configIntfChanged(Qos::ServicePolicyKey const& key, Plexa::IntfId const& intf);

   // The first configured service policy, in key order, of that map type
   // and direction that lists `intf`; the first status that holds `pair`.
   std::optional<Qos::ServicePolicyKey> firstListing(Qos::MapType type, Qos::Direction direction,
                                                     Plexa::IntfId const& intf) const;
   std::optional<Qos::ServicePolicyKey> firstHolding(Qos::MapType type, Qos::Direction direction,
                                                     Qos::IntfPairKey const& pair) const;
   // Every configured service policy of that map type and direction that
   // holds `pair` in its status, in key order.
   void forEachHolding(Qos::MapType type, Qos::Direction direction, Qos::IntfPairKey const& pair,
                       FunctionRef<void(Qos::ServicePolicyKey const&)> fn) const;
   // Every interface that is `lag` or one of its sub-interfaces, with the
   // entry that lists it, in the configuration's order (by key, then the
   // entry's own order).
   void forEachLagListing(
       Plexa::IntfId const& lag,
       FunctionRef<void(Qos::ServicePolicyKey const&, Plexa::IntfId const&)> fn) const;

   // How often the index was rebuilt or let go, and how many changes the
   // service policies of a map type and direction had since it was made
   // (the interfaces their entries list, the pairs their statuses hold,
   // entries and statuses coming and going).
   std::uint64_t rebuilds() const { return rebuilds_; }
   std::uint64_t groupChanges(Qos::MapType type, Qos::Direction direction) const;

   // Entries and interfaces the questions looked at, for the work checks.
   static Pelko::WorkCount& visits();

private:
   class Watch;
   template <Pelko::FieldId attr, class Item,
             void (ServicePolicyIndex::*changed)(Qos::ServicePolicyKey const&, Item const&)>
   class EntryWatch;
   class StatusTopWatch;
   // Held by their base: each kind is private to the index's unit.
   using WatchPtr = Pelko::Ptr<Kiv::NotifieeConst>;

   struct Group {
      Qos::MapType type;
      Qos::Direction direction;
      friend bool operator==(Group const&, Group const&) = default;
   };
   template <class K>
   struct InGroup {
      Group group;
      K key;
      friend bool operator==(InGroup const&, InGroup const&) = default;
   };
   template <class K>
   struct InGroupHash {
      std::size_t operator()(InGroup<K> const& k) const noexcept {
         return std::hash<K>()(k.key) * 7 + static_cast<std::size_t>(k.group.type) * 2 +
                static_cast<std::size_t>(k.group.direction);
      }
   };
   // Policy-map names, sorted: with the group they give keys in key order.
   using Names = std::vector<Pelko::String>;
   template <class K>
   using Held = std::unordered_map<InGroup<K>, Names, InGroupHash<K>>;

   struct LagListing {
      Qos::ServicePolicyKey key;
      Plexa::IntfId listed;
      // Where the interface stands in its entry's own order.
      std::size_t seq;
   };
   // A followed entry of the configuration or the status: the interfaces
   // it lists, or the pairs it holds, as the index has them.
   template <class Entity, class Item>
   struct Entry {
      Pelko::Ptr<Entity const> entity;
      WatchPtr watch;
      std::unordered_set<Item> items;
   };
   using ConfigEntry = Entry<Qos::ServicePolicyConfig, Plexa::IntfId>;
   using StatusEntry = Entry<Qos::ServicePolicyStatus, Qos::IntfPairKey>;

   static void release(WatchPtr& watch);
   template <class W, class... Args>
   static WatchPtr watchOf(Pelko::Ptr<Pelko::Node const> const& entity, Args&&... args);
   void rebuild();
   void clear();
   // The entry of `key` follows `entity` (null: none), every item of the
   // one it followed out and every item of the new one in.
   template <class W, class Entity, class Item>
   void entryIs(std::map<Qos::ServicePolicyKey, Entry<Entity, Item>>& entries,
                Qos::ServicePolicyKey const& key, Pelko::Ptr<Entity const> const& entity);
   void statusEntryChanged(Qos::ServicePolicyKey const& key);
   void statusPairChanged(Qos::ServicePolicyKey const& key, Qos::IntfPairKey const& pair);
   void groupChanged(Qos::ServicePolicyKey const& key);
   // The item in (or out of) the entry and the names of its group; false
   // when it already was.
   template <class Entity, class Item>
   bool itemIs(Held<Item>& held, Qos::ServicePolicyKey const& key, Entry<Entity, Item>& entry,
               Item const& item, bool in);
   void itemIs(Qos::ServicePolicyKey const& key, ConfigEntry& entry, Plexa::IntfId const& intf,
               bool listed);
   void itemIs(Qos::ServicePolicyKey const& key, StatusEntry& entry, Qos::IntfPairKey const& pair,
               bool held);
   bool lists(Qos::ServicePolicyKey const& key, Plexa::IntfId const& intf) const;
   bool holds(Qos::ServicePolicyKey const& key, Qos::IntfPairKey const& pair) const;

   ServicePolicyInputs const& in_;
   bool followed_ = false;
   WatchPtr statusTop_;
   std::map<Qos::ServicePolicyKey, ConfigEntry> config_;
   std::map<Qos::ServicePolicyKey, StatusEntry> status_;
   Held<Plexa::IntfId> listing_;
   Held<Qos::IntfPairKey> holding_;
   // By the LAG itself for a LAG and for its sub-interfaces alike.
   std::unordered_map<Plexa::IntfId, std::vector<LagListing>> lagListing_;
   std::size_t seq_ = 0;
   std::uint64_t rebuilds_ = 0;
   std::unordered_map<int, std::uint64_t> groupChanges_;
};

}  // namespace Qos::Agent
