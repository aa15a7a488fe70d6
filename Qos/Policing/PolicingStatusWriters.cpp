/*
 * Takes the machine's backlog requests and hands each to the status writer for its kind. The
 * writers are members of this object and reach one another, the task and the users index through
 * it, which is how one request can cascade across kinds. Each process method follows the same
 * path: cast the record to its concrete request, check the inputs, then switch on the event. A
 * record of another type or a missing input ends the call with nothing applied, while an unknown
 * event is a fatal assertion.
 */
#include "Qos/Policing/PolicingStatusWriters.h"

#include "Qos/Policing/CodefRequestText.h"
#include "Qos/Policing/QosInterfacePolicingCodefSm.h"
#include "platform/Pelko/Assert.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

// Reached only when a switch below matched no case, so the condition text is simply false and the
// message carries the event.
void invalidEventType(InterfacePolicing::ConfigEventType event) {
   Pelko::fatalAssert(__FILE__, __LINE__, "false", "Invalid eventType: " + toString(event));
}

// The writers receive this object while it is still being built, so their constructors may only
// keep the reference, as the profile and instance writers do, and must not use a sibling yet.
PolicingStatusWriters::PolicingStatusWriters(QosInterfacePolicingCodefSm& t)
    : task(t),
      users(t.inputs().policingConfig),
      intfPolicers(*this),
      profiles(*this),
      instances(*this),
      groups(*this) {}

// The writers use these three inputs without testing them, so each process method has to pass this
// check before calling one. The processor argument serves the trace line only.
bool PolicingStatusWriters::inputsPresent(char const* processor) const {
   auto const& in = task.inputs();
   if (in.policingConfig && in.policingStatus && in.policerMap) return true;
   TRACE_AT(task.tracer(), 8,
            "QosInterfacePolicingCodefSm::{} no policing configuration, status or map: nothing "
            "applied",
            processor);
   return false;
}

void PolicingStatusWriters::processProfileConfigBacklog(Record const& record) {
   // The record is dereferenced here, ahead of every check, so it must not be null.
   TRACE_AT(task.tracer(), 8, "QosInterfacePolicingCodefSm::processProfileConfigBacklog{}",
            codefRequestBaseStr(*record));
   auto const* r = dynamic_cast<InterfacePolicing::CodefRequestProfile const*>(record.ptr());
   // The cast is tested first, so the trace about missing inputs appears only for a request of the
   // right type.
   if (!r || !inputsPresent("processProfileConfigBacklog")) return;
   TRACE_AT(task.tracer(), 8,
            "QosInterfacePolicingCodefSm::processProfileConfigBacklog Profile: {}",
            r->profileName());
   // An update carries the stamp so that a stale request can be recognised; a deletion needs only
   // the name, since the recorded status decides what is removed. Leaving out a default label lets
   // a compiler point out an enumerator without a case.
   switch (r->eventType()) {
      case InterfacePolicing::ConfigEventType::eventUpdate_:
         return profiles.updateProfileStatus(r->profileName(), r->uniqueId());
      case InterfacePolicing::ConfigEventType::eventDelete_:
         return profiles.deleteProfileStatus(r->profileName());
   }
   invalidEventType(r->eventType());
}

void PolicingStatusWriters::processPolicerInstanceConfigBacklog(Record const& record) {
   TRACE_AT(task.tracer(), 8, "QosInterfacePolicingCodefSm::processPolicerInstanceConfigBacklog{}",
            codefRequestBaseStr(*record));
   auto const* r =
       dynamic_cast<InterfacePolicing::CodefRequestPolicerInstance const*>(record.ptr());
   if (!r || !inputsPresent("processPolicerInstanceConfigBacklog")) return;
   // The profile name in the request is only traced. The writer is given the instance name and,
   // for an update, the stamp.
   TRACE_AT(task.tracer(), 8,
            "QosInterfacePolicingCodefSm::processPolicerInstanceConfigBacklogPolicer Name: {}, "
            "Profile: {}",
            r->policerInstanceName(), r->profileName());
   switch (r->eventType()) {
      case InterfacePolicing::ConfigEventType::eventUpdate_:
         return instances.updatePolicerInstanceStatus(r->policerInstanceName(), r->uniqueId());
      case InterfacePolicing::ConfigEventType::eventDelete_:
         return instances.deletePolicerInstanceStatus(r->policerInstanceName());
   }
   invalidEventType(r->eventType());
}

void PolicingStatusWriters::processIntfPolicerConfigBacklog(Record const& record) {
   TRACE_AT(task.tracer(), 8, "QosInterfacePolicingCodefSm::processIntfPolicerConfigBacklog {}{}",
            static_cast<void const*>(record.ptr()), codefRequestBaseStr(*record));
   auto const* r = dynamic_cast<InterfacePolicing::CodefRequestIntfPolicer const*>(record.ptr());
   if (!r || !inputsPresent("processIntfPolicerConfigBacklog")) return;
   TRACE_AT(task.tracer(), 8,
            "QosInterfacePolicingCodefSm::processIntfPolicerConfigBacklog{}, Dedicated Policer: "
            "{}, Group Policer: {}",
            intfPairKeyStr(r->intfPairKey()), r->dedicatedPolicerName(), r->groupPolicerName());
   switch (r->eventType()) {
      case InterfacePolicing::ConfigEventType::eventUpdate_:
         // The direction goes with the key in both cases, because the same interface pair can have
         // a separate policer in each direction. The two policer names of the request are not
         // passed on.
         return intfPolicers.updateIntfPolicerStatus(r->intfPairKey(), r->policerDir(),
                                                     r->uniqueId());
      case InterfacePolicing::ConfigEventType::eventDelete_:
         return intfPolicers.deleteIntfPolicerStatus(r->intfPairKey(), r->policerDir());
   }
   invalidEventType(r->eventType());
}

void PolicingStatusWriters::processPriorityGroupInstanceConfigBacklog(Record const& record) {
   // Tested before anything else, so with the toggle off deletions are dropped as well as updates.
   // The removal of single priorities when a profile loses its status does not come through here
   // and ignores the toggle.
   if (!groups.enabled()) return;
   TRACE_AT(task.tracer(), 8,
            "QosInterfacePolicingCodefSm::processPriorityGroupInstanceConfigBacklog {}{}",
            static_cast<void const*>(record.ptr()), codefRequestBaseStr(*record));
   auto const* r =
       dynamic_cast<InterfacePolicing::CodefRequestPriorityGroupInstance const*>(record.ptr());
   if (!r || !inputsPresent("processPriorityGroupInstanceConfigBacklog")) return;
   switch (r->eventType()) {
      case InterfacePolicing::ConfigEventType::eventUpdate_:
         return groups.updatePriorityGroupInstanceStatus(r->priorityGroupInstanceName(),
                                                         r->uniqueId());
      case InterfacePolicing::ConfigEventType::eventDelete_:
         return groups.deletePriorityGroupInstanceStatus(r->priorityGroupInstanceName());
   }
   invalidEventType(r->eventType());
}

}  // namespace Qos::Agent
