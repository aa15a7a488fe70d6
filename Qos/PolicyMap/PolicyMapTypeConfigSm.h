#pragma once
// The policy-maps of one map type: for every policy-map the configuration
// of the type holds, one policy-map status entry and one policy-map
// machine, made and removed together; at start-up the status an earlier run
// left is reconciled with the configuration. The built-in policy-maps
// ("copp-system-policy" of the control plane, "default-pdp-policy" of PDP)
// are no exception: without configuration they have no status either.
#include <iosfwd>

#include "Qos/PolicyMap/AfterChangeTask.h"
#include "Qos/PolicyMap/NamedPolicerFollowers.h"
#include "Qos/PolicyMap/PolicyMapConfigSm.h"
#include "Qos/PolicyMap/PolicyMapEnv.h"
#include "Qos/Sm/ChildSm.h"
#include "Qos/Sm/ConfigTreeFollower.h"
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/SmCollections.h"
#include "Qos/Sm/SmInput.h"
#include "model/Qos/PolicerChangeNotification.h"
#include "model/Qos/PolicyMapEntities.h"

namespace Qos::Agent {

class PolicyMapTypeConfigSm
    : public ChildSm<PolicyMapTypeConfigSm, Qos::PolicyMapTypeConfig, PolicyMapHost>,
      public ConfigTreeOwner {
public:
   static Pelko::Ptr<PolicyMapTypeConfigSm> PolicyMapTypeConfigSmIs(
       PolicyMapEnv const& env, Pelko::Ptr<Qos::PolicyMapTypeConfig const> const& pmapTypeConfig) {
      return switchedOn(env, pmapTypeConfig);
   }

   // Follows the type configuration and runs the start-up pass.
   PolicyMapTypeConfigSm(PolicyMapEnv const& env,
                         Pelko::Ptr<Qos::PolicyMapTypeConfig const> const& pmapTypeConfig);
   ~PolicyMapTypeConfigSm() override;

   PolicyMapEnv const& env() const { return env_; }
   Pelko::Ptr<Qos::PolicyMapTypeConfig const> const& pmapTypeConfig() const { return followed(); }
   // The map type of the configuration; 0 without one.
   Qos::MapType mapType() const;
   bool initialized() const { return initialized_; }
   // The QoS map type's policer change notification manager; null for the
   // other types.
   Pelko::Ptr<Qos::PolicerChangeNotificationManager> const& pcnManager() const {
      return pcnManager_;
   }

   Pelko::Ptr<PolicyMapConfigSm> pmapConfigSm(Pelko::String const& name) const {
      return pmapConfigSm_.find(name);
   }
   std::size_t pmapConfigSmSize() const { return pmapConfigSm_.size(); }
   template <class Fn>
   void pmapConfigSmForEach(Fn&& fn) const {
      pmapConfigSm_.forEach(fn);
   }

   void onPmap(Pelko::String const& name) { handlePolicyMapConfig(name); }
   void handleInitialized();
   // The status entry and the machine of one policy-map brought in line
   // with the configuration. A configuration entry replaced under its name
   // replaces the machine.
   void handlePolicyMapConfig(Pelko::String const& name);
   // The version-queue capability of the hardware changed.
   void handleVersionQueueCapability();
   // The policing status (or the QoS policing map) of the status was
   // replaced: the manager's registry follows the one that stands now.
   void handlePolicingStatus();
   // A named policer's status came, went or was replaced: one follower
   // tells every policy-map machine that is switched on.
   void handleNamedPolicerStatus(Pelko::String const& policerName);
   std::size_t namedPolicerFollowerSize() const { return namedPolicerFollowers_.size(); }

   void onNotificationActive(bool on);
   void onZombie(bool zombie);
   // A change anywhere in the followed policing status reaches the
   // notifiees of the shared policers it concerns, once the change is
   // complete: the writes of one change (a profile edit of several fields)
   // are told as one, by a task that runs after them.
   void subtreeChanged(ConfigTreeFollower& top) override;
   // The notifiees told of what changed since they were last told.
   void notifyPolicerChanges();

   // Whether the name is the built-in policy-map of this map type.
   bool builtIn(Pelko::String const& name) const;

private:
   Pelko::Ptr<Qos::PolicyMapTypeStatus> pmapTypeStatus() const;
   // The policy-map machine of `config`, made when there is none.
   void pmapConfigSmIs(Pelko::Ptr<Qos::PolicyMapConfig const> const& config);
   // `removed`: the configuration went (else it was replaced).
   void pmapConfigSmDel(Pelko::String const& name, bool removed);
   // Start-up: statuses without configuration go, changed ones are marked.
   void reconcileStatus();
   // The hardware's version-queue capability, unless a zombie.
   struct AclHwStatusHooks {
      PolicyMapTypeConfigSm& sm;
      void onPmapVersionQueueSupported() { sm.handleVersionQueueCapability(); }
   };
   // One subscription for every policy-map of the type: the named policers
   // go to each of them (also while zombies), the policing status to the
   // manager.
   struct StatusHooks {
      PolicyMapTypeConfigSm& sm;
      void onNamedPolicer(Pelko::String const& name) { sm.handleNamedPolicerStatus(name); }
      void onPolicingStatus() {
         if (!sm.zombie()) sm.handlePolicingStatus();
      }
      void onQosPolicingMap() { onPolicingStatus(); }
   };

   using PolicerNotifications =
       AfterChangeTask<PolicyMapTypeConfigSm, &PolicyMapTypeConfigSm::notifyPolicerChanges>;

   PolicyMapEnv env_;
   KeyedChildren<Pelko::String, PolicyMapConfigSm> pmapConfigSm_;
   Pelko::Ptr<PolicerNotifications> policerNotifications_;
   Pelko::Ptr<Qos::PolicerChangeNotificationManager> pcnManager_;
   // Under the one key 0: the manager's policing status.
   NestedColl<int, ConfigTreeFollower> policingStatus_;
   NamedPolicerFollowers namedPolicerFollowers_{*this};
   SmInput<Qos::AclHwStatus const> aclHwStatus_;
   SmInput<Qos::Status const> status_;
   bool initialized_ = false;

public:
   using Rows =
       InputRows<FollowedRow, InputRow<&PolicyMapTypeConfigSm::aclHwStatus_, AclHwStatusHooks>,
                 InputRow<&PolicyMapTypeConfigSm::status_, StatusHooks, Delivery::always>>;
};

// "PolicyMapTypeConfigSm( type )::".
std::ostream& operator<<(std::ostream& os, PolicyMapTypeConfigSm const& sm);

}  // namespace Qos::Agent
