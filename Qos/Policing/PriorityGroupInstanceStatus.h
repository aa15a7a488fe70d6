#pragma once
// The priority-group-instance status and its reverse map (per profile, the
// instances naming it and at which priorities). A status instance holds a
// priority only while the profile it names there has status, and goes with
// its last priority. Behind the toggle "jvdPriorityGroupPolicer": while it
// is off, neither the requests nor the profiles' creation cascades touch
// it; a profile losing its status still takes the priorities naming it.
#include "model/InterfacePolicing/Names.h"
#include "model/Qos/ProfilePriority.h"
#include "model/Qos/Stamps.h"

namespace Qos::Agent {

class PolicingStatusWriters;

class PriorityGroupInstanceStatus {
public:
   using Name = InterfacePolicing::PolicerName;

   explicit PriorityGroupInstanceStatus(PolicingStatusWriters& w) : w_(w) {}

   static bool enabled();

   void updatePriorityGroupInstanceStatus(Name const& name, Qos::UniqueId uniqueId);
   void deletePriorityGroupInstanceStatus(Name const& name);
   void deletePriorityFromPriorityGroupInstanceStatus(Name const& name,
                                                      Qos::ProfilePriority priority);
   void copyProfileInPriorityGroupInstanceConfigToStatus(Name const& name,
                                                         Qos::ProfilePriority priority);
   void addProfileToPriorityGroupInstanceMap(Name const& profile, Name const& name,
                                             Qos::ProfilePriority priority);
   // Priority 0 (the invalid one) stands for every priority.
   void deleteProfileFromPriorityGroupInstanceMap(Name const& profile, Name const& name,
                                                  Qos::ProfilePriority priority);

private:
   PolicingStatusWriters& w_;
};

}  // namespace Qos::Agent
