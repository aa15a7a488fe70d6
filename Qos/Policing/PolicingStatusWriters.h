#pragma once
// The request task's processors: each applies one request of its kind to
// the policing status and the reverse maps, reading the entry from the
// current configuration, never from the request. A profile or an instance
// that gets status for the first time applies what the configuration has
// waiting for it, and one that loses its status takes everything in the
// status that uses it along first (the creation and deletion cascades).
//
// The coordinator holds one writer per kind, which call each other in
// those cascades, and the index of who in the configuration uses what.
#include "Qos/Policing/ConfigPolicerUsers.h"
#include "Qos/Policing/IntfPolicerStatus.h"
#include "Qos/Policing/PolicerInstanceStatus.h"
#include "Qos/Policing/PolicerProfileStatus.h"
#include "Qos/Policing/PriorityGroupInstanceStatus.h"
#include "model/InterfacePolicing/CodefRequests.h"

namespace Qos::Agent {

class QosInterfacePolicingCodefSm;

class PolicingStatusWriters {
public:
   using Record = InterfacePolicing::CodefRequestPtr;

   explicit PolicingStatusWriters(QosInterfacePolicingCodefSm& task);
   PolicingStatusWriters(PolicingStatusWriters const&) = delete;
   PolicingStatusWriters& operator=(PolicingStatusWriters const&) = delete;

   void processProfileConfigBacklog(Record const& record);
   void processPolicerInstanceConfigBacklog(Record const& record);
   void processIntfPolicerConfigBacklog(Record const& record);
   void processPriorityGroupInstanceConfigBacklog(Record const& record);

   QosInterfacePolicingCodefSm& task;
   ConfigPolicerUsers users;
   IntfPolicerStatus intfPolicers;
   PolicerProfileStatus profiles;
   PolicerInstanceStatus instances;
   PriorityGroupInstanceStatus groups;

private:
   // The configuration, status and map are there; traced otherwise.
   bool inputsPresent(char const* processor) const;
};

// The fatal assertion of an event type neither update nor delete.
[[noreturn]] void invalidEventType(InterfacePolicing::ConfigEventType event);

}  // namespace Qos::Agent
