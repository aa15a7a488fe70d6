#pragma once
// The policy-map machine's private half: its collaborators, held by value
// in the order they refer to each other. Each reads the machine through
// PolicyMapView; those that own children of the machine's (ACL slices,
// class machines, the class-default reactor) take it as their owner too.
// Only the machine's own units include it, so a collaborator's header
// rebuilds them and that collaborator, not every user of the machine.
#include "Qos/PolicyMap/PolicyMapAclSlices.h"
#include "Qos/PolicyMap/PolicyMapClassHooks.h"
#include "Qos/PolicyMap/PolicyMapClassMaps.h"
#include "Qos/PolicyMap/PolicyMapClasses.h"
#include "Qos/PolicyMap/PolicyMapCommit.h"
#include "Qos/PolicyMap/PolicyMapNamedPolicers.h"
#include "Qos/PolicyMap/PolicyMapSharedPolicers.h"

namespace Qos::Agent {

struct PolicyMapConfigSm::Collaborators {
   Collaborators(PolicyMapConfigSm& sm,
                 Pelko::Ptr<Qos::PolicerChangeNotificationManager> const& pcnManager)
       : commit(sm),
         slices(sm, sm),
         policers(sm, commit, pcnManager),
         namedPolicers(sm, commit),
         classMaps(sm, sm, commit),
         hooks(sm, policers),
         classes(sm, sm, policers, classMaps, hooks) {}
   // A machine whose construction failed lets go here of what it registered.
   ~Collaborators() { release(); }
   Collaborators(Collaborators const&) = delete;
   Collaborators& operator=(Collaborators const&) = delete;

   // Everything registered or followed let go, in this order; a second
   // time finds nothing.
   void release() {
      classMaps.release();
      policers.deleteAllPolicerChangeNotifiees();
      namedPolicers.stopFollowing();
      slices.delAll();
      classes.dropClasses();
   }

   PolicyMapCommit commit;
   PolicyMapAclSlices slices;
   PolicyMapSharedPolicers policers;
   PolicyMapNamedPolicers namedPolicers;
   PolicyMapClassMaps classMaps;
   PolicyMapClassHooks hooks;
   PolicyMapClasses classes;
};

}  // namespace Qos::Agent
