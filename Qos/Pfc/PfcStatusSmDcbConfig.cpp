// The mirror's reactors on its own output, which neither the zombie mark
// nor the notification switch stops: every port entry of the DCB
// configuration is followed for its priorities, for as long as the machine
// lives, and a new global operational polling interval is passed to the
// per-port machines, so that they need not follow the whole configuration
// each.
#include <optional>

#include "Qos/Pfc/PfcStatusSm.h"
#include "Qos/Sm/SmDispatch.h"

namespace Qos::Agent {

void PfcStatusSm::DcbConfigReactor::onAttribute(Pelko::FieldId attr, void const* key) {
   dispatchCount().add();
   runGuarded(owner(), [&](PfcStatusSm& sm) {
      DcbConfigHooks hooks{sm};
      Pfc::Config::kivDispatch(hooks, attr, key);
   });
}

void PfcStatusSm::PortEntryReactor::onAttribute(Pelko::FieldId attr, void const* key) {
   dispatchCount().add();
   auto const entry = followed();
   if (!entry) return;
   runGuarded(owner(), [&](PfcStatusSm& sm) {
      PortEntryHooks hooks{sm, *entry};
      Pfc::PortConfig::kivDispatch(hooks, attr, key);
   });
}

void PfcStatusSm::handlePortEntry(Pelko::String const& name) {
   handlePortEntry(name, Pelko::Ptr<Pfc::Config const>(pfcDcbConfig_)->portConfig(name));
}

void PfcStatusSm::handlePortEntry(Pelko::String const& name,
                                  Pelko::Ptr<Pfc::PortConfig const> const& entry) {
   if (!entry) {
      portEntryReactors_.del(name);
      handlePfcPrioritiesChange(name, std::nullopt);
      return;
   }
   portEntryReactors_.is(name, entry, false,
                         [&] { return Pelko::make<PortEntryReactor>(entry, this); });
   handlePfcPrioritiesChange(name, entry->priorities());
}

// A rewrite of the interval the ports know leaves every port as it was.
void PfcStatusSm::handleOperPollingInterval() {
   Pelko::Duration const interval = pfcDcbConfig_->watchdogOperPollingInterval();
   if (interval == portsOperPollingInterval_) return;
   portsOperPollingInterval_ = interval;
   intfPfcStatusSm_.forEach([](Plexa::IntfId const&, IntfPfcStatusSm& port) {
      port.pfcDcbConfigOperPollingIntervalChanged();
   });
}

void PfcStatusSm::attachPortEntryReactors() {
   if (!pfcDcbConfig_) return;
   portsOperPollingInterval_ = pfcDcbConfig_->watchdogOperPollingInterval();
   dcbConfigReactor_.is([](DcbConfigReactor const&) { return true; },
                        [&] { return Pelko::make<DcbConfigReactor>(pfcDcbConfig_, this); });
   portEntryReactors_.reserve(pfcDcbConfig_->portConfigSize());
   pfcDcbConfig_->portConfigForEach(
       [&](Pelko::String const& name, auto const& entry) { handlePortEntry(name, entry); });
}

void PfcStatusSm::detachPortEntryReactors() {
   if (auto const reactor = dcbConfigReactor_.del()) reactor->ownerIs(nullptr);
   portEntryReactors_.delAll();
}

}  // namespace Qos::Agent
