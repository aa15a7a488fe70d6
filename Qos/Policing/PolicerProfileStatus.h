#pragma once
// The policer-profile status. A profile's values are copied from its
// configuration entry (the maximum rates only while the priority-group
// toggle is on; the colour flags never); a profile that gets status for
// the first time applies, in this order, the configured interface policers
// naming it as their dedicated policer, the policer instances of it and
// the priority-group instances naming it; one that loses its status first
// removes the instances of it (with their users), the priorities naming it
// and the interface policers naming it.
#include "model/InterfacePolicing/Names.h"
#include "model/Qos/Stamps.h"

namespace Qos::Agent {

class PolicingStatusWriters;

class PolicerProfileStatus {
public:
   using Name = InterfacePolicing::PolicerName;

   explicit PolicerProfileStatus(PolicingStatusWriters& w) : w_(w) {}

   // Nothing for a stale update (another `uniqueId` than the
   // configuration's) or one whose entry is gone.
   void updateProfileStatus(Name const& name, Qos::UniqueId uniqueId);
   void deleteProfileStatus(Name const& name);
   void copyProfileConfigToStatus(Name const& name);

private:
   PolicingStatusWriters& w_;
};

}  // namespace Qos::Agent
