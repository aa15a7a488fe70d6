// The class-map type children of the configuration state machine.
#include "Qos/Config/ClassMapTypes.h"

#include <vector>

#include "Qos/Config/ConfigTrace.h"
#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

// Keeps one machine per class-map type, all sharing the ACL configuration and the status. Start-up
// makes a machine for each configured type; a later change of a type's entry retires its machine,
// makes another, commits the policy-maps marked changed and stamps that type's class-map statuses.
// The stamps are read from the class-map machines, so those have to exist before stamping.
constexpr ChildAttr cmapTypeConfigSmAttr{"cmapTypeConfigSm", "Qos::Agent::ConfigSm"};
constexpr Qos::MapType mapTypes[] = {Qos::mapControlPlane_, Qos::mapQos_, Qos::mapPdp_};

}  // namespace

void ClassMapTypes::initClassMapTypes() {
   if (!in_.qosAclConfig || !in_.status) return;
   // A type without a configuration entry gets no machine here; handleCmapTypeConfig makes it once
   // the entry exists.
   for (Qos::MapType const type : mapTypes)
      if (auto const typeConfig = in_.qosAclConfig->cmapType(type)) typeMachineIs(typeConfig);
}

Pelko::Ptr<ClassMapTypeConfigSm> ClassMapTypes::typeMachineIs(
    Pelko::Ptr<Qos::ClassMapTypeConfig const> const& typeConfig) {
   return cmapTypeConfigSmIs(in_.qosAclConfig, in_.status, typeConfig, in_.aclConfig);
}

void ClassMapTypes::handleCmapTypeConfig(Qos::MapType type) {
   TRACE_AT(configTracer(), 8, "ConfigSm::handleCmapTypeConfig ( {} )", type);
   if (!in_.qosAclConfig || !in_.status) return;
   auto const typeConfig = in_.qosAclConfig->cmapType(type);
   if (!typeConfig) return;
   // Entities are compared by identity: a repeated notification for the entry already followed
   // keeps the machine and commits nothing, while a new entity of the same type goes on to the
   // replacement.
   if (auto const held = cmapTypeConfigSm(type); held && held->cmapTypeConfig() == typeConfig)
      return;
   // A replaced entry's machine goes without preparing its class-maps: their
   // statuses are the new machine's to reconcile.
   cmapTypeConfigSm_.retire(type, noHook, noHook);
   typeMachineIs(typeConfig);
   // What the start-up does after making the type machines: the policy-maps
   // that its stale class-maps left changed are committed to their service
   // policies and settled, and the class-map statuses stamped.
   auto const pmapTypeStatus = in_.status->pmapType(type);
   // Names are collected first so that the service policies are updated outside the walk of the
   // policy-map collection. With p1 and p3 marked changed and p2 not, the list holds p1 and p3
   // only.
   std::vector<Pelko::String> changed;
   if (pmapTypeStatus)
      pmapTypeStatus->pmapForEach([&](Pelko::String const& name, auto const& pmap) {
         if (pmap->cfgChange()) changed.push_back(name);
      });
   for (auto const& name : changed) {
      servicePolicies_.updateServicePolicyVersion(type, name);
      // The mark is cleared only after the commit, which therefore still finds it set. The
      // policy-map is looked up again by name, and one that is gone is skipped.
      if (auto const pmap = pmapTypeStatus->pmap(name)) pmap->cfgChangeIs(false);
   }
   if (auto const typeStatus = in_.status->cmapType(type)) stampCmapStatuses(type, *typeStatus);
}

Pelko::Ptr<ClassMapTypeConfigSm> ClassMapTypes::cmapTypeConfigSmIs(
    Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig, Pelko::Ptr<Qos::Status> const& status,
    Pelko::Ptr<Qos::ClassMapTypeConfig const> const& cmapTypeConfig,
    Pelko::Ptr<Acl::Config const> const& aclConfig) {
   nonNullArg(cmapTypeConfig, {"cmapTypeConfig", cmapTypeConfigSmAttr.ownerType});
   // The type is the key, but a held machine matches only if all four entities are the very ones
   // it was made with.
   return cmapTypeConfigSm_.is(
       cmapTypeConfig->type(),
       [&](ClassMapTypeConfigSm const& c) {
          return c.qosAclConfig() == qosAclConfig && c.status() == status &&
                 c.cmapTypeConfig() == cmapTypeConfig && c.aclConfig() == aclConfig;
       },
       [&] {
          return ClassMapTypeConfigSm::ClassMapTypeConfigSmIs(qosAclConfig, status, cmapTypeConfig,
                                                              aclConfig);
       },
       cmapTypeConfigSmAttr);
}

Pelko::Ptr<ClassMapConfigSm> ClassMapTypes::cmapConfigSm(Qos::MapType type,
                                                         Pelko::String const& name) const {
   auto const typeSm = cmapTypeConfigSm(type);
   return typeSm ? typeSm->cmapConfigSm(name) : nullptr;
}

std::optional<Pelko::U64> ClassMapTypes::aclCurrVersion(Qos::MapType type,
                                                        Pelko::String const& cmapName) const {
   auto const machine = cmapConfigSm(type, cmapName);
   // No machine gives nullopt, distinct from a version of 0 reported by an existing machine.
   if (!machine) return std::nullopt;
   return machine->aclCurrVersion();
}

void ClassMapTypes::resetCmapStatuses() {
   if (!in_.status) return;
   in_.status->cmapTypeForEach([&](Qos::MapType type, auto const& typeStatus) {
      TRACE_AT(configTracer(), 8, "ConfigSm::initServicePolicyCfg resetting cmapStatus type {}",
               type);
      stampCmapStatuses(type, *typeStatus);
   });
}

void ClassMapTypes::stampCmapStatuses(Qos::MapType type, Qos::ClassMapTypeStatus& typeStatus) {
   typeStatus.cmapForEach([&](Pelko::String const& name, auto const& cmapStatus) {
      TRACE_AT(configTracer(), 8, "ConfigSm::initServicePolicyCfg  resetting cmapStatus name {}",
               name);
      auto const machine = cmapConfigSm(type, name);
      // A status whose class-map has no machine, or whose machine has no configuration, keeps its
      // old version and id; the walk goes on to the next one.
      if (!machine || !machine->cmapConfig()) return;
      cmapStatus->aclVersionIs(machine->aclCurrVersion());
      cmapStatus->uniqueIdIs(machine->cmapConfig()->uniqueId());
   });
}

}  // namespace Qos::Agent
