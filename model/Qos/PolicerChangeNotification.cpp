#include "model/Qos/PolicerChangeNotification.h"

#include <utility>

#include "model/Qos/PolicingEntities.h"
#include "model/Qos/PolicyMapEntities.h"

namespace Qos {

void PolicerChangeNotificationRegistry::addNotifiee(
    Pelko::Ptr<PolicerChangeNotifiee> const& notifiee) {
   if (notifiee) notifiees_.set(notifiee->key(), notifiee);
}

void PolicerChangeNotificationRegistry::deleteNotifiee(
    Pelko::Ptr<PolicerChangeNotifiee> const& notifiee) {
   if (notifiee) notifiees_.erase(notifiee->key());
}

Pelko::Ptr<PolicerChangeNotifiee> PolicerChangeNotificationRegistry::notifiee(
    PolicerChangeNotifieeKey const& key) const {
   auto const* p = notifiees_.find(key);
   return p ? *p : nullptr;
}

PolicerChangeNotificationManager::PolicerChangeNotificationManager(
    Pelko::Ptr<PolicingStatus const> policingStatus,
    Pelko::Ptr<QosPolicingMap const> qosPolicingMap)
    : policingStatus_(std::move(policingStatus)), qosPolicingMap_(std::move(qosPolicingMap)) {}

PolicerChangeNotificationManager::~PolicerChangeNotificationManager() = default;

Pelko::Ptr<PolicerChangeNotificationManager> policerChangeNotificationManagerFactory(
    Pelko::Ptr<PolicingStatus const> const& policingStatus,
    Pelko::Ptr<QosPolicingMap const> const& qosPolicingMap) {
   return Pelko::make<PolicerChangeNotificationManager>(policingStatus, qosPolicingMap);
}

}  // namespace Qos
