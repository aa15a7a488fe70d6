#pragma once
// The packet-size adjustment profiles, which the interface-policing machine
// mirrors from the configuration into the policing status at once, without
// requests: a profile copied when it comes or its value changes, removed
// when it goes, and the whole collection reconciled at start-up.
#include "Qos/Policing/InterfacePolicingInputs.h"
#include "Qos/Policing/PolicingRequestSink.h"
#include "model/InterfacePolicing/Names.h"

namespace Qos::Agent {

class PktSizeAdjProfiles {
public:
   using Name = InterfacePolicing::PolicerPktSizeAdjProfileName;

   PktSizeAdjProfiles(InterfacePolicingInputs const& in, PolicingRequestSink& sink)
       : in_(in), sink_(sink) {}

   // The configuration's value written into the status (nothing for a name
   // the configuration does not hold).
   void handlePolicerPktSizeAdjChange(Name const& name);
   // Copied when configured, removed from the status otherwise.
   void handlePolicerPktSizeAdjProfile(Name const& name);
   // Start-up: every status entry without configuration removed, then
   // every configured profile copied.
   void handlePolicerPktSizeAdjProfile();

private:
   InterfacePolicingInputs const& in_;
   PolicingRequestSink& sink_;
};

}  // namespace Qos::Agent
