#pragma once
// One policy-map of the QoS ACL configuration mirrored into its policy-map
// status and committed by version. The machine is the coordinator: it keeps
// the inputs, the routing of their changes, the start-up replay and the
// tear-down; each concern (the commit with its version queue, the ACL-slice
// machines, the classes, the class-maps they use, the shared and the named
// policers) is a collaborator in its private half (PolicyMapCollaborators.h,
// which only its own units include). The class-default's handlers are the
// base ClassDefaultMirror's.
#include <iosfwd>
#include <memory>
#include <string>

#include "Qos/PolicyMap/ClassDefaultMirror.h"
#include "Qos/PolicyMap/PolicyMapEnv.h"
#include "Qos/PolicyMap/PolicyMapView.h"
#include "Qos/Sm/ChildSm.h"
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/SmInput.h"
#include "model/Qos/PolicyMapEntities.h"

namespace Qos::Agent {

class PolicyMapAclSlices;
class PolicyMapClasses;
class PolicyMapClassMaps;
class PolicyMapCommit;
class PolicyMapNamedPolicers;
class PolicyMapTypeConfigSm;

class PolicyMapConfigSm
    : public ChildSm<PolicyMapConfigSm, Qos::PolicyMapConfig, PolicyMapTypeConfigSm>,
      public ClassDefaultMirror,
      public PolicyMapView {
public:
   // Constructs the machine (its start-up replay included) and switches it
   // on.
   static Pelko::Ptr<PolicyMapConfigSm> PolicyMapConfigSmIs(
       PolicyMapEnv const& env, PolicyMapTypeConfigSm* pmapTypeConfigSm,
       Pelko::Ptr<Qos::ClassMapTypeStatus> const& cmapTypeStatus,
       Pelko::Ptr<Qos::PolicyMapConfig const> const& pmapConfig);

   PolicyMapConfigSm(PolicyMapEnv const& env, PolicyMapTypeConfigSm* pmapTypeConfigSm,
                     Pelko::Ptr<Qos::ClassMapTypeStatus> const& cmapTypeStatus,
                     Pelko::Ptr<Qos::PolicyMapConfig const> const& pmapConfig);
   ~PolicyMapConfigSm() override;

   PolicyMapEnv const& env() const override { return env_; }
   Pelko::Ptr<Qos::PolicyMapConfig const> const& pmapConfig() const override { return followed(); }
   Pelko::Ptr<Qos::ClassMapTypeStatus const> const& cmapTypeStatus() const {
      return cmapTypeStatus_.get();
   }
   // The configuration's name (empty without one), the map type of the
   // collection that holds it, and the head of its trace lines.
   Pelko::String pmapName() const override;
   Qos::MapType mapType() const override { return mapType_; }
   bool initialized() const override { return initialized_; }
   std::string prefix() const override;
   // The status of the map type (null without one).
   Pelko::Ptr<Qos::PolicyMapTypeStatus> pmapTypeStatus() const override;

   // Run by the type machine before it lets a removed policy-map's machine
   // go: the status goes and the service policies rebuild without it. A
   // built-in policy-map refuses it (a fatal assertion).
   void doPrepareToDie();
   // What doPrepareToDie does, without the refusal: a built-in policy-map
   // whose configuration went anyway withdraws its status so.
   void withdraw();
   // The collaborators others reach: the commit, with the version it holds
   // back (the version queue), for the children and the type machine; the
   // named policers, which the type machine tells of a named policer's
   // status; and what the machine holds, for tests.
   PolicyMapCommit& commit() const;
   PolicyMapNamedPolicers& namedPolicers() const;
   PolicyMapAclSlices const& slices() const;
   PolicyMapClasses const& classes() const;
   PolicyMapClassMaps const& classMaps() const;

   // The class-default class-map's reactor (KivClassDefault.h) follows
   // `classMap` (made, re-bound, or dropped for null).
   class KivClassDefault;
   void onClassDefault();
   void classDefaultIs(Pelko::Ptr<Qos::ClassMapConfig const> const& classMap);
   Pelko::Ptr<Qos::ClassMapConfig const> classDefaultDel();
   KivClassDefault* classDefault() const { return classDefault_.ptr(); }

   // The configuration's changes, unless a zombie, to its hooks below.
   void onFollowed(Pelko::FieldId attr, void const* key);
   void onNotificationActive(bool on);
   void onZombie(bool zombie);

private:
   struct Collaborators;
   // Where the changes of the ACL-slice directory and of the class-map
   // statuses go (those of the configuration: onFollowed).
   struct InputHooks {
      PolicyMapConfigSm& sm;
      void onEntry(std::string const& sliceName);
      void onCmap(Pelko::String const& cmapName);
   };
   // Start-up replay, run once by the constructor: the status entry, its
   // sharing flag, the built-in PDP policy-map's version, the class-default
   // counter keys, then the classes and the class-default.
   void handleInitialized();

   PolicyMapEnv env_;
   Qos::MapType mapType_;
   // Declared before the collaborators, which let it go on their way out.
   Pelko::Ptr<KivClassDefault> classDefault_;
   std::unique_ptr<Collaborators> const parts_;
   SmInput<Kiv::Dir const> aclSliceHwStatusDir_;
   SmInput<Qos::ClassMapTypeStatus const> cmapTypeStatus_;
   bool initialized_ = false;

public:
   using Rows =
       InputRows<FollowedRow, InputRow<&PolicyMapConfigSm::aclSliceHwStatusDir_, InputHooks>,
                 InputRow<&PolicyMapConfigSm::cmapTypeStatus_, InputHooks>>;
};

// "PolicyMapConfigSm( name, type )::".
std::ostream& operator<<(std::ostream& os, PolicyMapConfigSm const& sm);

}  // namespace Qos::Agent
