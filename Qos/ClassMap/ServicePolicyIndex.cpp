// The service policies indexed by interface and by pair.
#include "Qos/ClassMap/ServicePolicyIndex.h"

#include <algorithm>
#include <utility>

#include "model/Qos/IntfClassification.h"

namespace Qos::Agent {

namespace {

void nameIs(std::vector<Pelko::String>& names, Pelko::String const& name, bool in) {
   auto const at = std::lower_bound(names.begin(), names.end(), name);
   bool const there = at != names.end() && *at == name;
   if (in && !there) names.insert(at, name);
   if (!in && there) names.erase(at);
}

// A LAG stands for itself and for its sub-interfaces.
Plexa::IntfId lagOwner(Plexa::IntfId const& intf) {
   return Plexa::SubIntfId::isSubIntfId(intf) ? Plexa::SubIntfId::parentIntfId(intf) : intf;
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

class ServicePolicyIndex::ConfigWatch : public Watch {
public:
   ConfigWatch(ServicePolicyIndex* index, Qos::ServicePolicyKey key) : Watch(index), key_(key) {}
   void onAttribute(Pelko::FieldId attr, void const* key) override {
      if (index_ && attr == Qos::ServicePolicyConfig::Attr::intfIds)
         index_->configIntfChanged(key_, *static_cast<Plexa::IntfId const*>(key));
   }

private:
   Qos::ServicePolicyKey key_;
};

class ServicePolicyIndex::StatusWatch : public Watch {
public:
   StatusWatch(ServicePolicyIndex* index, Qos::ServicePolicyKey key) : Watch(index), key_(key) {}
   void onAttribute(Pelko::FieldId attr, void const* key) override {
      if (index_ && attr == Qos::ServicePolicyStatus::Attr::intfIds)
         index_->statusPairChanged(key_, *static_cast<Qos::IntfPairKey const*>(key));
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

void ServicePolicyIndex::release(WatchPtr& watch) {
   if (!watch) return;
   static_cast<Watch&>(*watch).indexIs(nullptr);
   watch->hasNotificationActiveIs(false);
   watch = nullptr;
}

template <class W, class... Args>
ServicePolicyIndex::WatchPtr ServicePolicyIndex::watchOf(
    Pelko::Ptr<Pelko::Node const> const& entity, Args&&... args) {
   WatchPtr watch(Pelko::make<W>(std::forward<Args>(args)...));
   watch->hasNotificationActiveIs(true);
   watch->notifierIs(entity);
   return watch;
}

ServicePolicyIndex::~ServicePolicyIndex() {
   clear();
}

namespace {

int groupOf(Qos::MapType type, Qos::Direction direction) {
   return static_cast<int>(type) * 256 + static_cast<int>(direction);
}

}  // namespace

std::uint64_t ServicePolicyIndex::groupChanges(Qos::MapType type, Qos::Direction direction) const {
   auto const it = groupChanges_.find(groupOf(type, direction));
   return it == groupChanges_.end() ? 0 : it->second;
}

void ServicePolicyIndex::groupChanged(Qos::ServicePolicyKey const& key) {
   ++groupChanges_[groupOf(key.type, key.direction)];
}

void ServicePolicyIndex::followedIs(bool on) {
   clear();
   ++rebuilds_;
   followed_ = on;
   if (on) rebuild();
}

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
      statusTop_ = watchOf<StatusTopWatch>(Pelko::Ptr<Pelko::Node const>(in_.status), this);
      in_.status->servicePolicyStatusForEach(
          [&](Qos::ServicePolicyKey const& key, auto const&) { statusEntryChanged(key); });
   }
}

void ServicePolicyIndex::configEntryChanged(Qos::ServicePolicyKey const& key) {
   if (!followed_) return;
   Pelko::Ptr<Qos::ServicePolicyConfig const> const entity =
       in_.config ? in_.config->servicePolicyConfig(key) : nullptr;
   auto const it = config_.find(key);
   if (it != config_.end() && it->second.entity == entity) return;
   groupChanged(key);
   if (it != config_.end()) {
      auto& old = it->second;
      release(old.watch);
      for (auto const intfs = old.listed; auto const& intf : intfs) listedIs(key, old, intf, false);
      config_.erase(it);
   }
   if (!entity) return;
   auto& entry = config_[key];
   entry.entity = entity;
   entry.watch = watchOf<ConfigWatch>(Pelko::Ptr<Pelko::Node const>(entity), this, key);
   entity->intfIdsForEach(
       [&](Plexa::IntfId const& intf, bool) { listedIs(key, entry, intf, true); });
}

void ServicePolicyIndex::configIntfChanged(Qos::ServicePolicyKey const& key,
                                           Plexa::IntfId const& intf) {
   if (!followed_) return;
   auto const it = config_.find(key);
   if (it == config_.end()) return;
   listedIs(key, it->second, intf, it->second.entity->intfIds(intf) != nullptr);
}

void ServicePolicyIndex::listedIs(Qos::ServicePolicyKey const& key, ConfigEntry& entry,
                                  Plexa::IntfId const& intf, bool listed) {
   if ((entry.listed.count(intf) != 0) == listed) return;
   if (listed)
      entry.listed.insert(intf);
   else
      entry.listed.erase(intf);
   groupChanged(key);
   InGroup<Plexa::IntfId> const at{{key.type, key.direction}, intf};
   auto& names = listing_[at];
   nameIs(names, key.pmapName, listed);
   if (names.empty()) listing_.erase(at);
   if (!Qos::isLagPort(intf)) return;
   auto& lags = lagListing_[lagOwner(intf)];
   if (listed) {
      lags.push_back({key, intf, seq_++});
   } else {
      std::erase_if(lags, [&](LagListing const& l) { return l.key == key && l.listed == intf; });
      if (lags.empty()) lagListing_.erase(lagOwner(intf));
   }
}

void ServicePolicyIndex::statusEntryChanged(Qos::ServicePolicyKey const& key) {
   if (!followed_) return;
   Pelko::Ptr<Qos::ServicePolicyStatus const> const entity =
       in_.status ? in_.status->servicePolicyStatus(key) : nullptr;
   auto const it = status_.find(key);
   if (it != status_.end() && it->second.entity == entity) return;
   groupChanged(key);
   if (it != status_.end()) {
      auto& old = it->second;
      release(old.watch);
      for (auto const pairs = old.held; auto const& pair : pairs) heldIs(key, old, pair, false);
      status_.erase(it);
   }
   if (!entity) return;
   auto& entry = status_[key];
   entry.entity = entity;
   entry.watch = watchOf<StatusWatch>(Pelko::Ptr<Pelko::Node const>(entity), this, key);
   entity->intfIdsForEach(
       [&](Qos::IntfPairKey const& pair, bool) { heldIs(key, entry, pair, true); });
}

void ServicePolicyIndex::statusPairChanged(Qos::ServicePolicyKey const& key,
                                           Qos::IntfPairKey const& pair) {
   auto const it = status_.find(key);
   if (it == status_.end()) return;
   heldIs(key, it->second, pair, it->second.entity->intfIds(pair) != nullptr);
}

void ServicePolicyIndex::heldIs(Qos::ServicePolicyKey const& key, StatusEntry& entry,
                                Qos::IntfPairKey const& pair, bool held) {
   if ((entry.held.count(pair) != 0) == held) return;
   if (held)
      entry.held.insert(pair);
   else
      entry.held.erase(pair);
   groupChanged(key);
   InGroup<Qos::IntfPairKey> const at{{key.type, key.direction}, pair};
   auto& names = holding_[at];
   nameIs(names, key.pmapName, held);
   if (names.empty()) holding_.erase(at);
}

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
      if (holds(key, pair)) fn(key);
   }
}

void ServicePolicyIndex::forEachLagListing(
    Plexa::IntfId const& lag,
    FunctionRef<void(Qos::ServicePolicyKey const&, Plexa::IntfId const&)> fn) const {
   auto const it = lagListing_.find(lag);
   if (it == lagListing_.end()) return;
   std::vector<LagListing> listings = it->second;
   std::sort(listings.begin(), listings.end(), [](LagListing const& a, LagListing const& b) {
      return a.key < b.key || (a.key == b.key && a.seq < b.seq);
   });
   for (auto const& l : listings) {
      visits().add();
      if (lists(l.key, l.listed)) fn(l.key, l.listed);
   }
}

}  // namespace Qos::Agent
