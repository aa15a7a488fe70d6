/*
 * Turns differences between the interface-policer status and the configuration into requests.
 * sync() runs two passes in a fixed order: withdrawStale() walks the status and picks out entries
 * that no longer hold, then requestMissing() walks the configuration and asks for what is absent
 * or outdated. Both classify a key by its form and pass over one they cannot use. They share the
 * inputs, the request object and the sink, whose counter rises by one per entry walked.
 */
#include "Qos/Policing/IntfPolicerSyncs.h"

#include "Qos/Policing/IntfPolicerKeys.h"
#include "Qos/Policing/IntfPolicerRequests.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

using namespace IntfPolicerKeys;

bool differ(Qos::UniqueId a, Qos::UniqueId b) {
   return !(a == b);
}

}  // namespace

void IntfPolicerSyncs::sync(Dir dir, std::string_view name) {
   TRACE_AT(sink_.tracer(), 8, "void Qos::Agent::InterfacePolicingSm::{}(): ()", name);
   // Both passes dereference the status, so this check comes first. A missing configuration is
   // allowed: the first pass then finds every well-formed entry stale and the second does nothing.
   if (!in_.status) {
      TRACE_AT(sink_.tracer(), 8, "{}{}: no policing status, nothing to reconcile",
               sink_.printedForm(), name);
      return;
   }
   // Both passes only add requests: neither collection changes under them.
   withdrawStale(dir);
   requestMissing(dir);
}

void IntfPolicerSyncs::withdrawStale(Dir dir) {
   auto const& config = in_.config;
   bool const aggregate = in_.aggregateLag;
   forEachOf(*in_.status, dir, [&](Qos::IntfPairKey const& key, auto const& entry) {
      sink_.entriesVisited().add();
      Form const form = formOf(key);
      if (form == Form::malformed) {
         TRACE_AT(sink_.tracer(), 8, "Unknown type of intfPairKey: {}: passed over",
                  fullNames(key));
         return;
      }
      // A port key is judged by its configuration alone; if its port has since joined a LAG,
      // requestMissing() withdraws it.
      bool stale = !config || !entryOf(*config, dir, configKeyOf(key));
      if (!stale && form == Form::lagKey) stale = !aggregate;
      if (!stale && form == Form::memberKey)
         stale = aggregate || requests_.lagOf(key.memberIntf) != ownerOf(key.lagIntf);
      if (!stale) return;
      // The deletion operation where it withdraws exactly this entry; the
      // entry alone where it would withdraw more (a LAG key while members
      // are policed one by one: the members under it too) or nothing (a
      // member key while the LAG is policed as a whole).
      bool const more = form == Form::lagKey && !aggregate;
      // Both flags follow from form and mode, not from why the entry is stale, so a LAG key that
      // lost its configuration while members are policed one by one is also withdrawn alone.
      bool const nothing = form == Form::memberKey && aggregate;
      if (more || nothing)
         requests_.withdraw(*entry, dir, key);
      else
         requests_.handleIntfPolicerDeletion(key, dir);
   });
}

void IntfPolicerSyncs::requestMissing(Dir dir) {
   auto const& config = in_.config;
   if (!config) return;
   auto const& status = *in_.status;
   forEachOf(*config, dir, [&](Qos::IntfPairKey const& key, auto const& entry) {
      sink_.entriesVisited().add();
      Form const form = formOf(key);
      if (form == Form::portKey) {
         auto const applied = entryOf(status, dir, key);
         bool const member = !requests_.lagOf(ownerOf(key.memberIntf)).empty();
         // Withdrawal is tested first, so a member port's applied entry goes even when its
         // uniqueId is outdated too.
         if (applied && member)
            requests_.handleIntfPolicerDeletion(key, dir);
         else if (!applied || differ(applied->uniqueId(), entry->uniqueId()))
            requests_.handleIntfPolicerChange(key, dir);
      } else if (form == Form::lagKey && in_.aggregateLag) {
         auto const applied = entryOf(status, dir, key);
         if (!applied || differ(applied->uniqueId(), entry->uniqueId()))
            requests_.handleIntfPolicerChange(key, dir);
      } else if (form == Form::lagKey) {
         // With three ports, one of which already has status carrying the entry's uniqueId, two
         // requests result; a LAG without ports gives none.
         for (Plexa::IntfId const& port : requests_.portsOf(ownerOf(key.lagIntf))) {
            Qos::IntfPairKey const memberKey(port, key.lagIntf);
            auto const applied = entryOf(status, dir, memberKey);
            if (!applied || differ(applied->uniqueId(), entry->uniqueId()))
               requests_.handleIntfPolicerChange(memberKey, dir);
         }
      } else {
         TRACE_AT(sink_.tracer(), 8, "Unknown type of intfPairKey: {}: passed over",
                  fullNames(key));
      }
   });
}

}  // namespace Qos::Agent
