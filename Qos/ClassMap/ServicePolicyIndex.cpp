// The service policies indexed by interface and by pair.
#include "Qos/ClassMap/ServicePolicyIndex.h"

#include <algorithm>
#include <utility>

#include "model/Qos/IntfClassification.h"

namespace Qos::Agent {

namespace {

// Keeps the list sorted and free of duplicates: lower_bound gives both the place to insert and the
// place to look. Adding a name that is there, or removing one that is not, changes nothing.
void nameIs(std::vector<Pelko::String>& names, Pelko::String const& name, bool in) {
   auto const at = std::lower_bound(names.begin(), names.end(), name);
   bool const there = at != names.end() && *at == name;
   if (in && !there) names.insert(at, name);
   if (!in && there) names.erase(at);
}

}  // namespace

Pelko::WorkCount& ServicePolicyIndex::visits() {
   static Pelko::WorkCount count("Qos::Agent::ServicePolicies interfaces visited");
   return count;
}

// Each watch reaches the index through a raw pointer that the index clears
// before it lets the watch go.
class ServicePolicyIndex::Watch : public Kiv::NotifieeConst {
public:
   explicit Watch(ServicePolicyIndex* index) : index_(index) {}
   void indexIs(ServicePolicyIndex* index) { index_ = index; }

protected:
   ServicePolicyIndex* index_;
};

// An entry's interfaces (or pairs), each change passed on with its key.
template <Pelko::FieldId attr, class Item,
          void (ServicePolicyIndex::*changed)(Qos::ServicePolicyKey const&, Item const&)>
class ServicePolicyIndex::EntryWatch : public Watch {
public:
   EntryWatch(ServicePolicyIndex* index, Qos::ServicePolicyKey key) : Watch(index), key_(key) {}
   void onAttribute(Pelko::FieldId a, void const* key) override {
      // The attribute is tested before the cast, because the untyped key points to an Item only
      // for that attribute.
      if (index_ && a == attr) (index_->*changed)(key_, *static_cast<Item const*>(key));
   }

private:
   Qos::ServicePolicyKey key_;
};

// The status's collection of service policies. (The configuration's is
// reported by the owner, which follows the configuration itself.)
class ServicePolicyIndex::StatusTopWatch : public Watch {
public:
   using Watch::Watch;
   void onAttribute(Pelko::FieldId attr, void const* key) override {
      if (index_ && attr == Qos::Status::Attr::servicePolicyStatus)
         index_->statusEntryChanged(*static_cast<Qos::ServicePolicyKey const*>(key));
   }
};

// The back pointer goes first, so a notification that still arrives finds no index and does
// nothing. A null watch is accepted, which lets clear run over entries in any state.
void ServicePolicyIndex::release(WatchPtr& watch) {
   if (!watch) return;
   static_cast<Watch&>(*watch).indexIs(nullptr);
   watch->hasNotificationActiveIs(false);
   watch = nullptr;
}

template <class W, class... Args>
ServicePolicyIndex::WatchPtr ServicePolicyIndex::watchOf(
    Pelko::Ptr<Pelko::Node const> const& entity, Args&&... args) {
   // The watch holds the index by raw pointer, so each one made here has to be kept where clear or
   // entryIs will release it.
   WatchPtr watch(Pelko::make<W>(std::forward<Args>(args)...));
   watch->hasNotificationActiveIs(true);
   watch->notifierIs(entity);
   return watch;
}

ServicePolicyIndex::~ServicePolicyIndex() {
   clear();
}

namespace {

// One number for each pair of type and direction: type 2 with direction 1 gives 513. Pairs stay
// distinct while the direction is below 256.
int groupOf(Qos::MapType type, Qos::Direction direction) {
   return static_cast<int>(type) * 256 + static_cast<int>(direction);
}

}  // namespace

// A group without recorded changes reads as 0. The counts survive clear, so they only grow, and
// two equal readings mean that no change was recorded in between; dropping the whole index shows
// in rebuilds_ instead.
std::uint64_t ServicePolicyIndex::groupChanges(Qos::MapType type, Qos::Direction direction) const {
   auto const it = groupChanges_.find(groupOf(type, direction));
   return it == groupChanges_.end() ? 0 : it->second;
}

void ServicePolicyIndex::groupChanged(Qos::ServicePolicyKey const& key) {
   ++groupChanges_[groupOf(key.type, key.direction)];
}

// The flag is set after clear, which resets it, and before rebuild, whose entry handlers return at
// once while it is false. Switching on again while on builds everything anew.
void ServicePolicyIndex::followedIs(bool on) {
   clear();
   ++rebuilds_;
   followed_ = on;
   if (on) rebuild();
}

// Watches are released before the maps that hold them are emptied, so none can report into an
// entry that is gone.
void ServicePolicyIndex::clear() {
   release(statusTop_);
   for (auto& [_, entry] : config_) release(entry.watch);
   for (auto& [_, entry] : status_) release(entry.watch);
   config_.clear();
   status_.clear();
   listing_.clear();
   holding_.clear();
   lagListing_.clear();
   followed_ = false;
}

void ServicePolicyIndex::rebuild() {
   if (in_.config)
      in_.config->servicePolicyConfigForEach(
          [&](Qos::ServicePolicyKey const& key, auto const&) { configEntryChanged(key); });
   if (in_.status) {
      // The watch is attached before the walk so that a status added meanwhile is not missed; one
      // reported twice is harmless, since entryIs ignores an entity it already has.
      statusTop_ = watchOf<StatusTopWatch>(Pelko::Ptr<Pelko::Node const>(in_.status), this);
      in_.status->servicePolicyStatusForEach(
          [&](Qos::ServicePolicyKey const& key, auto const&) { statusEntryChanged(key); });
   }
}

// Brings one entry in line with the model. Entities are compared by pointer, so one deleted and
// made again under the same key replaces the old entry and its items; a null entity only removes.
// The entry itself counts as a change besides its items: a new one with two interfaces raises the
// group's count by 3.
template <class W, class Entity, class Item>
void ServicePolicyIndex::entryIs(std::map<Qos::ServicePolicyKey, Entry<Entity, Item>>& entries,
                                 Qos::ServicePolicyKey const& key,
                                 Pelko::Ptr<Entity const> const& entity) {
   auto const it = entries.find(key);
   if (it != entries.end() && it->second.entity == entity) return;
   groupChanged(key);
   if (it != entries.end()) {
      auto& old = it->second;
      release(old.watch);
      // The loop runs over a copy because itemIs erases from old.items.
      for (auto const items = old.items; auto const& item : items) itemIs(key, old, item, false);
      entries.erase(it);
   }
   if (!entity) return;
   auto& entry = entries[key];
   // Set before the watch exists, because the change handlers read the interfaces through this
   // pointer.
   entry.entity = entity;
   entry.watch = watchOf<W>(Pelko::Ptr<Pelko::Node const>(entity), this, key);
   entity->intfIdsForEach([&](Item const& item, bool) { itemIs(key, entry, item, true); });
}

void ServicePolicyIndex::configEntryChanged(Qos::ServicePolicyKey const& key) {
   if (!followed_ || !in_.config) return;
   using W = EntryWatch<Qos::ServicePolicyConfig::Attr::intfIds, Plexa::IntfId,
                        &ServicePolicyIndex::configIntfChanged>;
   entryIs<W>(config_, key,
              Pelko::Ptr<Qos::ServicePolicyConfig const>(in_.config->servicePolicyConfig(key)));
}

void ServicePolicyIndex::statusEntryChanged(Qos::ServicePolicyKey const& key) {
   if (!followed_ || !in_.status) return;
   using W = EntryWatch<Qos::ServicePolicyStatus::Attr::intfIds, Qos::IntfPairKey,
                        &ServicePolicyIndex::statusPairChanged>;
   entryIs<W>(status_, key,
              Pelko::Ptr<Qos::ServicePolicyStatus const>(in_.status->servicePolicyStatus(key)));
}

void ServicePolicyIndex::configIntfChanged(Qos::ServicePolicyKey const& key,
                                           Plexa::IntfId const& intf) {
   if (!followed_) return;
   auto const it = config_.find(key);
   if (it == config_.end()) return;
   // Whether the interface was added or removed is read from the entity, as the notification
   // carries only the key.
   itemIs(key, it->second, intf, it->second.entity->intfIds(intf) != nullptr);
}

void ServicePolicyIndex::statusPairChanged(Qos::ServicePolicyKey const& key,
                                           Qos::IntfPairKey const& pair) {
   auto const it = status_.find(key);
   if (it == status_.end()) return;
   itemIs(key, it->second, pair, it->second.entity->intfIds(pair) != nullptr);
}

template <class Entity, class Item>
bool ServicePolicyIndex::itemIs(Held<Item>& held, Qos::ServicePolicyKey const& key,
                                Entry<Entity, Item>& entry, Item const& item, bool in) {
   // The entry's own set decides whether anything changed: a repeated report returns false here,
   // raises no count and, for a LAG, adds no second listing.
   if ((entry.items.count(item) != 0) == in) return false;
   if (in)
      entry.items.insert(item);
   else
      entry.items.erase(item);
   groupChanged(key);
   InGroup<Item> const at{{key.type, key.direction}, item};
   auto& names = held[at];
   nameIs(names, key.pmapName, in);
   // Empty name lists are dropped, so the map does not grow with interfaces that no policy names
   // any more.
   if (names.empty()) held.erase(at);
   return true;
}

void ServicePolicyIndex::itemIs(Qos::ServicePolicyKey const& key, ConfigEntry& entry,
                                Plexa::IntfId const& intf, bool listed) {
   if (!itemIs(listing_, key, entry, intf, listed) || !Qos::isLagPort(intf)) return;
   // A LAG stands for itself and for its sub-interfaces.
   Plexa::IntfId const lag = Plexa::SubIntfId::parentIntfId(intf);
   auto& lags = lagListing_[lag];
   if (listed) {
      // The sequence number keeps the order in which one policy's listings arrived, which
      // forEachLagListing uses to break ties.
      lags.push_back({key, intf, seq_++});
   } else {
      // Both key and interface must match, since one policy may list a LAG and several of its
      // sub-interfaces, all kept under the same LAG.
      std::erase_if(lags, [&](LagListing const& l) { return l.key == key && l.listed == intf; });
      if (lags.empty()) lagListing_.erase(lag);
   }
}

void ServicePolicyIndex::itemIs(Qos::ServicePolicyKey const& key, StatusEntry& entry,
                                Qos::IntfPairKey const& pair, bool held) {
   itemIs(holding_, key, entry, pair, held);
}

// Asks the model itself, not the index, so that lookups can drop a listing whose removal has not
// been reported yet.
bool ServicePolicyIndex::lists(Qos::ServicePolicyKey const& key, Plexa::IntfId const& intf) const {
   auto const entry = in_.config ? in_.config->servicePolicyConfig(key) : nullptr;
   return entry && entry->intfIds(intf);
}

bool ServicePolicyIndex::holds(Qos::ServicePolicyKey const& key,
                               Qos::IntfPairKey const& pair) const {
   auto const entry = in_.status ? in_.status->servicePolicyStatus(key) : nullptr;
   return entry && entry->intfIds(pair);
}

std::optional<Qos::ServicePolicyKey> ServicePolicyIndex::firstListing(
    Qos::MapType type, Qos::Direction direction, Plexa::IntfId const& intf) const {
   auto const it = listing_.find({{type, direction}, intf});
   if (it == listing_.end()) return std::nullopt;
   // Names are sorted, so the lowest one still listed wins: with "a" and "b" indexed but "a"
   // already gone from the configuration, the answer is "b".
   for (auto const& name : it->second) {
      visits().add();
      Qos::ServicePolicyKey const key{type, direction, name};
      if (lists(key, intf)) return key;
   }
   return std::nullopt;
}

std::optional<Qos::ServicePolicyKey> ServicePolicyIndex::firstHolding(
    Qos::MapType type, Qos::Direction direction, Qos::IntfPairKey const& pair) const {
   std::optional<Qos::ServicePolicyKey> first;
   // The walk does not stop at the first match; later holders are still visited and counted, but
   // leave the answer as it is.
   forEachHolding(type, direction, pair, [&](Qos::ServicePolicyKey const& key) {
      if (!first) first = key;
   });
   return first;
}

void ServicePolicyIndex::forEachHolding(Qos::MapType type, Qos::Direction direction,
                                        Qos::IntfPairKey const& pair,
                                        FunctionRef<void(Qos::ServicePolicyKey const&)> fn) const {
   auto const it = holding_.find({{type, direction}, pair});
   if (it == holding_.end()) return;
   // The callee may change the statuses: the names are taken first.
   Names const names = it->second;
   for (auto const& name : names) {
      visits().add();
      Qos::ServicePolicyKey const key{type, direction, name};
      // Tested just before each call, so a policy that loses the pair through an earlier call of
      // fn is skipped.
      if (holds(key, pair)) fn(key);
   }
}

void ServicePolicyIndex::forEachLagListing(
    Plexa::IntfId const& lag,
    FunctionRef<void(Qos::ServicePolicyKey const&, Plexa::IntfId const&)> fn) const {
   auto const it = lagListing_.find(lag);
   if (it == lagListing_.end()) return;
   // A copy, both to sort it in this const method and to let fn change the listings. Policies come
   // in key order, and within one policy its listings come in order of arrival.
   std::vector<LagListing> listings = it->second;
   std::sort(listings.begin(), listings.end(), [](LagListing const& a, LagListing const& b) {
      return a.key < b.key || (a.key == b.key && a.seq < b.seq);
   });
   for (auto const& l : listings) {
      visits().add();
      // Listings the configuration has dropped since the copy was taken are passed over.
      if (lists(l.key, l.listed)) fn(l.key, l.listed);
   }
}

}  // namespace Qos::Agent
