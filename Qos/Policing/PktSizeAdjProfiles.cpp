#include "Qos/Policing/PktSizeAdjProfiles.h"

#include "Qos/Policing/InterfacePolicingSm.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

void PktSizeAdjProfiles::handlePolicerPktSizeAdjChange(Name const& name) {
   TRACE_AT(sm_.tracer(), 8, "{}handlePolicerPktSizeAdjChange ( {} )", sm_.printedForm(), name);
   auto const entry = sm_.config() ? sm_.config()->policerPktSizeAdjProfile(name) : nullptr;
   if (!entry || !sm_.status()) return;
   sm_.status()->policerPktSizeAdjProfileIs(name)->policerPktSizeAdjIs(entry->policerPktSizeAdj());
}

void PktSizeAdjProfiles::handlePolicerPktSizeAdjProfile(Name const& name) {
   TRACE_AT(sm_.tracer(), 8, "{}handlePolicerPktSizeAdjProfile ( {} )", sm_.printedForm(), name);
   if (sm_.config() && sm_.config()->policerPktSizeAdjProfile(name))
      handlePolicerPktSizeAdjChange(name);
   else if (sm_.status())
      sm_.status()->policerPktSizeAdjProfileDel(name);
}

void PktSizeAdjProfiles::handlePolicerPktSizeAdjProfile() {
   TRACE_AT(sm_.tracer(), 8, "{}handlePolicerPktSizeAdjProfile()", sm_.printedForm());
   auto const& status = sm_.status();
   if (!status) return;
   auto const& config = sm_.config();
   status->policerPktSizeAdjProfileForEach([&](Name const& name, auto const&) {
      if (!config || !config->policerPktSizeAdjProfile(name))
         status->policerPktSizeAdjProfileDel(name);
   });
   if (!config) return;
   config->policerPktSizeAdjProfileForEach(
       [&](Name const& name, auto const&) { handlePolicerPktSizeAdjProfile(name); });
}

}  // namespace Qos::Agent
