#pragma once
// One policy-map of the QoS ACL configuration mirrored into its policy-map
// status and committed by version: the commit raises the status version
// after the data, has the policy-map's service policies rebuild and resets
// its counters; for a QoS policy-map in use as an input service policy it
// holds a new version back until the ACL-slice hardware reports the current
// one programmed (the version queue).
#include <iosfwd>
#include <string>

#include "Qos/PolicyMap/AclSliceHwSm.h"
#include "Qos/PolicyMap/PolicyMapEnv.h"
#include "Qos/PolicyMap/VersionQueue.h"
#include "Qos/Sm/ChildSm.h"
#include "Qos/Sm/SmCollections.h"
#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "platform/Pelko/Publisher.h"

namespace Qos::Agent {

class PolicyMapTypeConfigSm;

class PolicyMapConfigSm
    : public ChildSm<PolicyMapConfigSm, Qos::PolicyMapConfig, PolicyMapTypeConfigSm> {
public:
   // Constructs the machine (its start-up replay included) and switches it
   // on.
   static Pelko::Ptr<PolicyMapConfigSm> PolicyMapConfigSmIs(
       PolicyMapEnv const& env, PolicyMapTypeConfigSm* pmapTypeConfigSm,
       Pelko::Ptr<Qos::ClassMapTypeStatus> const& cmapTypeStatus,
       Pelko::Ptr<Qos::PolicyMapConfig const> const& pmapConfig) {
      return switchedOn(env, pmapTypeConfigSm, cmapTypeStatus, pmapConfig);
   }

   PolicyMapConfigSm(PolicyMapEnv const& env, PolicyMapTypeConfigSm* pmapTypeConfigSm,
                     Pelko::Ptr<Qos::ClassMapTypeStatus> const& cmapTypeStatus,
                     Pelko::Ptr<Qos::PolicyMapConfig const> const& pmapConfig);
   ~PolicyMapConfigSm() override;

   PolicyMapEnv const& env() const { return env_; }
   PolicyMapTypeConfigSm* pmapTypeConfigSm() const { return configSm(); }
   Pelko::Ptr<Qos::PolicyMapConfig const> const& pmapConfig() const { return followed(); }
   Pelko::Ptr<Qos::ClassMapTypeStatus> const& cmapTypeStatus() const { return cmapTypeStatus_; }
   Pelko::Ptr<Kiv::Dir const> const& aclSliceHwStatusDir() const {
      return env_.aclSliceHwStatusDir;
   }
   // The configuration's name (empty without one) and the map type of its
   // type machine.
   Pelko::String pmapName() const;
   Qos::MapType mapType() const;
   bool initialized() const { return initialized_; }
   // The head of its trace lines.
   std::string prefix() const;

   // The held version (the version queue).
   bool hasPendingVersion() const { return held_.held; }
   Pelko::U32 pendingVersion() const { return held_.pending; }
   void pendingVersionIs(Pelko::U32 pending) { held_.pending = pending; }

   // Start-up replay, run once by the constructor: the status entry, its
   // sharing flag, the built-in PDP policy-map's version and the
   // class-default counter keys.
   void handleInitialized();
   // Run by the type machine before it lets a removed policy-map's machine
   // go: the status goes and the service policies rebuild without it.
   void doPrepareToDie();

   // The commit and its trigger.
   void onVersion() { handlePolicyMapConfigVersion(); }
   void handlePolicyMapConfigVersion();
   void updatePolicyMapStatusVersion();
   void updateServicePolicyVersion();
   // Whether the next commit goes through the version queue.
   bool versionQueueApplies() const;
   // The toggle "PmapVersionQueue" and the hardware's capability.
   bool versionQueueEnabled() const;
   // A held version is published at once when the queue no longer applies
   // (the input service policy or the capability went).
   void handleVersionQueueConditions();

   // The ACL-slice machines, one per slice entry of the directory.
   void handleAclSliceHwStatus();
   void handleAclSliceHwStatus(Pelko::String const& sliceName);
   Pelko::Ptr<AclSliceHwStatusSm> aclSliceHwStatusSm(Pelko::String const& sliceName) const {
      return aclSliceHwStatusSm_.find(sliceName);
   }
   std::size_t aclSliceHwStatusSmSize() const { return aclSliceHwStatusSm_.size(); }

   void onNotificationActive(bool on);

private:
   Pelko::Ptr<Qos::PolicyMapTypeStatus> pmapTypeStatus() const;
   Pelko::Ptr<Qos::PolicyMapStatus> pmapStatus() const;
   void publish(Qos::PolicyMapStatus& status, CommitDecision const& decision);
   static void aclSliceHwStatusDirDispatch(Pelko::Publisher const*, Pelko::Subscriber* subscriber,
                                           Pelko::FieldId attr, void const* key, void const*);

   PolicyMapEnv env_;
   Pelko::Ptr<Qos::ClassMapTypeStatus> cmapTypeStatus_;
   Pelko::Subscriber aclSliceHwStatusDirSub_{this, nullptr};
   KeyedChildren<Pelko::String, AclSliceHwStatusSm> aclSliceHwStatusSm_;
   // The map type of the collection that holds the configuration, which
   // an entry's own type argument cannot contradict.
   Qos::MapType mapType_;
   HeldVersion held_;
   bool initialized_ = false;
};

// "PolicyMapConfigSm( name, type )::".
std::ostream& operator<<(std::ostream& os, PolicyMapConfigSm const& sm);

}  // namespace Qos::Agent
