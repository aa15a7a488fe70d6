// The Ethernet ports' link-speed reactors.
#include "Qos/Config/PortSpeeds.h"

#include "Qos/Config/ConfigTrace.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

constexpr char owner[] = "Qos::Agent::ConfigSm";

}  // namespace

// The port's speed (393) reaches handleSpeed here, which re-resolves the
// port's status.
void PortSpeeds::NestedSm_EthPhyIntfStatus::onAttribute(Pelko::FieldId attr, void const*) {
   if (attr == Interface::EthPhyIntfStatus::Attr::speed && !zombie()) handleSpeed();
}

// A status object replaced under the port is read as a speed change; the
// first object, set at construction, is not.
void PortSpeeds::NestedSm_EthPhyIntfStatus::onNotifier() {
   if (followed() && !zombie()) handleSpeed();
}

// A port reporting no speed yet keeps its status: it is resolved again
// once a speed is known.
void PortSpeeds::NestedSm_EthPhyIntfStatus::handleSpeed() {
   auto const status = followed();
   if (!status || !owner()) return;
   Plexa::IntfId const port = status->intfId();
   TRACE_AT(configTracer(), 8, "{}handleSpeed( {} ) speed {}", static_cast<void const*>(this), port,
            status->speed());
   configTracer().record(8, "handleSpeed {} {}", port.shortName(),
                         static_cast<int>(status->speed()));
   if (status->speed() != Interface::EthSpeed::speedUnknown) owner()->updateIntfStatus(port);
}

Pelko::Ptr<PortSpeeds::NestedSm_EthPhyIntfStatus> PortSpeeds::ethPhyIntfStatusIs(
    Pelko::Ptr<Interface::EthPhyIntfStatus const> const& status, bool ownerZombie) {
   nonNullArg(status, {"ethPhyIntfStatus", owner});
   return ethPhyIntfStatus_.is(status->intfId(), status, ownerZombie, [&] {
      return Pelko::make<NestedSm_EthPhyIntfStatus>(status, &owner_);
   });
}

Interface::EthPhyIntfStatus const* PortSpeeds::ethPhyIntfStatus(Plexa::IntfId const& intfId) const {
   auto const* sm = ethPhyIntfStatus_.find(intfId);
   return sm ? sm->followed().ptr() : nullptr;
}

}  // namespace Qos::Agent
