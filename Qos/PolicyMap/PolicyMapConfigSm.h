#pragma once
// One policy-map of the QoS ACL configuration mirrored into its policy-map
// status and committed by version: the commit raises the status version
// after the data, has the policy-map's service policies rebuild and resets
// its counters; for a QoS policy-map in use as an input service policy it
// holds a new version back until the ACL-slice hardware reports the current
// one programmed (the version queue).
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "Qos/PolicyMap/AclSliceHwSm.h"
#include "Qos/PolicyMap/AfterChangeTask.h"
#include "Qos/PolicyMap/ConfigTreeFollower.h"
#include "Qos/PolicyMap/PolicerNotifieeSm.h"
#include "Qos/PolicyMap/PolicyMapClassSm.h"
#include "Qos/PolicyMap/PolicyMapEnv.h"
#include "Qos/PolicyMap/VersionQueue.h"
#include "Qos/Sm/ChildSm.h"
#include "Qos/Sm/SmCollections.h"
#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/PolicerChangeNotification.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/Ranges.h"
#include "platform/Pelko/Publisher.h"

namespace Qos::Agent {

class PolicyMapTypeConfigSm;

class PolicyMapConfigSm
    : public ChildSm<PolicyMapConfigSm, Qos::PolicyMapConfig, PolicyMapTypeConfigSm>,
      public ConfigTreeOwner {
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

   // The configuration's classes: one follower per class action, the
   // class-default action and each class priority, each change mirrored
   // into the status without a commit (the configuration's version
   // commits). Every change first writes the entry of the handler that
   // takes it.
   void onClassAction(Pelko::String const& cmapName);
   void onClassActionDefault();
   void onClassPrio(Pelko::U32 const& priority);
   void onCoppStaticClassPrio(Pelko::U32 const& priority);
   void subtreeChanged(ConfigTreeFollower& top) override;
   void eventReached(ConfigTreePath& path, ConfigTreeEvent const& event) override;
   void handleClassAction(Pelko::String const& cmapName);
   void handleClassActionDefault();
   void handleClassPrio(Pelko::U32 priority);
   void handleCoppStaticClassPrio(Pelko::U32 priority);
   // The start-up replay of both kinds of priorities.
   void handleClassPrio();
   // The toggle "ColorAwareAndCouplingPolicer": whether a plain policer's
   // colour-aware and coupling flags are mirrored.
   static bool colorAwareAndCouplingEnabled();
   ConfigTreeFollower* classActionFollower(Pelko::String const& cmapName) const {
      return classAction_.find(cmapName);
   }

   // The class-default class-map, mirrored into the status class-default
   // with its matches value by value; nothing of it commits.
   class KivClassDefault;
   using Option = Qos::ClassMapMatchOption;
   void onClassDefault();
   // The reactor follows `classMap` (made, re-bound, or dropped for null).
   void classDefaultIs(Pelko::Ptr<Qos::ClassMapConfig const> const& classMap);
   Pelko::Ptr<Qos::ClassMapConfig const> classDefaultDel();
   KivClassDefault* classDefault() const { return classDefault_.ptr(); }
   void handleClassDefault();
   void handleClassDefaultCpType();
   void handleClassDefaultCpStaticType();
   void handleClassDefaultMatchCondition();
   void handleClassDefaultDisabled();
   // The match of `option` made or removed in the status class-default;
   // one that comes already holding values, or replaces another, is
   // mirrored whole.
   void handleClassDefaultMatch(Option option);
   // Every match of the status class-default made equal to the configured
   // class-default's: those it lacks removed, the others mirrored whole.
   void mirrorClassDefaultMatches();
   // The configured class-default's match of `option`, and the status
   // class-default's (the map type status and the policy-map status must
   // exist); null when either side has none.
   Pelko::Ptr<Qos::ClassMapMatch const> classDefaultConfigMatch(Option option) const;
   Pelko::Ptr<Qos::ClassMapMatch> classDefaultStatusMatch(Option option) const;

   // The class-map statuses the class actions use, each followed for its
   // version; `commit` commits when a follower goes or is rebound.
   void handleClassMapStatus(Pelko::String const& cmapName);
   void updatePolicyClassSm(Pelko::String const& cmapName, bool commit);
   PolicyMapClassSm* pmapClassSm(Pelko::String const& cmapName) const {
      return pmapClassSm_.find(cmapName);
   }
   std::size_t pmapClassSmSize() const { return pmapClassSm_.size(); }

   // The shared policers (types 1 to 3) of one class: its notifiee in
   // the registry follows the configured identity, and the status policer
   // holds the profile's values exactly while the registry resolves one.
   // handlePolicingPolicers is the handler of a change of one policer;
   // handleSharedPolicers brings every type in line without a word.
   void handlePolicingPolicers(Pelko::String const& cmapName, bool isClassDefault,
                               InterfacePolicing::PolicerType policerType);
   void handleSharedPolicers(Pelko::String const& cmapName, bool isClassDefault);
   void handlePolicerChangeNotifieeVersion(Pelko::String const& cmapName, bool isClassDefault,
                                           Qos::PolicerChangeNotifieeKey const& notifieeKey);
   std::optional<Qos::PolicerChangeNotifieeKey> createPolicerChangeNotifieeKey(
       Pelko::String const& cmapName, bool isClassDefault,
       InterfacePolicing::PolicerType policerType) const;
   Pelko::Ptr<Qos::PolicerChangeNotifiee> getPolicerChangeNotifiee(
       Pelko::String const& cmapName, InterfacePolicing::PolicerType policerType) const;
   void deleteCmapAllPolicerChangeNotifiees(Pelko::String const& cmapName);
   Pelko::Ptr<Qos::PolicyMapNotifiee const> policyMapNotifiee() const { return policyMapNotifiee_; }
   Qos::PolicerChangeNotificationRegistry* registry() const;

   // The named policers of the status, each followed for its version.
   bool isNamedPolicerInUse(Pelko::String const& policerName) const;
   // The named policer's status came, went or was replaced; the type
   // machine, which follows the status for all its policy-maps, tells each
   // of them (also one that is a zombie: the follower is made or removed).
   void handleNamedPolicerStatus(Pelko::String const& policerName);
   std::size_t namedPolicerStatusSize() const { return namedPolicerStatus_.size(); }

   void onNotificationActive(bool on);
   void onZombie(bool zombie);

private:
   // A class whose class-map status went leaves: a commit (with the class
   // still in the status) when asked, then its entries go. The classes
   // whose statuses one change removes leave together once the change is
   // complete, after one commit (at once without a scheduler); one whose
   // status came back by then stays.
   void classLeavesAfterChange(Pelko::String const& cmapName);
   void leaveClasses();
   void classLeaves(Pelko::String const& cmapName, bool commit);
   using LeaveTask = AfterChangeTask<PolicyMapConfigSm, &PolicyMapConfigSm::leaveClasses>;

   // Everything the machine registered or follows let go, in this order:
   // by the destructor and by a constructor that fails.
   void release();
   // The mirror of one class, of the class-default action and of the
   // priorities, as a function of the configuration; `shared` also brings
   // the shared policers in line.
   void mirrorClass(Pelko::String const& cmapName, bool shared);
   void mirrorClassActionDefault(bool shared);
   void mirrorClassPriorities();
   void replayClass(Pelko::String const& cmapName);
   void syncSharedPolicer(Pelko::String const& cmapName, bool isClassDefault,
                          InterfacePolicing::PolicerType policerType, bool traced);
   // The handler entries of what reached a class.
   void classEventReached(Pelko::String const& cmapName, bool isClassDefault,
                          ConfigTreeEvent const& event);
   void policerEventReached(Pelko::String const& cmapName, bool isClassDefault,
                            Qos::PolicerTypeConfig const& policer, ConfigTreeEvent const& event);
   void replayClassEntries(Qos::ClassAction const& config, bool isClassDefault);
   void traceClassDeletion(Qos::ClassAction const& status, bool isClassDefault);
   void tracePolicyActionEntry(char const* handler, Pelko::String const& cmapName,
                               Qos::ActionType type, bool isClassDefault) const;
   void tracePolicerActionEntry(char const* handler, Pelko::String const& cmapName,
                                Qos::ActionType type, Qos::PolicerActionColour colour,
                                bool isClassDefault,
                                InterfacePolicing::PolicerType policerType) const;
   void traceCountEntry(Pelko::String const& cmapName, bool isClassDefault) const;
   // The class-map name under which a class's notifiees stand.
   static Pelko::String sharedCmapName(Pelko::String const& cmapName, bool isClassDefault);
   void addPolicerChangeNotifiee(Pelko::String const& cmapName, bool isClassDefault,
                                 Qos::PolicerChangeNotifieeKey const& key);
   void deletePolicerChangeNotifiee(Pelko::String const& cmapName,
                                    Pelko::Ptr<Qos::PolicerChangeNotifiee> const& notifiee);
   void deleteAllPolicerChangeNotifiees();
   // The notifiees of one class let go without a word.
   void dropCmapNotifiees(Pelko::String const& cmapName);
   void updatePmapStatusPolicersFromRegistry(Pelko::String const& cmapName, bool isClassDefault,
                                             InterfacePolicing::PolicerType policerType,
                                             Pelko::Ptr<Qos::PolicerConfig const> const& profile);
   Pelko::Ptr<Qos::ClassAction const> configuredClassAction(Pelko::String const& cmapName,
                                                            bool isClassDefault) const;
   void followNamedPolicers();

   void followClasses();
   void dropClasses();
   void removeStaleClasses(Qos::PolicyMapStatus& status);
   static void cmapTypeStatusDispatch(Pelko::Publisher const*, Pelko::Subscriber* subscriber,
                                      Pelko::FieldId attr, void const* key, void const*);
   Pelko::Ptr<Qos::PolicyMapTypeStatus> pmapTypeStatus() const;
   Pelko::Ptr<Qos::PolicyMapStatus> pmapStatus() const;
   void publish(Qos::PolicyMapStatus& status, CommitDecision const& decision);
   static void aclSliceHwStatusDirDispatch(Pelko::Publisher const*, Pelko::Subscriber* subscriber,
                                           Pelko::FieldId attr, void const* key, void const*);

   PolicyMapEnv env_;
   Pelko::Ptr<Qos::ClassMapTypeStatus> cmapTypeStatus_;
   Pelko::Subscriber aclSliceHwStatusDirSub_{this, nullptr};
   KeyedChildren<Pelko::String, AclSliceHwStatusSm> aclSliceHwStatusSm_;
   NestedColl<Pelko::String, ConfigTreeFollower> classAction_;
   // Under the one key 0.
   NestedColl<int, ConfigTreeFollower> classActionDefault_;
   NestedColl<Pelko::U32, ConfigTreeFollower> classPrio_;
   NestedColl<Pelko::U32, ConfigTreeFollower> coppStaticClassPrio_;
   Pelko::Ptr<KivClassDefault> classDefault_;
   Pelko::Subscriber cmapTypeStatusSub_{this, nullptr};
   NestedColl<Pelko::String, PolicyMapClassSm> pmapClassSm_;
   // The map type of the collection that holds the configuration, which
   // an entry's own type argument cannot contradict.
   Qos::MapType mapType_;
   Pelko::Ptr<Qos::PolicerChangeNotificationManager> pcnManager_;
   Pelko::Ptr<Qos::PolicyMapNotifiee> policyMapNotifiee_;
   NestedColl<Qos::PolicerChangeNotifieeKey, PolicerNotifieeSm> notifieeSm_;
   NestedColl<Pelko::String, NamedPolicerStatusSm> namedPolicerStatus_;
   HeldVersion held_;
   Pelko::Ptr<LeaveTask> leaveTask_;
   std::vector<Pelko::String> leaving_;
   bool initialized_ = false;
};

// "PolicyMapConfigSm( name, type )::".
std::ostream& operator<<(std::ostream& os, PolicyMapConfigSm const& sm);

}  // namespace Qos::Agent
