/*
 * Turns configuration entries and leftover status entries into request records and hands them to
 * the sink. A family struct supplies the lookup, the walk and the construction of the request; the
 * template supplies the flow they share. An update is built from the configuration, a deletion
 * from the status, and sync compares both sides and then goes through the same two methods.
 * Nothing is remembered between calls: the inputs and the sink are held by reference and must
 * outlive the object.
 */
#include "Qos/Policing/RecordRequests.h"

#include <vector>

#include "Qos/Policing/PriorityGroupToggle.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace PolicingRecordFamily {

using InterfacePolicing::CodefRequestPtr;
using InterfacePolicing::ConfigEventType;
using InterfacePolicing::ConfigType;

// The unnamed entry keeps the signature equal across the families, since the template passes it to
// each of them.
CodefRequestPtr Profile::request(ConfigEventType event, Qos::UniqueId uniqueId, Name const& name,
                                 Entry const&) {
   return Pelko::make<InterfacePolicing::CodefRequestProfile>(ConfigType::configProfile_, event,
                                                              uniqueId, name);
}

CodefRequestPtr PolicerInstance::request(ConfigEventType event, Qos::UniqueId uniqueId,
                                         Name const& name, Entry const& read) {
   return Pelko::make<InterfacePolicing::CodefRequestPolicerInstance>(
       ConfigType::configPolicerInstance_, event, uniqueId, name, read.profileName());
}

bool PriorityGroupInstance::enabled() {
   return togglejvdPriorityGroupPolicerEnabled();
}

CodefRequestPtr PriorityGroupInstance::request(ConfigEventType event, Qos::UniqueId uniqueId,
                                               Name const& name, Entry const&) {
   return Pelko::make<InterfacePolicing::CodefRequestPriorityGroupInstance>(
       ConfigType::configPriorityGroupInstance_, event, uniqueId, name);
}

}  // namespace PolicingRecordFamily

template <class F>
void RecordRequests<F>::change(Name const& name) {
   if (!F::enabled()) return;
   TRACE_AT(sink_.tracer(), 8, "{}{} ( {} )", sink_.printedForm(), F::changeName, name);
   auto const entry = in_.config ? F::find(*in_.config, name) : nullptr;
   if (!entry) return;
   // The id travels along so that the receiver can tell whether the request still fits the
   // configured entry, as the priority-group update does.
   sink_.addRequest(F::request(InterfacePolicing::ConfigEventType::eventUpdate_, entry->uniqueId(),
                               name, *entry));
}

template <class F>
void RecordRequests<F>::deletion(Name const& name) {
   if (!F::enabled()) return;
   auto const entry = in_.status ? F::find(*in_.status, name) : nullptr;
   if (!entry) return;
   TRACE_AT(sink_.tracer(), 8, "{}{} ( {} )", sink_.printedForm(), F::deletionName, name);
   sink_.addRequest(F::request(InterfacePolicing::ConfigEventType::eventDelete_, entry->uniqueId(),
                               name, *entry));
}

// The handlers only add requests: neither collection changes while it is
// walked.
template <class F>
void RecordRequests<F>::sync() {
   if (!F::enabled()) return;
   TRACE_AT(sink_.tracer(), 8, "{}: ()", F::syncName);
   auto const& status = in_.status;
   if (!status) {
      TRACE_AT(sink_.tracer(), 8, "{}{}: no policing status, nothing to reconcile",
               sink_.printedForm(), F::syncName);
      return;
   }
   auto const& config = in_.config;
   // With status A:1, B:2, C:3 and configuration A:1, B:5, D:4, C is withdrawn first, then B and D
   // are requested, and A is left alone. Without a configuration every status entry is withdrawn.
   F::forEach(*status, [&](Name const& name, auto const&) {
      if (!config || !F::find(*config, name)) deletion(name);
   });
   if (!config) return;
   F::forEach(*config, [&](Name const& name, auto const& entry) {
      auto const applied = F::find(*status, name);
      if (!applied || !(applied->uniqueId() == entry->uniqueId())) change(name);
   });
}

// The template bodies live in this source file and the header declares these instantiations
// extern, so a new family needs a line in both places.
template class RecordRequests<PolicingRecordFamily::Profile>;
template class RecordRequests<PolicingRecordFamily::PolicerInstance>;
template class RecordRequests<PolicingRecordFamily::PriorityGroupInstance>;

}  // namespace Qos::Agent
