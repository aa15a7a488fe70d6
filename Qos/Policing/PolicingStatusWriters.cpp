#include "Qos/Policing/PolicingStatusWriters.h"

#include "Qos/Policing/CodefRequestText.h"
#include "Qos/Policing/QosInterfacePolicingCodefSm.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

void PolicingStatusWriters::processProfileConfigBacklog(Record const& record) {
   TRACE_AT(task_.tracer(), 8, "QosInterfacePolicingCodefSm::processProfileConfigBacklog{}",
            codefRequestBaseStr(*record));
   auto const& r = static_cast<InterfacePolicing::CodefRequestProfile const&>(*record);
   TRACE_AT(task_.tracer(), 8,
            "QosInterfacePolicingCodefSm::processProfileConfigBacklog Profile: {}",
            r.profileName());
}

void PolicingStatusWriters::processPolicerInstanceConfigBacklog(Record const& record) {
   TRACE_AT(task_.tracer(), 8, "QosInterfacePolicingCodefSm::processPolicerInstanceConfigBacklog{}",
            codefRequestBaseStr(*record));
}

void PolicingStatusWriters::processIntfPolicerConfigBacklog(Record const& record) {
   TRACE_AT(task_.tracer(), 8, "QosInterfacePolicingCodefSm::processIntfPolicerConfigBacklog {}{}",
            static_cast<void const*>(record.ptr()), codefRequestBaseStr(*record));
}

void PolicingStatusWriters::processPriorityGroupInstanceConfigBacklog(Record const& record) {
   TRACE_AT(task_.tracer(), 8,
            "QosInterfacePolicingCodefSm::processPriorityGroupInstanceConfigBacklog {}{}",
            static_cast<void const*>(record.ptr()), codefRequestBaseStr(*record));
}

}  // namespace Qos::Agent
