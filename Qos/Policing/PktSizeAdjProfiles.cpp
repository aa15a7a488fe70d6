/*
 * Writes the packet-size adjustment profiles straight into the policing status. The by-name
 * handler decides between copying and removing; the start-up form first removes leftovers, then
 * applies that handler to each configured name. Either input may be absent.
 */
#include "Qos/Policing/PktSizeAdjProfiles.h"

#include "platform/Trace/Trace.h"

namespace Qos::Agent {

void PktSizeAdjProfiles::handlePolicerPktSizeAdjChange(Name const& name) {
   TRACE_AT(sink_.tracer(), 8, "{}handlePolicerPktSizeAdjChange ( {} )", sink_.printedForm(), name);
   auto const entry = in_.config ? in_.config->policerPktSizeAdjProfile(name) : nullptr;
   // Checked before the status is touched, since asking it for the profile below would make an
   // entry for an unconfigured name.
   if (!entry || !in_.status) return;
   in_.status->policerPktSizeAdjProfileIs(name)->policerPktSizeAdjIs(entry->policerPktSizeAdj());
}

void PktSizeAdjProfiles::handlePolicerPktSizeAdjProfile(Name const& name) {
   TRACE_AT(sink_.tracer(), 8, "{}handlePolicerPktSizeAdjProfile ( {} )", sink_.printedForm(),
            name);
   if (in_.config && in_.config->policerPktSizeAdjProfile(name))
      handlePolicerPktSizeAdjChange(name);
   else if (in_.status)
      in_.status->policerPktSizeAdjProfileDel(name);
}

void PktSizeAdjProfiles::handlePolicerPktSizeAdjProfile() {
   TRACE_AT(sink_.tracer(), 8, "{}handlePolicerPktSizeAdjProfile()", sink_.printedForm());
   auto const& status = in_.status;
   if (!status) return;
   auto const& config = in_.config;
   status->policerPktSizeAdjProfileForEach([&](Name const& name, auto const&) {
      if (!config || !config->policerPktSizeAdjProfile(name))
         status->policerPktSizeAdjProfileDel(name);
   });
   // Returns only now, because without a configuration the walk above still has to clear every
   // profile from the status.
   if (!config) return;
   config->policerPktSizeAdjProfileForEach(
       [&](Name const& name, auto const&) { handlePolicerPktSizeAdjProfile(name); });
}

}  // namespace Qos::Agent
