// The named policers of the status, each followed by a policy-map for its
// version: the policy-map commits again when one of its classes polices
// with a named policer that is recommitted, replaced or removed.
#include "Qos/PolicyMap/PolicyMapNamedPolicers.h"

#include "Qos/PolicyMap/PolicyMapCommit.h"
#include "Qos/PolicyMap/PolicyMapTrace.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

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

void PolicyMapNamedPolicers::followNamedPolicers() {
   if (!env().status) return;
   env().status->namedPolicerForEach(
       [&](Pelko::String const& name, auto const&) { handleNamedPolicerStatus(name); });
}

void PolicyMapNamedPolicers::handleNamedPolicerStatus(Pelko::String const& policerName) {
   auto const entry = env().status ? env().status->namedPolicer(policerName) : nullptr;
   if (entry) {
      Pelko::Ptr<Qos::NamedPolicerStatus const> const e(entry);
      // Rebinding an existing reactor runs its version handler.
      namedPolicerStatus_.is(policerName, Pelko::Ptr<Pelko::Node const>(e), zombie(),
                             [&] { return Pelko::make<NamedPolicerStatusSm>(e, this); });
      return;
   }
   NamedPolicerStatusSm* const gone = namedPolicerStatus_.find(policerName);
   if (!gone) return;
   Pelko::Ptr<NamedPolicerStatusSm> const anchor(gone);
   if (!gone->zombie()) gone->handleNamedPolicerStatusDel();
   namedPolicerStatus_.del(policerName);
}

void NamedPolicerStatusSm::onAttribute(Pelko::FieldId attr, void const*) {
   if (attr == Qos::NamedPolicerStatus::Attr::version && !zombie())
      handleNamedPolicerStatusVersion();
}

void NamedPolicerStatusSm::onNotifier() {
   if (!zombie() && followed()) handleNamedPolicerStatusVersion();
}

void PolicyMapNamedPolicers::commitIfUsed(Pelko::String const& name) {
   if (initialized() && !zombie() && isNamedPolicerInUse(name))
      commit_.updatePolicyMapStatusVersion();
}

void NamedPolicerStatusSm::handleNamedPolicerStatusVersion() {
   auto const entry = followed();
   Pelko::String const name = entry ? entry->policerName() : Pelko::String();
   TRACE_AT(policyMapTracer(), 8,
            "void Qos::Agent::PolicyMapConfigSm::NestedSm_NamedPolicerStatus::"
            "handleNamedPolicerStatusVersion(){}",
            name);
   if (owner()) owner()->commitIfUsed(name);
}

void NamedPolicerStatusSm::handleNamedPolicerStatusDel() {
   auto const entry = followed();
   Pelko::String const name = entry ? entry->policerName() : Pelko::String();
   TRACE_AT(policyMapTracer(), 8,
            "void Qos::Agent::PolicyMapConfigSm::NestedSm_NamedPolicerStatus::"
            "handleNamedPolicerStatusDel(){}",
            name);
   if (owner()) owner()->commitIfUsed(name);
}

}  // namespace Qos::Agent
