#pragma once
// The start-up reconciliation of the interface-policer status of one
// direction with the configuration and with the LAG membership known now.
// First every stale status entry is withdrawn, exactly that entry: one
// without configuration, a member entry whose port left the LAG, and an
// entry of the form the other LAG mode uses (a LAG key while members are
// policed one by one, a member key while the LAG is policed as a whole).
// Then every configured policer whose status is missing or carries
// another `uniqueId` is requested, and a port's own policer withdrawn
// while the port is a LAG member: a LAG policer for exactly the members it
// lacks, or for the LAG key itself while aggregated.
#include <string_view>

#include "Qos/Policing/InterfacePolicingInputs.h"
#include "Qos/Policing/PolicingRequestSink.h"
#include "model/InterfacePolicing/Enums.h"

namespace Qos::Agent {

class IntfPolicerRequests;

class IntfPolicerSyncs {
public:
   using Dir = InterfacePolicing::PolicerDir;

   IntfPolicerSyncs(InterfacePolicingInputs const& in, PolicingRequestSink& sink,
                    IntfPolicerRequests& requests)
       : in_(in), sink_(sink), requests_(requests) {}

   void doIntfPolicerSync() { sync(Dir::policerDirInput_, "doIntfPolicerSync"); }
   void doIntfPolicerOutputSync() { sync(Dir::policerDirOutput_, "doIntfPolicerOutputSync"); }
   void doIntfPolicerCpuSync() { sync(Dir::policerDirCpu_, "doIntfPolicerCpuSync"); }

private:
   void sync(Dir dir, std::string_view name);
   void withdrawStale(Dir dir);
   void requestMissing(Dir dir);

   InterfacePolicingInputs const& in_;
   PolicingRequestSink& sink_;
   IntfPolicerRequests& requests_;
};

}  // namespace Qos::Agent
