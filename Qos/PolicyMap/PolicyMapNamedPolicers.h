#pragma once
// The named policers of the status, each followed by a policy-map for its
// version: the policy-map commits again when one of its classes polices
// with a named policer that is recommitted, replaced or removed.
#include <cstddef>

#include "Qos/PolicyMap/PolicerNotifieeSm.h"
#include "Qos/PolicyMap/PolicyMapPart.h"

namespace Qos::Agent {

class PolicyMapCommit;

class PolicyMapNamedPolicers : public PolicyMapPart {
public:
   PolicyMapNamedPolicers(PolicyMapView const& view, PolicyMapCommit& commit)
       : PolicyMapPart(view), commit_(commit) {}

   bool isNamedPolicerInUse(Pelko::String const& policerName) const;
   void followNamedPolicers();
   // The named policer's status came, went or was replaced (also while the
   // machine is a zombie: the follower is made or removed).
   void handleNamedPolicerStatus(Pelko::String const& policerName);
   // A commit when one of the classes polices with the named policer.
   void commitIfUsed(Pelko::String const& policerName);
   std::size_t namedPolicerStatusSize() const { return namedPolicerStatus_.size(); }
   void notificationActiveIs(bool on) { namedPolicerStatus_.notificationActiveIs(on); }
   void zombieIs(bool zombie) { namedPolicerStatus_.zombieIs(zombie); }
   void delAll() { namedPolicerStatus_.delAll(); }

private:
   PolicyMapCommit& commit_;
   NestedColl<Pelko::String, NamedPolicerStatusSm> namedPolicerStatus_;
};

}  // namespace Qos::Agent
