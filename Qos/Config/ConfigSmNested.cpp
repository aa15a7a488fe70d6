// The nested machines of the configuration state machine: one per Ethernet
// port status and one per custom buffer profile of the command-line input.
#include "Qos/Config/ConfigSm.h"
#include "Qos/Sm/SmDispatch.h"

namespace Qos::Agent {

namespace {

constexpr char owner[] = "Qos::Agent::ConfigSm";

}  // namespace

// The port's speed (393) reaches handleSpeed here, which re-resolves the
// port's status; a status object replaced under the port does the same.
void ConfigSm::NestedSm_EthPhyIntfStatus::onAttribute(Pelko::FieldId attr, void const*) {
   if (attr == Interface::EthPhyIntfStatus::Attr::speed && !zombie()) handleSpeed();
}

// The profile's version (259) is its commit marker: only its change copies.
void ConfigSm::NestedSm_CustomQosBufferProfile::onAttribute(Pelko::FieldId attr, void const*) {
   if (attr == Qos::CustomQosBufferProfile::Attr::version && !zombie())
      kiv_handleCustomQosBufferProfile_version();
}

// Making the machine does not copy (the base constructor's notifierIs
// reaches no override); only a later re-pointing does.
void ConfigSm::NestedSm_CustomQosBufferProfile::onNotifier() {
   if (notifier() && !zombie()) kiv_handleCustomQosBufferProfile_version();
}

void ConfigSm::NestedSm_CustomQosBufferProfile::kiv_handleCustomQosBufferProfile_version() {
   auto const profile = followed();
   Pelko::String const name = profile ? profile->profileName() : Pelko::String();
   runGuarded(owner(), [&](ConfigSm& sm) { sm.updateQosBufferProfileStatus(name); });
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

Pelko::Ptr<ConfigSm::NestedSm_CustomQosBufferProfile> ConfigSm::customQosBufferProfileIs(
    Pelko::Ptr<Qos::CustomQosBufferProfile const> const& profile) {
   nonNullArg(profile, {"customQosBufferProfile", owner});
   return customQosBufferProfile_.is(profile->profileName(), profile, zombie(), [&] {
      return Pelko::make<NestedSm_CustomQosBufferProfile>(profile, this);
   });
}

}  // namespace Qos::Agent
