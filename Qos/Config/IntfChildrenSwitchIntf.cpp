// One switch-port child per switch-interface entry of the bridging
// configuration.
#include "Qos/Config/IntfChildren.h"

#include "Qos/Config/ConfigTrace.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

constexpr ChildAttr switchIntfConfigSmAttr{"switchIntfConfigSm", "Qos::Agent::ConfigSm"};

struct SwitchIntfRules : FollowRules {
   static constexpr ChildAttr attr = switchIntfConfigSmAttr;
   static Pelko::Ptr<SwitchIntfConfigSm> make(
       Pelko::Ptr<Bridging::SwitchIntfConfig const> const& entry, ConfigOwner& owner) {
      return SwitchIntfConfigSm::SwitchIntfConfigSmIs(&owner, entry);
   }
   static void prepare(SwitchIntfConfigSm& c) { c.doPrepareToDie(); }
};

}  // namespace

// The child of a removed entry re-resolves its interface, now without the
// entry, before it goes. An entry replaced under its key without a removal
// first retires the old child the same way before the new one comes.
void IntfChildren::handleSwitchIntfConfig(Plexa::IntfId intfId) {
   TRACE_AT(configTracer(), 8, "ConfigSm::handleSwitchIntfConfig ( {} )", intfId);
   if (configTracer().enabled(8))
      configTracer().record(8, "handleSwitchIntfConfig {}", intfId.shortName());
   auto const entry = in_.bridgingConfig ? in_.bridgingConfig->switchIntfConfig(intfId) : nullptr;
   switchIntfConfigSm_.follow<SwitchIntfRules>(intfId, entry, owner_);
}

Pelko::Ptr<SwitchIntfConfigSm> IntfChildren::switchIntfConfigSmIs(
    ConfigOwner* configSm, Pelko::Ptr<Bridging::SwitchIntfConfig const> const& switchIntfConfig) {
   nonNullArg(switchIntfConfig, switchIntfConfigSmAttr);
   return switchIntfConfigSm_.is(
       switchIntfConfig->intfId(),
       [&](SwitchIntfConfigSm const& c) {
          return c.configSm() == configSm && c.switchIntfConfig() == switchIntfConfig;
       },
       [&] { return SwitchIntfConfigSm::SwitchIntfConfigSmIs(configSm, switchIntfConfig); },
       switchIntfConfigSmAttr);
}

void IntfChildren::switchIntfDelAll() {
   switchIntfConfigSm_.forEach(
       [](Plexa::IntfId const&, SwitchIntfConfigSm& c) { c.configSmIs(nullptr); });
   switchIntfConfigSm_.delAll();
}

}  // namespace Qos::Agent
