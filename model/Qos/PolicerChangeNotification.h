#pragma once
// The policer change notification manager of the QoS policy-maps: made from
// the interface-policing status and the QoS policing map, it keeps the
// registry in which policy-map machines enter the notifiees of the shared
// policers their classes use.
#include <cstddef>

#include "model/Qos/PolicerKey.h"
#include "platform/Kiv/HashedColl.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"

namespace Qos {

class PolicerChangeNotifiee;
class PolicingStatus;
class QosPolicingMap;

class PolicerChangeNotificationRegistry {
public:
   // Enters the notifiee under its key (one entered under the key before
   // is replaced); deleting takes out the one of its key.
   void addNotifiee(Pelko::Ptr<PolicerChangeNotifiee> const& notifiee);
   void deleteNotifiee(Pelko::Ptr<PolicerChangeNotifiee> const& notifiee);
   Pelko::Ptr<PolicerChangeNotifiee> notifiee(PolicerChangeNotifieeKey const& key) const;
   std::size_t notifiees() const { return notifiees_.size(); }

private:
   Kiv::HashedColl<PolicerChangeNotifieeKey, Pelko::Ptr<PolicerChangeNotifiee>> notifiees_;
};

class PolicerChangeNotificationManager : public Pelko::Node {
public:
   PolicerChangeNotificationManager(Pelko::Ptr<PolicingStatus const> policingStatus,
                                    Pelko::Ptr<QosPolicingMap const> qosPolicingMap);
   ~PolicerChangeNotificationManager() override;

   Pelko::Ptr<PolicingStatus const> const& policingStatus() const { return policingStatus_; }
   Pelko::Ptr<QosPolicingMap const> const& qosPolicingMap() const { return qosPolicingMap_; }
   PolicerChangeNotificationRegistry& registry() { return registry_; }

private:
   Pelko::Ptr<PolicingStatus const> policingStatus_;
   Pelko::Ptr<QosPolicingMap const> qosPolicingMap_;
   PolicerChangeNotificationRegistry registry_;
};

Pelko::Ptr<PolicerChangeNotificationManager> policerChangeNotificationManagerFactory(
    Pelko::Ptr<PolicingStatus const> const& policingStatus,
    Pelko::Ptr<QosPolicingMap const> const& qosPolicingMap);

}  // namespace Qos
