/*
 * Keeps one policy-map type machine per map type in a keyed collection, which the other methods
 * search, activate or clear. Creating the machines needs both the QoS ACL configuration and the
 * status; each machine gets an environment that names this object as its host, so it can ask here
 * whether a service policy stands for a key. The statuses are settled by a separate pass that
 * needs no machines. A service policy change goes down through the type machine to the one
 * policy-map machine it names.
 */
#include "Qos/Config/PolicyMapChildren.h"

#include "Qos/Config/ConfigTrace.h"
#include "Qos/PolicyMap/PolicyMapCommit.h"
#include "Qos/PolicyMap/PolicyMapTypeConfigSm.h"
#include "model/Qos/BuiltInNames.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

constexpr Qos::MapType mapTypes[] = {Qos::mapControlPlane_, Qos::mapQos_, Qos::mapPdp_};
constexpr ChildAttr pmapTypeConfigSmAttr{"pmapTypeConfigSm", "Qos::Agent::ConfigSm"};

}  // namespace

PolicyMapChildren::PolicyMapChildren(ConfigInputs const& in, ServicePolicyUpdates& servicePolicies)
    : in_(in), servicePolicies_(servicePolicies) {}

// Defined here, where PolicyMapTypeConfigSm is a complete type; the class header only
// forward-declares it.
PolicyMapChildren::~PolicyMapChildren() = default;

Pelko::Ptr<PolicyMapTypeConfigSm> PolicyMapChildren::pmapTypeConfigSm(Qos::MapType type) const {
   return pmapTypeConfigSm_.find(type);
}

void PolicyMapChildren::notificationActiveIs(bool on) {
   pmapTypeConfigSm_.notificationActiveIs(on);
}

void PolicyMapChildren::delAll() {
   pmapTypeConfigSm_.delAll();
}

void PolicyMapChildren::initPolicyMapTypes() {
   // Both are dereferenced below, so without either one no machine is made and no type status is
   // added.
   if (!in_.qosAclConfig || !in_.status) return;
   PolicyMapEnv const env{.host = this,
                          .servicePolicies = &servicePolicies_,
                          .policyMapCounters = in_.policyMapCounters,
                          .qosAclConfig = in_.qosAclConfig,
                          .status = in_.status,
                          .aclHwStatus = in_.aclHwStatus,
                          .aclSliceHwStatusDir = in_.aclSliceHwStatusDir,
                          .scheduler = in_.taskScheduler};
   for (Qos::MapType type : mapTypes) {
      // Comes before the configuration check, so a type without configuration still gets its
      // status.
      in_.status->pmapTypeIs(type);
      // A map type without configuration has no policy-maps to follow.
      auto const typeConfig = in_.qosAclConfig->pmapType(type);
      if (!typeConfig) continue;
      // The first callback compares the configuration object itself, so a machine made for an
      // object that has since been replaced does not match; the second makes a machine for the
      // present one.
      pmapTypeConfigSm_.is(
          type, [&](PolicyMapTypeConfigSm const& sm) { return sm.pmapTypeConfig() == typeConfig; },
          [&] { return PolicyMapTypeConfigSm::PolicyMapTypeConfigSmIs(env, typeConfig); },
          pmapTypeConfigSmAttr);
   }
}

void PolicyMapChildren::resetPmapStatus() {
   if (!in_.status) return;
   in_.status->pmapTypeForEach([&](Qos::MapType const& type, auto const& typeStatus) {
      TRACE_AT(configTracer(), 8, "ConfigSm::initServicePolicyCfg resetting pmapStatus type {}",
               type);
      // With no type configuration, config is null for each name below, and those statuses only
      // have their change flag cleared.
      auto const typeConfig = in_.qosAclConfig ? in_.qosAclConfig->pmapType(type) : nullptr;
      typeStatus->pmapForEach([&](Pelko::String const& name, auto const& status) {
         TRACE_AT(configTracer(), 8, "ConfigSm::initServicePolicyCfg  resetting pmapStatus name {}",
                  name);
         auto const config = typeConfig ? typeConfig->pmap(name) : nullptr;
         status->cfgChangeIs(false);
         if (!config) return;
         status->sharedIs(config->shared());
         status->uniqueIdIs(config->uniqueId());
      });
   });
}

void PolicyMapChildren::handleServicePolicyConfig(Qos::ServicePolicyKey const& key) {
   // Only input policies of the QoS map type go further; an output key, for instance, returns
   // before any lookup.
   if (key.type != Qos::mapQos_ || key.direction != Qos::Direction::directionInput_) return;
   auto const typeSm = pmapTypeConfigSm(Qos::mapQos_);
   if (!typeSm) return;
   // A policy-map without a machine, or with one already marked zombie, is passed over.
   if (auto const sm = typeSm->pmapConfigSm(key.pmapName); sm && !sm->zombie())
      sm->commit().handleVersionQueueConditions();
}

bool PolicyMapChildren::hasServicePolicy(Qos::ServicePolicyKey const& key) const {
   return in_.config && in_.config->servicePolicyConfig(key);
}

}  // namespace Qos::Agent
