#pragma once
// The policer-instance status and its reverse map (per profile, the
// instances of it). An instance has status only while the profile it names
// has status: one configured before its profile waits, and its profile's
// creation cascade applies it; one that gets status for the first time
// applies the configured interface policers naming it as their group
// policer; one moved to another profile with status moves between the
// reverse-map entries and keeps its users; one that loses its status takes
// the interface policers naming it along first.
#include "model/InterfacePolicing/Names.h"
#include "model/Qos/Stamps.h"

namespace Qos::Agent {

class PolicingStatusWriters;

class PolicerInstanceStatus {
public:
   using Name = InterfacePolicing::PolicerName;

   explicit PolicerInstanceStatus(PolicingStatusWriters& w) : w_(w) {}

   void updatePolicerInstanceStatus(Name const& name, Qos::UniqueId uniqueId);
   void deletePolicerInstanceStatus(Name const& name);
   void copyPolicerInstanceConfigToStatus(Name const& name);

private:
   // The instance leaves the reverse-map entry of `profile`, which goes
   // when it was the last.
   void leave(Name const& profile, Name const& name);

   PolicingStatusWriters& w_;
};

}  // namespace Qos::Agent
