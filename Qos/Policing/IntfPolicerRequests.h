#pragma once
// The interface-policer requests of the interface-policing machine, with
// the LAG rules: a policer configured on a LAG (or LAG sub-interface) is
// requested for each member port of the LAG, or once for the LAG while LAG
// policers are aggregated; a policer configured on a port that is a LAG
// member is not applied while it stays one; a withdrawal withdraws exactly
// what the status holds under the key, and for an input policer drops the
// interface's counter baseline. A key that fits none of the forms is
// passed over with a trace; a peer-Ethernet port among a LAG's ports is a
// fatal assertion.
#include <vector>

#include "Qos/Policing/InterfacePolicingInputs.h"
#include "Qos/Policing/PolicingRequestSink.h"
#include "model/InterfacePolicing/Enums.h"
#include "model/Qos/IntfPairKey.h"
#include "model/Qos/PolicingEntities.h"
#include "platform/Plexa/IntfId.h"

namespace Qos::Agent {

class IntfPolicerRequests {
public:
   using Dir = InterfacePolicing::PolicerDir;

   IntfPolicerRequests(InterfacePolicingInputs const& in, PolicingRequestSink& sink)
       : in_(in), sink_(sink) {}

   // Update requests for everything the key stands for, from the
   // configuration entry under the key's configuration key.
   void handleIntfPolicerChange(Qos::IntfPairKey const& key, Dir dir);
   // Delete requests for what the status holds under the key (a LAG key
   // without aggregation: every member's entry under that LAG).
   void handleIntfPolicerDeletion(Qos::IntfPairKey const& key, Dir dir);
   // For an input policer, the interface's entry leaves every slice's
   // counter baseline.
   void handleIntfPolicingShadowDeletion(Qos::IntfPairKey const& key, Dir dir);

   // A delete request for exactly this status entry; `handlerKey` is the
   // key the caller handles, for the trace.
   void withdraw(Qos::IntfPolicerInfoStatus const& entry, Dir dir,
                 Qos::IntfPairKey const& handlerKey);

   // The LAG membership the owner knows; none without an owner.
   Plexa::IntfId lagOf(Plexa::IntfId const& port) const;
   // The ports of a LAG.
   std::vector<Plexa::IntfId> portsOf(Plexa::IntfId const& lag) const;

private:
   void update(Qos::IntfPairKey const& key, Dir dir, Qos::IntfPolicerInfoConfig const& entry,
               Qos::IntfPairKey const& handlerKey);
   void enqueued(void const* request, Qos::IntfPairKey const& handlerKey) const;
   // False (traced) for a key that fits no form.
   bool wellFormed(Qos::IntfPairKey const& key) const;

   InterfacePolicingInputs const& in_;
   PolicingRequestSink& sink_;
};

}  // namespace Qos::Agent
