/*
 * Looks up the "QosSm" trace facility on first use and keeps it.
 */
#include "Qos/ClassMap/ClassMapTrace.h"

#include "platform/Trace/Trace.h"

namespace Qos::Agent {

Trace::Facility& classMapTracer() {
   static Trace::Facility& f = Trace::facility("QosSm");
   return f;
}

}  // namespace Qos::Agent
