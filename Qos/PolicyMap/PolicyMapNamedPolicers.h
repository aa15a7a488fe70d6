#pragma once
// What a policy-map does when a named policer is recommitted, replaced or
// removed: it commits again when one of its classes polices with it.
#include "Qos/PolicyMap/PolicyMapPart.h"
#include "model/Qos/PolicyMapEntities.h"

namespace Qos::Agent {

class PolicyMapCommit;

class PolicyMapNamedPolicers : public PolicyMapPart {
public:
   PolicyMapNamedPolicers(PolicyMapView const& view, PolicyMapCommit& commit)
       : PolicyMapPart(view), commit_(commit) {}

   bool isNamedPolicerInUse(Pelko::String const& policerName) const;
   // Told by the type's follower of the named policer (NamedPolicerFollowers)
   // while the machine is switched on and not a zombie.
   void handleNamedPolicerStatusVersion(Pelko::String const& policerName);
   void handleNamedPolicerStatusDel(Pelko::String const& policerName);
   // A commit when one of the classes polices with the named policer.
   void commitIfUsed(Pelko::String const& policerName);
   // A withdrawn or released machine hears named policers no more.
   void stopFollowing() { following_ = false; }

private:
   PolicyMapCommit& commit_;
   bool following_ = true;
};

}  // namespace Qos::Agent
