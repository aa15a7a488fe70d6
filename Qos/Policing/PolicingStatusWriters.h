#pragma once
// The request task's processors: each applies one request of its kind to
// the policing status and the reverse maps, reading the entry from the
// current configuration, never from the request.
#include "model/InterfacePolicing/CodefRequests.h"

namespace Qos::Agent {

class QosInterfacePolicingCodefSm;

class PolicingStatusWriters {
public:
   using Record = InterfacePolicing::CodefRequestPtr;

   explicit PolicingStatusWriters(QosInterfacePolicingCodefSm& task) : task_(task) {}
   PolicingStatusWriters(PolicingStatusWriters const&) = delete;
   PolicingStatusWriters& operator=(PolicingStatusWriters const&) = delete;

   void processProfileConfigBacklog(Record const& record);
   void processPolicerInstanceConfigBacklog(Record const& record);
   void processIntfPolicerConfigBacklog(Record const& record);
   void processPriorityGroupInstanceConfigBacklog(Record const& record);

private:
   QosInterfacePolicingCodefSm& task_;
};

}  // namespace Qos::Agent
