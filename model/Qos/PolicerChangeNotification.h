#pragma once
// The policer change notification manager of the QoS policy-maps: made from
// the interface-policing status and the QoS policing map, it keeps the
// registry in which policy-map machines enter the notifiees of the shared
// policers their classes use.
#include <cstddef>
#include <optional>
#include <tuple>

#include "model/InterfacePolicing/Names.h"
#include "model/Qos/PolicerKey.h"
#include "model/Qos/ProfilePriority.h"
#include "platform/Kiv/HashedColl.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Types.h"

namespace Qos {

class PolicerChangeNotifiee;
class PolicerConfig;
class PolicingStatus;
class QosPolicingMap;

// What a notifiee follows of its shared policer: whether a profile resolves
// for it and the profile's values that the policy-maps copy.
struct PolicerSnapshot {
   bool present = false;
   std::tuple<Pelko::U64, Pelko::U64, Pelko::U64, Pelko::U64, Pelko::U64, Pelko::U64, int, int, int,
              int, int, int, bool, bool>
       values{};
   friend bool operator==(PolicerSnapshot const&, PolicerSnapshot const&) = default;
};

class PolicerChangeNotificationRegistry {
public:
   explicit PolicerChangeNotificationRegistry(Pelko::Ptr<PolicingStatus const> policingStatus);
   ~PolicerChangeNotificationRegistry();
   PolicerChangeNotificationRegistry(PolicerChangeNotificationRegistry const&) = delete;
   PolicerChangeNotificationRegistry& operator=(PolicerChangeNotificationRegistry const&) = delete;

   // Enters the notifiee under its key (one entered under the key before
   // is replaced); deleting takes out the one of its key.
   void addNotifiee(Pelko::Ptr<PolicerChangeNotifiee> const& notifiee);
   void deleteNotifiee(Pelko::Ptr<PolicerChangeNotifiee> const& notifiee);
   Pelko::Ptr<PolicerChangeNotifiee> notifiee(PolicerChangeNotifieeKey const& key) const;
   std::size_t notifiees() const { return notifiees_.size(); }

   // Policing status changed: every notifiee whose policer came, went or
   // resolves to other profile values gets `present` and a new `version`,
   // once; the others are left alone.
   void policingStatusChanged();
   // The policing status replaced by another (or gone, for null): what the
   // notifiees follow is read from it, and they are told as for a change.
   void policingStatusIs(Pelko::Ptr<PolicingStatus const> policingStatus);
   Pelko::Ptr<PolicingStatus const> const& policingStatus() const { return policingStatus_; }

   // The shared policer resolves to a profile with its values.
   bool isPolicerPresentInStatus(PolicerKey const& key) const;
   // The profile's values of the policer; null when nothing resolves (an
   // instance naming no profile, or a profile that is absent).
   Pelko::Ptr<PolicerConfig const> profileConfig(PolicerKey const& key) const;
   Pelko::Ptr<PolicerConfig const> getProfileConfig(
       InterfacePolicing::PolicerName const& name) const;
   std::optional<InterfacePolicing::PolicerName> getProfileForPolicerInstance(
       InterfacePolicing::PolicerName const& name) const;
   std::optional<InterfacePolicing::PolicerName> getProfileForPriorityGroupInstanceMap(
       InterfacePolicing::PolicerName const& name, ProfilePriority priority) const;

private:
   PolicerSnapshot snapshot(PolicerKey const& key) const;

   Pelko::Ptr<PolicingStatus const> policingStatus_;
   Kiv::HashedColl<PolicerChangeNotifieeKey, Pelko::Ptr<PolicerChangeNotifiee>> notifiees_;
   // What each notifiee was last told of, or saw at its registration.
   Kiv::HashedColl<PolicerChangeNotifieeKey, PolicerSnapshot> seen_;
};

class PolicerChangeNotificationManager : public Pelko::Node {
public:
   PolicerChangeNotificationManager(Pelko::Ptr<PolicingStatus const> policingStatus,
                                    Pelko::Ptr<QosPolicingMap const> qosPolicingMap);
   ~PolicerChangeNotificationManager() override;

   Pelko::Ptr<PolicingStatus const> const& policingStatus() const {
      return registry_.policingStatus();
   }
   Pelko::Ptr<QosPolicingMap const> const& qosPolicingMap() const { return qosPolicingMap_; }
   PolicerChangeNotificationRegistry& registry() { return registry_; }
   // The entities of the status replaced by others (null: gone).
   void policingStatusIs(Pelko::Ptr<PolicingStatus const> policingStatus,
                         Pelko::Ptr<QosPolicingMap const> qosPolicingMap);

private:
   Pelko::Ptr<QosPolicingMap const> qosPolicingMap_;
   PolicerChangeNotificationRegistry registry_;
};

Pelko::Ptr<PolicerChangeNotificationManager> policerChangeNotificationManagerFactory(
    Pelko::Ptr<PolicingStatus const> const& policingStatus,
    Pelko::Ptr<QosPolicingMap const> const& qosPolicingMap);

}  // namespace Qos
