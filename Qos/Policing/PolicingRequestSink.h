#pragma once
// Where the interface-policing collaborators put the requests they make,
// and the head of their trace lines (the machine's printed form).
#include <string>

#include "model/InterfacePolicing/CodefRequests.h"
#include "platform/Pelko/WorkCount.h"
#include "platform/Trace/Facility.h"

namespace Qos::Agent {

class PolicingRequestSink {
public:
   // Adds a request to the request set (traced and dropped without one).
   virtual void addRequest(InterfacePolicing::CodefRequestPtr const& request) = 0;
   virtual std::string printedForm() const = 0;

   // The trace facility ("QosSm").
   static Trace::Facility& tracer();
   // Work count: the entries (configured, applied, LAG ports) the handlers
   // and start-up syncs look at.
   static Pelko::WorkCount& entriesVisited();

protected:
   ~PolicingRequestSink() = default;
};

}  // namespace Qos::Agent
