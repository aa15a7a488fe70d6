#pragma once
// Who in the policing configuration uses a policer profile or a policer
// instance: the interface policers naming it (per direction, by their
// configuration keys), the instances of a profile and the priorities of
// priority-group instances that name a profile. Kept in step with the
// configuration as it changes, so that the request task's creation
// cascades cost what they create, not the size of the configuration.
#include <memory>
#include <utility>
#include <vector>

#include "model/InterfacePolicing/Enums.h"
#include "model/InterfacePolicing/Names.h"
#include "model/Qos/IntfPairKey.h"
#include "model/Qos/PolicingEntities.h"
#include "model/Qos/ProfilePriority.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

class ConfigPolicerUsers {
public:
   using Dir = InterfacePolicing::PolicerDir;
   using Name = InterfacePolicing::PolicerName;

   // Follows the configuration (none: nobody uses anything).
   explicit ConfigPolicerUsers(Pelko::Ptr<Qos::PolicingConfig const> const& config);
   ~ConfigPolicerUsers();
   ConfigPolicerUsers(ConfigPolicerUsers const&) = delete;
   ConfigPolicerUsers& operator=(ConfigPolicerUsers const&) = delete;

   // Copies, in key order: the caller may change the configuration while
   // it walks them.
   std::vector<Qos::IntfPairKey> dedicatedUsers(Dir dir, Name const& profile) const;
   std::vector<Qos::IntfPairKey> groupUsers(Dir dir, Name const& instance) const;
   std::vector<Name> instancesOf(Name const& profile) const;
   std::vector<std::pair<Name, Qos::ProfilePriority>> groupPrioritiesOf(Name const& profile) const;

private:
   struct Impl;
   std::unique_ptr<Impl> impl_;
};

}  // namespace Qos::Agent
