// A switched interface's status follows its switch-port mode.
#include "Qos/Config/children/SwitchIntfConfigSm.h"

#include <ostream>

#include "Qos/Config/ConfigTrace.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

SwitchIntfConfigSm::SwitchIntfConfigSm(
    ConfigOwner* configSm, Pelko::Ptr<Bridging::SwitchIntfConfig const> const& switchIntfConfig)
    : ChildSm(switchIntfConfig, configSm) {
   handleInitialized();
}

Plexa::IntfId SwitchIntfConfigSm::intfId() const {
   return switchIntfConfig() ? switchIntfConfig()->intfId() : Plexa::IntfId();
}

Pelko::String SwitchIntfConfigSm::name() const {
   return intfId().stringValue();
}

void SwitchIntfConfigSm::handleInitialized() {
   TRACE_AT(configTracer(), 8, "SwitchIntfConfigSm( {} )::handleInitialized", intfId());
   configTracer().record(8, "handleInitialized {}", intfId().shortName());
   // Initialisation runs once per machine, from the constructor; a second call trips this
   // assertion because nothing here sets the flag back.
   PELKO_ASSERT(!initialized());
   // Set before the owner is called, so initialized() already reads true during the updates below,
   // and also when there is no owner.
   initialized_ = true;
   if (!configSm()) return;
   // The cos-rewrite setting is refreshed at this point alone; a mode change and the removal of
   // the entry ask just for the interface's status.
   configSm()->updateCosRewrite();
   configSm()->updateIntfStatus(intfId());
}

// Whatever the new mode, the status is recomputed; the cos-rewrite
// setting does not depend on it.
void SwitchIntfConfigSm::handleSwitchportMode() {
   // Needs an entry: the mode is read straight through it, whereas intfId() allows for none.
   auto const mode = switchIntfConfig()->switchportMode();
   TRACE_AT(configTracer(), 8, "SwitchIntfConfigSm( {} )::handleSwitchportMode : {}", intfId(),
            mode);
   configTracer().record(8, "handleSwitchportMode {} {}", intfId().shortName(),
                         static_cast<int>(mode));
   if (configSm()) configSm()->updateIntfStatus(intfId());
}

void SwitchIntfConfigSm::doPrepareToDie() {
   TRACE_AT(configTracer(), 8, "SwitchIntfConfigSm( {} )::doPrepareToDie", intfId());
   configTracer().record(8, "doPrepareToDie {}", intfId().shortName());
   // The id comes from the entry this machine still follows, so the interface can be named after
   // the entry has left the bridging configuration.
   if (configSm()) configSm()->updateIntfStatus(intfId());
}

std::ostream& operator<<(std::ostream& os, SwitchIntfConfigSm const& sm) {
   return os << "SwitchIntfConfigSm( " << sm.intfId() << " )::";
}

}  // namespace Qos::Agent
