// A service policy's machine: construction and start-up, its timer, the
// counter-clear request, preparation for removal and tear-down.
#include "Qos/ClassMap/ServicePolicyConfigSm.h"

#include <fmt/format.h>

#include <ostream>

#include "Qos/ClassMap/ServicePolicyTrace.h"
#include "platform/Pelko/Assert.h"

namespace Qos::Agent {

// Builds, times and tears down the machine of one service policy. Construction makes the timer,
// creates the status through handleInitialized and leaves the timer idle; later a clock
// notification leads to doVersionUpdate. Only doPrepareToDie takes the status away here, while
// plain destruction leaves it in place. The lookups at the end go through the owner's inputs, so
// they need an owner, and they return null when an entity is absent.
std::string printedForm(ServicePolicyConfigSm const& sm) {
   return fmt::format("ServicePolicyConfigSm( {}, {}, {} )::", toString(sm.key().type),
                      toString(sm.key().direction), sm.key().pmapName);
}

std::ostream& operator<<(std::ostream& os, ServicePolicyConfigSm const& sm) {
   return os << printedForm(sm);
}

ServicePolicyConfigSm::KivClock::KivClock(Pelko::Ptr<Kiv::Clock const> const& clock,
                                          ServicePolicyConfigSm* owner)
    : NotifieeConst(clock), owner_(owner) {
   isRegisteredNotifieeIs(true);
   hasNotificationActiveIs(true);
}

void ServicePolicyConfigSm::KivClock::onAttribute(Pelko::FieldId attr, void const*) {
   // Besides other attributes, a tick is ignored while the timer is a zombie or after its machine
   // has let go of it.
   if (attr != Kiv::Clock::Attr::time || zombie() || !owner_) return;
   runGuarded(owner_, [](ServicePolicyConfigSm& sm) { sm.doVersionUpdate(); });
}

void ServicePolicyConfigSm::KivClock::kivDoZombieReactors(bool zombie) {
   // A repeated state changes nothing. Otherwise notification goes off when the zombie state
   // begins and on again when it ends, provided there still is a clock to follow.
   if (zombie == this->zombie()) return;
   if (notifier()) hasNotificationActiveIs(!zombie);
   zombieFlagIs(zombie);
}

// Should the start-up throw, the skeleton's slot leaves the entry and the
// timer goes with its last reference.
ServicePolicyConfigSm::ServicePolicyConfigSm(
    ServicePolicyOwner* configSm, Qos::ServicePolicyKey const& key,
    Pelko::Ptr<Qos::ServicePolicyConfig const> const& servicePolicyConfig,
    Pelko::Ptr<Kiv::Clock const> const& clock)
    : ChildSm(servicePolicyConfig, configSm), key_(key) {
   // Made before handleInitialized, which already sets the timer's time.
   if (clock) clock_ = Pelko::make<KivClock>(clock, this);
   making_ = made_.deliveryEndAsked();
   try {
      handleInitialized();
   } catch (...) {
      // C++ does not run the destructor of an object whose constructor throws, so the timer's raw
      // pointer to this machine has to be cleared here.
      if (clock_) clock_->ownerIs(nullptr);
      throw;
   }
}

ServicePolicyConfigSm::~ServicePolicyConfigSm() {
   if (clock_) {
      // The timer is reference-counted and may outlive the machine, so it is silenced and its raw
      // pointer cleared before the machine is gone.
      clock_->hasNotificationActiveIs(false);
      clock_->ownerIs(nullptr);
   }
}

Pelko::Duration ServicePolicyConfigSm::timeMin() const {
   return clock_ ? clock_->timeMin() : Pelko::infinity();
}

void ServicePolicyConfigSm::timeMinIs(Pelko::Duration t) {
   if (clock_) clock_->timeMinIs(t);
}

void ServicePolicyConfigSm::onNotificationActive(bool active) {
   if (clock_) clock_->hasNotificationActiveIs(active);
}

void ServicePolicyConfigSm::onZombie(bool zombie) {
   if (clock_) clock_->kivDoZombieReactors(zombie);
}

// A raise that the start-up makes is not committed by the timer.
void ServicePolicyConfigSm::handleInitialized() {
   TRACE_AT(spTracer(), 8, "{}handleInitialized", printedForm(*this));
   spTracer().record(8, "ServicePolicyConfigSm handleInitialized");
   // Start-up runs once per machine, from the constructor; a second call is a fatal assertion.
   PELKO_ASSERT(!initialized());
   initialized_ = true;
   if (configSm()) createServicePolicyStatus(true);
   timeMinIs(Pelko::infinity());
}

// Every request clears, also one that repeats the time of the last; the
// clear time the entry is made with asks nothing.
void ServicePolicyConfigSm::handleClearCountersForPMap() {
   auto* const poller = configSm() ? configSm()->counterPollSm() : nullptr;
   if (!poller || making_) return;
   TRACE_AT(spTracer(), 8, "mapType : {} pmapName : {}", toString(key_.type), key_.pmapName);
   poller->clearCounters(key_.type, key_.pmapName);
}

void ServicePolicyConfigSm::doPrepareToDie() {
   TRACE_AT(spTracer(), 8, "{}doPrepareToDie", printedForm(*this));
   spTracer().record(8, "ServicePolicyConfigSm doPrepareToDie");
   // Without an owner there are no inputs to reach the status through. A machine detached by
   // servicePolicyConfigSmDelAll therefore leaves its status standing.
   if (configSm()) deleteServicePolicyStatus();
}

Pelko::Ptr<Qos::ServicePolicyStatus> ServicePolicyConfigSm::spStatus() const {
   auto const& status = in().status;
   return status ? status->servicePolicyStatus(key_) : nullptr;
}

Pelko::Ptr<Qos::ServicePolicyConfig const> ServicePolicyConfigSm::spConfig() const {
   auto const& config = in().config;
   return config ? config->servicePolicyConfig(key_) : nullptr;
}

// False both for an entry without interfaces and for one that is gone.
bool ServicePolicyConfigSm::listsAnyIntf() const {
   auto const entry = spConfig();
   return entry && entry->intfIdsSize() != 0;
}

// Looks up the map type first and the policy-map's name within it; null if either level is absent.
Pelko::Ptr<Qos::PolicyMapStatus> ServicePolicyConfigSm::pmapStatus() const {
   auto const& status = in().status;
   auto const typeStatus = status ? status->pmapType(key_.type) : nullptr;
   return typeStatus ? typeStatus->pmap(key_.pmapName) : nullptr;
}

// The same two steps as pmapStatus, taken through the ACL configuration instead of the status.
Pelko::Ptr<Qos::PolicyMapConfig const> ServicePolicyConfigSm::pmapConfig() const {
   auto const& acl = in().qosAclConfig;
   auto const typeConfig = acl ? acl->pmapType(key_.type) : nullptr;
   return typeConfig ? typeConfig->pmap(key_.pmapName) : nullptr;
}

}  // namespace Qos::Agent
