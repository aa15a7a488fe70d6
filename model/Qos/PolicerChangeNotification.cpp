/*
 * Tells registered notifiees when the shared policer they follow changes. A policer key is
 * resolved through the policing status to a profile's values, which are condensed into a snapshot
 * and compared with the one last recorded for that notifiee. A difference updates the record and
 * then the notifiee. The manager owns the registry and carries the QoS policing map beside it.
 */
#include "model/Qos/PolicerChangeNotification.h"

#include <utility>
#include <vector>

#include "model/InterfacePolicing/PolicingEntriesEntities.h"
#include "model/Qos/PolicingEntities.h"
#include "model/Qos/PolicyMapEntities.h"

namespace Qos {

namespace {

int asInt(auto e) {
   return static_cast<int>(e);
}

}  // namespace

PolicerChangeNotificationRegistry::PolicerChangeNotificationRegistry(
    Pelko::Ptr<PolicingStatus const> policingStatus)
    : policingStatus_(std::move(policingStatus)) {}

PolicerChangeNotificationRegistry::~PolicerChangeNotificationRegistry() = default;

void PolicerChangeNotificationRegistry::addNotifiee(
    Pelko::Ptr<PolicerChangeNotifiee> const& notifiee) {
   if (!notifiee) return;
   // Both collections are keyed alike and must be changed together. Recording the present state
   // here means that a later change is measured from registration; the notifiee is not told
   // anything by being entered.
   notifiees_.set(notifiee->key(), notifiee);
   seen_.set(notifiee->key(), snapshot(notifiee->key().policerKey()));
}

void PolicerChangeNotificationRegistry::deleteNotifiee(
    Pelko::Ptr<PolicerChangeNotifiee> const& notifiee) {
   if (!notifiee) return;
   notifiees_.erase(notifiee->key());
   seen_.erase(notifiee->key());
}

Pelko::Ptr<PolicerChangeNotifiee> PolicerChangeNotificationRegistry::notifiee(
    PolicerChangeNotifieeKey const& key) const {
   auto const* p = notifiees_.find(key);
   return p ? *p : nullptr;
}

void PolicerChangeNotificationRegistry::policingStatusChanged() {
   // A notified machine may add and delete notifiees: the changed ones are
   // taken first and each is looked up again before it is told.
   std::vector<std::pair<PolicerChangeNotifieeKey, PolicerSnapshot>> changed;
   notifiees_.forEach([&](PolicerChangeNotifieeKey const& key, auto const&) {
      PolicerSnapshot const now = snapshot(key.policerKey());
      auto const* before = seen_.find(key);
      // A key with no record counts as changed, so its notifiee is told.
      if (!before || !(*before == now)) changed.emplace_back(key, now);
   });
   for (auto const& [key, now] : changed) {
      auto const n = notifiee(key);
      if (!n) continue;
      // Recorded before the notifiee is told: if its reaction leads back into
      // policingStatusChanged, the comparison already sees this snapshot and does not report the
      // same change again.
      seen_.set(key, now);
      n->presentIs(now.present);
      // The version moves even when `present` stays the same. If a profile's cir goes from 1000 to
      // 2000, `present` is true before and after, and only the version shows the change. It comes
      // last so that whoever reacts to it finds `present` up to date.
      n->versionInc();
   }
}

void PolicerChangeNotificationRegistry::policingStatusIs(
    Pelko::Ptr<PolicingStatus const> policingStatus) {
   // Only the pointer is compared. Changes inside the same status object have to be announced
   // through policingStatusChanged.
   if (policingStatus == policingStatus_) return;
   policingStatus_ = std::move(policingStatus);
   policingStatusChanged();
}

std::optional<InterfacePolicing::PolicerName>
PolicerChangeNotificationRegistry::getProfileForPolicerInstance(
    InterfacePolicing::PolicerName const& name) const {
   auto const instance = policingStatus_ ? policingStatus_->policerInstance(name) : nullptr;
   if (!instance) return std::nullopt;
   return instance->profileName();
}

std::optional<InterfacePolicing::PolicerName>
PolicerChangeNotificationRegistry::getProfileForPriorityGroupInstanceMap(
    InterfacePolicing::PolicerName const& name, ProfilePriority priority) const {
   // Each step tolerates a missing predecessor, so no status, no instance and no profile for this
   // priority all end in nullopt.
   auto const instance = policingStatus_ ? policingStatus_->priorityGroupInstance(name) : nullptr;
   auto const* profile = instance ? instance->profile(priority) : nullptr;
   if (!profile) return std::nullopt;
   return *profile;
}

Pelko::Ptr<PolicerConfig const> PolicerChangeNotificationRegistry::getProfileConfig(
    InterfacePolicing::PolicerName const& name) const {
   auto const profile = policingStatus_ ? policingStatus_->profile(name) : nullptr;
   if (!profile) return nullptr;
   return profile->profileConfig();
}

// Resolves in up to two steps: the key gives a profile name, and the name gives the values. A
// profile key names its profile directly; an instance key "p1" whose instance names "gold" yields
// the values of "gold". The priority matters only for priority-group instances, and any other
// policer type gives null.
Pelko::Ptr<PolicerConfig const> PolicerChangeNotificationRegistry::profileConfig(
    PolicerKey const& key) const {
   std::optional<InterfacePolicing::PolicerName> profileName;
   switch (key.policerType()) {
      case InterfacePolicing::PolicerType::profilePolicer_:
         profileName = key.policerName();
         break;
      case InterfacePolicing::PolicerType::policerInstancePolicer_:
         profileName = getProfileForPolicerInstance(key.policerName());
         break;
      case InterfacePolicing::PolicerType::priorityGroupInstancePolicer_:
         profileName = getProfileForPriorityGroupInstanceMap(key.policerName(), key.priority());
         break;
      default:
         return nullptr;
   }
   return profileName ? getProfileConfig(*profileName) : nullptr;
}

bool PolicerChangeNotificationRegistry::isPolicerPresentInStatus(PolicerKey const& key) const {
   return profileConfig(key) != nullptr;
}

// An unresolved policer gives the default snapshot, so two absent states compare equal whatever
// the reason for the absence. The values are positional and must follow the tuple in the header:
// six numbers, six units as ints, two flags. A profile value left out here can change without any
// notifiee being told.
PolicerSnapshot PolicerChangeNotificationRegistry::snapshot(PolicerKey const& key) const {
   auto const p = profileConfig(key);
   if (!p) return {};
   return {true,
           {p->cir(), p->bc(), p->pir(), p->be(), p->cirMax(), p->pirMax(), asInt(p->cirUnit()),
            asInt(p->pirUnit()), asInt(p->cirMaxUnit()), asInt(p->pirMaxUnit()), asInt(p->bcUnit()),
            asInt(p->beUnit()), p->colorAware(), p->couplingFlag()}};
}

PolicerChangeNotificationManager::PolicerChangeNotificationManager(
    Pelko::Ptr<PolicingStatus const> policingStatus,
    Pelko::Ptr<QosPolicingMap const> qosPolicingMap)
    : qosPolicingMap_(std::move(qosPolicingMap)), registry_(std::move(policingStatus)) {}

PolicerChangeNotificationManager::~PolicerChangeNotificationManager() = default;

void PolicerChangeNotificationManager::policingStatusIs(
    Pelko::Ptr<PolicingStatus const> policingStatus,
    Pelko::Ptr<QosPolicingMap const> qosPolicingMap) {
   // The map is replaced first, because the registry call may tell notifiees at once, and code
   // they run should find the new map in the manager. The map is replaced even when the status is
   // the same and nobody is told.
   qosPolicingMap_ = std::move(qosPolicingMap);
   registry_.policingStatusIs(std::move(policingStatus));
}

Pelko::Ptr<PolicerChangeNotificationManager> policerChangeNotificationManagerFactory(
    Pelko::Ptr<PolicingStatus const> const& policingStatus,
    Pelko::Ptr<QosPolicingMap const> const& qosPolicingMap) {
   return Pelko::make<PolicerChangeNotificationManager>(policingStatus, qosPolicingMap);
}

}  // namespace Qos
