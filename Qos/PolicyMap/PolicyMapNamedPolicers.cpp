// What a policy-map does when a named policer is recommitted, replaced or
// removed: it commits again when one of its classes polices with it.
#include "Qos/PolicyMap/PolicyMapNamedPolicers.h"

#include "Qos/PolicyMap/PolicyMapCommit.h"
#include "Qos/PolicyMap/PolicyMapTrace.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

// Decides whether a change to a named policer concerns this policy-map and, if so, commits it once
// more. A new version and a removal take the same path: the handler, then commitIfUsed, then
// isNamedPolicerInUse, which searches the configured classes and after them the class-default. No
// result is kept, so each call answers from the configuration as it stands.
bool policesWith(Pelko::Ptr<Qos::ClassAction const> const& action, Pelko::String const& name) {
   auto const policer =
       action ? action->policer(InterfacePolicing::PolicerType::defaultPolicer_) : nullptr;
   return policer && policer->named() && policer->policerName().value() == name;
}

}  // namespace

bool PolicyMapNamedPolicers::isNamedPolicerInUse(Pelko::String const& policerName) const {
   TRACE_AT(policyMapTracer(), 8, "{}isNamedPolicerInUse ( {} )", prefix(), policerName);
   auto const config = pmapConfig();
   if (!config) return false;
   bool used = false;
   config->classActionForEach([&](Pelko::String const& cmapName, auto const& action) {
      // The iteration cannot be left early, so once a class has matched, used makes the remaining
      // ones return at once and only the first match is traced.
      if (used || !policesWith(action, policerName)) return;
      TRACE_AT(policyMapTracer(), 8, "Policer {} used in policy map {} class {}", policerName,
               pmapName(), cmapName);
      used = true;
   });
   if (used) return true;
   if (!policesWith(config->classActionDefault(), policerName)) return false;
   TRACE_AT(policyMapTracer(), 8, "Policer {} used in policy map {} class default", policerName,
            pmapName());
   return true;
}

void PolicyMapNamedPolicers::commitIfUsed(Pelko::String const& name) {
   // following_ is tested here as well as in the handlers, because this method is public and can
   // be called without them. The search through the classes comes last, after the cheap checks.
   if (following_ && initialized() && !zombie() && isNamedPolicerInUse(name))
      commit_.updatePolicyMapStatusVersion();
}

void PolicyMapNamedPolicers::handleNamedPolicerStatusVersion(Pelko::String const& policerName) {
   if (!following_) return;
   TRACE_AT(policyMapTracer(), 8,
            "void Qos::Agent::PolicyMapConfigSm::NestedSm_NamedPolicerStatus::"
            "handleNamedPolicerStatusVersion(){}",
            policerName);
   commitIfUsed(policerName);
}

void PolicyMapNamedPolicers::handleNamedPolicerStatusDel(Pelko::String const& policerName) {
   if (!following_) return;
   TRACE_AT(policyMapTracer(), 8,
            "void Qos::Agent::PolicyMapConfigSm::NestedSm_NamedPolicerStatus::"
            "handleNamedPolicerStatusDel(){}",
            policerName);
   commitIfUsed(policerName);
}

}  // namespace Qos::Agent
