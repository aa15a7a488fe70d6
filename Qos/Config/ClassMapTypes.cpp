// The class-map type children of the configuration state machine.
#include "Qos/Config/ClassMapTypes.h"

#include "Qos/Config/ConfigTrace.h"
#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

constexpr ChildAttr cmapTypeConfigSmAttr{"cmapTypeConfigSm", "Qos::Agent::ConfigSm"};
constexpr Qos::MapType mapTypes[] = {Qos::mapControlPlane_, Qos::mapQos_, Qos::mapPdp_};

}  // namespace

// The start-up step's own trace line is the policy-map side's, which
// follows.
void ClassMapTypes::initClassMapTypes() {
   if (!in_.qosAclConfig || !in_.status) return;
   for (Qos::MapType const type : mapTypes) {
      in_.status->cmapTypeIs(type);
      // A map type without configuration has no class-maps to follow.
      auto const typeConfig = in_.qosAclConfig->cmapType(type);
      if (typeConfig) cmapTypeConfigSmIs(in_.qosAclConfig, in_.status, typeConfig, in_.aclConfig);
   }
}

Pelko::Ptr<ClassMapTypeConfigSm> ClassMapTypes::cmapTypeConfigSmIs(
    Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig, Pelko::Ptr<Qos::Status> const& status,
    Pelko::Ptr<Qos::ClassMapTypeConfig const> const& cmapTypeConfig,
    Pelko::Ptr<Acl::Config const> const& aclConfig) {
   nonNullArg(cmapTypeConfig, {"cmapTypeConfig", cmapTypeConfigSmAttr.ownerType});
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
   if (!machine) return std::nullopt;
   return machine->aclCurrVersion();
}

void ClassMapTypes::resetCmapStatuses() {
   if (!in_.status) return;
   in_.status->cmapTypeForEach([&](Qos::MapType type, auto const& typeStatus) {
      TRACE_AT(configTracer(), 8, "ConfigSm::initServicePolicyCfg resetting cmapStatus type {}",
               type);
      typeStatus->cmapForEach([&](Pelko::String const& name, auto const& cmapStatus) {
         TRACE_AT(configTracer(), 8, "ConfigSm::initServicePolicyCfg  resetting cmapStatus name {}",
                  name);
         auto const machine = cmapConfigSm(type, name);
         if (!machine || !machine->cmapConfig()) return;
         cmapStatus->aclVersionIs(machine->aclCurrVersion());
         cmapStatus->uniqueIdIs(machine->cmapConfig()->uniqueId());
      });
   });
}

}  // namespace Qos::Agent
