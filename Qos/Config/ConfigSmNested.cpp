// The nested machines of the configuration state machine, one per Ethernet
// port status.
#include "Qos/Config/ConfigSm.h"

namespace Qos::Agent {

namespace {

constexpr char owner[] = "Qos::Agent::ConfigSm";

}  // namespace

// The port's speed (393) reaches handleSpeed here, which re-resolves the
// port's status.
void ConfigSm::NestedSm_EthPhyIntfStatus::onAttribute(Pelko::FieldId attr, void const*) {
   if (attr == Interface::EthPhyIntfStatus::Attr::speed && !zombie()) handleSpeed();
}

// A status object replaced under the port is read as a speed change; the
// first object, set at construction, is not.
void ConfigSm::NestedSm_EthPhyIntfStatus::onNotifier() {
   if (followed() && !zombie()) handleSpeed();
}

Pelko::Ptr<ConfigSm::NestedSm_EthPhyIntfStatus> ConfigSm::ethPhyIntfStatusIs(
    Pelko::Ptr<Interface::EthPhyIntfStatus const> const& status) {
   nonNullArg(status, {"ethPhyIntfStatus", owner});
   return ethPhyIntfStatus_.is(status->intfId(), status, zombie(), [&] {
      return Pelko::make<NestedSm_EthPhyIntfStatus>(status, this);
   });
}

Interface::EthPhyIntfStatus const* ConfigSm::ethPhyIntfStatus(Plexa::IntfId const& intfId) const {
   auto const* sm = ethPhyIntfStatus_.find(intfId);
   return sm ? sm->followed().ptr() : nullptr;
}

}  // namespace Qos::Agent
