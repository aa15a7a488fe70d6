#pragma once
// The shared policers (types 1 to 3) of a policy-map's classes: each
// class's notifiee in the registry follows the configured identity, and the
// status policer holds the profile's values exactly while the registry
// resolves one.
#include <optional>

#include "Qos/PolicyMap/PolicerNotifieeSm.h"
#include "Qos/PolicyMap/PolicyMapPart.h"
#include "model/Qos/PolicerChangeNotification.h"

namespace Qos::Agent {

class PolicyMapCommit;

class PolicyMapSharedPolicers : public PolicyMapPart {
public:
   PolicyMapSharedPolicers(PolicyMapView const& view, PolicyMapCommit& commit,
                           Pelko::Ptr<Qos::PolicerChangeNotificationManager> pcnManager)
       : PolicyMapPart(view), commit_(commit), pcnManager_(std::move(pcnManager)) {}

   // handlePolicingPolicers is the handler of a change of one policer;
   // handleSharedPolicers brings every type in line without a word.
   void handlePolicingPolicers(Pelko::String const& cmapName, bool isClassDefault,
                               InterfacePolicing::PolicerType policerType);
   void handleSharedPolicers(Pelko::String const& cmapName, bool isClassDefault);
   void handlePolicerChangeNotifieeVersion(Pelko::String const& cmapName, bool isClassDefault,
                                           Qos::PolicerChangeNotifieeKey const& notifieeKey);
   void deleteCmapAllPolicerChangeNotifiees(Pelko::String const& cmapName);
   // The notifiees of one class let go without a word.
   void dropCmapNotifiees(Pelko::String const& cmapName);
   void deleteAllPolicerChangeNotifiees();
   void notificationActiveIs(bool on) { notifieeSm_.notificationActiveIs(on); }
   void zombieIs(bool zombie) { notifieeSm_.zombieIs(zombie); }

private:
   Qos::PolicerChangeNotificationRegistry* registry() const;
   void syncSharedPolicer(Pelko::String const& cmapName, bool isClassDefault,
                          InterfacePolicing::PolicerType policerType, bool traced);
   std::optional<Qos::PolicerChangeNotifieeKey> createPolicerChangeNotifieeKey(
       Pelko::String const& cmapName, bool isClassDefault,
       InterfacePolicing::PolicerType policerType) const;
   Pelko::Ptr<Qos::PolicerChangeNotifiee> getPolicerChangeNotifiee(
       Pelko::String const& cmapName, InterfacePolicing::PolicerType policerType) const;
   void addPolicerChangeNotifiee(Pelko::String const& cmapName, bool isClassDefault,
                                 Qos::PolicerChangeNotifieeKey const& key);
   void deletePolicerChangeNotifiee(Pelko::String const& cmapName,
                                    Pelko::Ptr<Qos::PolicerChangeNotifiee> const& notifiee);
   void updatePmapStatusPolicersFromRegistry(Pelko::String const& cmapName, bool isClassDefault,
                                             InterfacePolicing::PolicerType policerType,
                                             Pelko::Ptr<Qos::PolicerConfig const> const& profile);
   Pelko::Ptr<Qos::ClassAction const> configuredClassAction(Pelko::String const& cmapName,
                                                            bool isClassDefault) const;

   PolicyMapCommit& commit_;
   Pelko::Ptr<Qos::PolicerChangeNotificationManager> const pcnManager_;
   Pelko::Ptr<Qos::PolicyMapNotifiee> policyMapNotifiee_;
   NestedColl<Qos::PolicerChangeNotifieeKey, PolicerNotifieeSm> notifieeSm_;
};

}  // namespace Qos::Agent
