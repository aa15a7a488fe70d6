// A switched interface's status follows its switch-port mode.
#include "Qos/Config/children/ConfigSwitchIntfConfigSm.h"

#include <ostream>

#include "Qos/Config/ConfigSm.h"
#include "Qos/Sm/SmDispatch.h"
#include "platform/Pelko/Assert.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

// Keeps an interface's status in step with its switch-port mode by having ConfigSm recompute it.
// The constructor subscribes to the bridging entry and runs handleInitialized, which also
// refreshes the cos-rewrite setting; later mode changes travel through switchIntfConfigDispatch to
// handleSwitchportMode. doPrepareToDie asks for one more recomputation as the entry goes. With a
// null ConfigSm pointer these steps trace but recompute nothing.
Pelko::Ptr<SwitchIntfConfigSm> SwitchIntfConfigSm::SwitchIntfConfigSmIs(
    ConfigSm* configSm, Pelko::Ptr<Bridging::SwitchIntfConfig const> const& switchIntfConfig) {
   auto sm = Pelko::make<SwitchIntfConfigSm>(configSm, switchIntfConfig);
   sm->hasNotificationActiveIs(true);
   return sm;
}

// Should handleInitialized throw, the subscription slot leaves the entry
// as the members go.
SwitchIntfConfigSm::SwitchIntfConfigSm(
    ConfigSm* configSm, Pelko::Ptr<Bridging::SwitchIntfConfig const> const& switchIntfConfig)
    : configSm_(configSm), switchIntfConfig_(switchIntfConfig) {
   subscriptionIs(switchIntfConfigSub_, switchIntfConfig_, &switchIntfConfigDispatch, true);
   // Run from the constructor rather than the factory, so a machine built directly also resolves
   // its interface.
   handleInitialized();
}

// The final unsubscribe does not depend on the notification flag, which the constructor leaves
// unset although it has already subscribed.
SwitchIntfConfigSm::~SwitchIntfConfigSm() {
   hasNotificationActiveIs(false);
   Pelko::Node::kivDoZombieReactors(true);
   switchIntfConfigSub_.unsubscribe();
}

// Read from the held entry on each call rather than stored, so doPrepareToDie can still name the
// interface while switchIntfConfig_ is set.
Plexa::IntfId SwitchIntfConfigSm::intfId() const {
   return switchIntfConfig_ ? switchIntfConfig_->intfId() : Plexa::IntfId();
}

Pelko::String SwitchIntfConfigSm::name() const {
   return intfId().stringValue();
}

void SwitchIntfConfigSm::hasNotificationActiveIs(bool active) {
   if (active == notificationActive()) return;
   notificationActiveFlagIs(active);
   subscriptionIs(switchIntfConfigSub_, switchIntfConfig_, &switchIntfConfigDispatch, active);
}

void SwitchIntfConfigSm::kivDoZombieReactors(bool zombie) {
   zombieFlagIs(zombie);
}

void SwitchIntfConfigSm::switchIntfConfigDispatch(Pelko::Publisher const*,
                                                  Pelko::Subscriber* subscriber,
                                                  Pelko::FieldId attr, void const*, void const*) {
   auto* sm = static_cast<SwitchIntfConfigSm*>(subscriber->owner());
   if (attr != Bridging::SwitchIntfConfig::Attr::switchportMode || sm->zombie()) return;
   runGuarded(sm, [&](SwitchIntfConfigSm& s) { s.handleSwitchportMode(); });
}

void SwitchIntfConfigSm::handleInitialized() {
   TRACE_AT(ConfigSm::tracer(), 8, "SwitchIntfConfigSm( {} )::handleInitialized", intfId());
   ConfigSm::tracer().record(8, "handleInitialized {}", intfId().shortName());
   // Allows one run per machine. The constructor makes that run, so calling this method again
   // fails the assertion.
   PELKO_ASSERT(!initialized());
   // Set ahead of the owner test, so a machine without a ConfigSm still counts as initialized.
   initialized_ = true;
   if (!configSm_) return;
   configSm_->updateCosRewrite();
   configSm_->updateIntfStatus(intfId());
}

// Whatever the new mode, the status is recomputed; the cos-rewrite
// setting does not depend on it.
void SwitchIntfConfigSm::handleSwitchportMode() {
   // Needs a non-null entry, unlike intfId(). A call from the dispatcher meets this, as the
   // notification comes from the entry subscribed to.
   auto const mode = switchIntfConfig_->switchportMode();
   TRACE_AT(ConfigSm::tracer(), 8, "SwitchIntfConfigSm( {} )::handleSwitchportMode : {}", intfId(),
            mode);
   ConfigSm::tracer().record(8, "handleSwitchportMode {} {}", intfId().shortName(),
                             static_cast<int>(mode));
   if (configSm_) configSm_->updateIntfStatus(intfId());
}

void SwitchIntfConfigSm::doPrepareToDie() {
   TRACE_AT(ConfigSm::tracer(), 8, "SwitchIntfConfigSm( {} )::doPrepareToDie", intfId());
   ConfigSm::tracer().record(8, "doPrepareToDie {}", intfId().shortName());
   if (configSm_) configSm_->updateIntfStatus(intfId());
}

std::ostream& operator<<(std::ostream& os, SwitchIntfConfigSm const& sm) {
   return os << "SwitchIntfConfigSm( " << sm.intfId() << " )::";
}

}  // namespace Qos::Agent
