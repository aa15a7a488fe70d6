/*
 * Turns a changed or deleted interface policer into update or delete requests, one for each status
 * key concerned. Changes start from the configuration entry and spread over the LAG's current
 * ports; deletions start from the status, so they work after the configuration entry has gone. The
 * owner supplies LAG membership and the counter baseline, and every request leaves through the
 * sink. Nothing here writes the status.
 */
#include "Qos/Policing/IntfPolicerRequests.h"

#include "Qos/Policing/IntfPolicerKeys.h"
#include "Qos/Policing/PolicingOwner.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/IntfClassification.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

using namespace IntfPolicerKeys;
using InterfacePolicing::PolicerName;
using InterfacePolicing::PolicerType;

// The uniqueId and policer names come from the entry passed in: an update carries the
// configuration's version, a delete the version the status holds.
InterfacePolicing::CodefRequestPtr requestOf(InterfacePolicing::ConfigEventType event,
                                             Qos::IntfPolicerInfo const& entry,
                                             Qos::IntfPairKey const& key,
                                             InterfacePolicing::PolicerDir dir) {
   return Pelko::make<InterfacePolicing::CodefRequestIntfPolicer>(
       InterfacePolicing::ConfigType::configIntfPolicer_, event, entry.uniqueId(), key, dir,
       policerNameOf(entry, PolicerType::profilePolicer_),
       policerNameOf(entry, PolicerType::policerInstancePolicer_));
}

}  // namespace

// Without an owner every port counts as outside a LAG, so its own policer is requested.
Plexa::IntfId IntfPolicerRequests::lagOf(Plexa::IntfId const& port) const {
   return in_.configSm ? in_.configSm->getLagIntfId(port) : Plexa::IntfId();
}

// The LAG input lists no peer-Ethernet port: every walk of it in the agent
// holds to that, the LAG membership machine first.
std::vector<Plexa::IntfId> IntfPolicerRequests::portsOf(Plexa::IntfId const& lag) const {
   if (!in_.configSm) return {};
   std::vector<Plexa::IntfId> ports = in_.configSm->lagPorts(lag);
   for (Plexa::IntfId const& port : ports) {
      sink_.entriesVisited().add();
      PELKO_ASSERT_MSG(!Qos::isPeerEthernet(port), "!isPeerEthernet( iter.key() )");
   }
   return ports;
}

bool IntfPolicerRequests::wellFormed(Qos::IntfPairKey const& key) const {
   if (formOf(key) != Form::malformed) return true;
   TRACE_AT(sink_.tracer(), 8, "Unknown type of intfPairKey: {}: passed over", fullNames(key));
   return false;
}

void IntfPolicerRequests::handleIntfPolicerChange(Qos::IntfPairKey const& key, Dir dir) {
   TRACE_AT(sink_.tracer(), 8, "{}handleIntfPolicerChange( memberIntf: {}, lagIntf: {} )",
            sink_.printedForm(), key.memberIntf, key.lagIntf);
   if (!handled(dir) || !in_.config) return;
   // A member key has no configuration entry of its own: (port1, lag5) is looked up as (empty,
   // lag5). No entry means nothing to request; withdrawing is the deletion handler's work.
   auto const entry = entryOf(*in_.config, dir, configKeyOf(key));
   if (!entry || !wellFormed(key)) return;
   Form const form = formOf(key);
   if (form == Form::lagKey) {
      if (in_.aggregateLag) return update(key, dir, *entry, key);
      Plexa::IntfId const lag = ownerOf(key.lagIntf);
      if (lag != key.lagIntf)
         TRACE_AT(sink_.tracer(), 8, "{} is a sub-intf of {}", key.lagIntf, lag);
      // Membership belongs to the parent LAG, but the request keeps the sub-interface. With port1
      // and port2 in lag5, a policer on lag5.10 gives requests for (port1, lag5.10) and (port2,
      // lag5.10). A LAG without ports gives none.
      for (Plexa::IntfId const& port : portsOf(lag))
         update(Qos::IntfPairKey(port, key.lagIntf), dir, *entry, key);
      return;
   }
   Plexa::IntfId const port = ownerOf(key.memberIntf);
   if (form == Form::portKey) {
      // Membership is asked of the parent port, so a policer on port1.10 is also ignored while
      // port1 is in a LAG.
      if (Plexa::IntfId const lag = lagOf(port); !lag.empty()) {
         TRACE_AT(sink_.tracer(), 8,
                  "IntfId: {} with parentIntf: {}, is a member of {}. Ignoring the config...",
                  key.memberIntf, port, lag);
         return;
      }
   } else if (in_.aggregateLag) {
      // Under aggregation all members share one status entry under the LAG key. Once it is there,
      // a change handled for a member asks for nothing more; otherwise the request is made for the
      // LAG, not the member.
      Qos::IntfPairKey const lagKey(Plexa::IntfId(), key.lagIntf);
      if (in_.status && entryOf(*in_.status, dir, lagKey)) {
         TRACE_AT(sink_.tracer(), 8, "Policer on LAG intf {} was previously applied successfully",
                  key.lagIntf);
         return;
      }
      return update(lagKey, dir, *entry, key);
   }
   // Reached by a port outside any LAG, and by a member key when LAG policers are not aggregated.
   update(key, dir, *entry, key);
}

void IntfPolicerRequests::update(Qos::IntfPairKey const& key, Dir dir,
                                 Qos::IntfPolicerInfoConfig const& entry,
                                 Qos::IntfPairKey const& handlerKey) {
   auto const request =
       requestOf(InterfacePolicing::ConfigEventType::eventUpdate_, entry, key, dir);
   // The request itself carries `key`; handlerKey only tells the trace which change led to it.
   enqueued(request.ptr(), handlerKey);
   sink_.addRequest(request);
}

void IntfPolicerRequests::enqueued(void const* request, Qos::IntfPairKey const& handlerKey) const {
   TRACE_AT(sink_.tracer(), 8,
            "{}operator() enqueueing codefReq {} for ( memberIntf: {}, lagIntf: {} )",
            sink_.printedForm(), request, handlerKey.memberIntf, handlerKey.lagIntf);
}

void IntfPolicerRequests::handleIntfPolicerDeletion(Qos::IntfPairKey const& key, Dir dir) {
   TRACE_AT(sink_.tracer(), 8, "{}handleIntfPolicerDeletion( intfPairKey: ({}, {} ) )",
            sink_.printedForm(), key.memberIntf, key.lagIntf);
   if (!wellFormed(key)) return;
   auto const& status = in_.status;
   Form const form = formOf(key);
   if (form == Form::lagKey) {
      if (in_.aggregateLag) {
         auto const entry = handled(dir) && status ? entryOf(*status, dir, key) : nullptr;
         if (entry)
            withdraw(*entry, dir, key);
         else
            TRACE_AT(sink_.tracer(), 8, "intfPolicerStatus not found for {}", key.lagIntf);
         return;
      }
      if (!handled(dir) || !status) return;
      // Withdrawing adds requests only: the status stays as it is walked.
      forEachOf(*status, dir, [&](Qos::IntfPairKey const& k, auto const& entry) {
         sink_.entriesVisited().add();
         if (k.lagIntf == key.lagIntf) withdraw(*entry, dir, key);
      });
      return;
   }
   if (form == Form::portKey) {
      Plexa::IntfId const port = ownerOf(key.memberIntf);
      // Unlike in the change handler, membership is only traced here. A policer applied before the
      // port joined the LAG still has to be withdrawn.
      if (Plexa::IntfId const lag = lagOf(port); !lag.empty())
         TRACE_AT(sink_.tracer(), 8,
                  "IntfId: {} with parentIntf: {}, is a member of {}. Deleting the config...",
                  key.memberIntf, port, lag);
   } else if (in_.aggregateLag) {
      // The aggregated entry serves the whole LAG, so the deletion of one member's key must not
      // withdraw it.
      return;
   }
   if (!handled(dir) || !status) return;
   if (auto const entry = entryOf(*status, dir, key)) withdraw(*entry, dir, key);
}

void IntfPolicerRequests::withdraw(Qos::IntfPolicerInfoStatus const& entry, Dir dir,
                                   Qos::IntfPairKey const& handlerKey) {
   // The request names the entry's own key, not handlerKey: when a LAG key is deleted without
   // aggregation, the two differ for each member.
   auto const request =
       requestOf(InterfacePolicing::ConfigEventType::eventDelete_, entry, entry.key(), dir);
   enqueued(request.ptr(), handlerKey);
   sink_.addRequest(request);
   // The baseline is dropped as soon as the request is made, without waiting for the response.
   handleIntfPolicingShadowDeletion(entry.key(), dir);
}

void IntfPolicerRequests::handleIntfPolicingShadowDeletion(Qos::IntfPairKey const& key, Dir dir) {
   TRACE_AT(sink_.tracer(), 8, "{}handleIntfPolicingShadowDeletion( intfPairKey: ({}, {} ) )",
            sink_.printedForm(), key.memberIntf, key.lagIntf);
   // Only input policers have a baseline to drop here; for the output and CPU directions the call
   // ends without touching the counters.
   if (dir != Dir::policerDirInput_) {
      TRACE_AT(sink_.tracer(), 8,
               "handleIntfPolicingShadowDeletion policerDir is not input, returning ! ");
      return;
   }
   auto const shadow = in_.configSm ? in_.configSm->counterShadow() : nullptr;
   if (!shadow) {
      TRACE_AT(sink_.tracer(), 8, "{}handleIntfPolicingShadowDeletion no counter baseline",
               sink_.printedForm());
      return;
   }
   // The baseline is keyed by an interface name derived from the whole key, and the same name is
   // removed from every slice.
   Pelko::String const name = Qos::getIntfNameFromIntfPair(key);
   shadow->sliceStatusBaseForEach(
       [&](Pelko::String const&, auto const& slice) { slice->intfPolicerCounterDel(name); });
}

}  // namespace Qos::Agent
