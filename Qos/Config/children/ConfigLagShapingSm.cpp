// Re-resolution of a LAG's statuses on a change of its member list.
#include "Qos/Config/children/ConfigLagShapingSm.h"

#include <ostream>
#include <string>
#include <vector>

#include "Qos/Config/ConfigSm.h"
#include "Qos/Sm/SmDispatch.h"
#include "platform/Pelko/Assert.h"
#include "platform/Toggle/Toggle.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

// Recomputes a LAG's status through ConfigSm when the LAG's member list changes, together with the
// statuses of the sub-interfaces that share its shaping. A notification enters
// lagIntfStatusDispatch, which lets through only the member attribute and runs handleLagMember
// under runGuarded. The constructor only stores its arguments, so a machine reacts to nothing
// until hasNotificationActiveIs(true), which this factory calls, has subscribed it.
Pelko::Ptr<LagShapingSm> LagShapingSm::LagShapingSmIs(
    Pelko::Ptr<Interface::EthLagIntfStatus const> const& lagIntfStatus, ConfigSm* configSm) {
   auto sm = Pelko::make<LagShapingSm>(lagIntfStatus, configSm);
   sm->hasNotificationActiveIs(true);
   return sm;
}

LagShapingSm::LagShapingSm(Pelko::Ptr<Interface::EthLagIntfStatus const> const& lagIntfStatus,
                           ConfigSm* configSm)
    : lagIntfStatus_(lagIntfStatus), configSm_(configSm) {}

// The qualified call runs the base class's version, not this class's override, which only sets the
// zombie flag.
LagShapingSm::~LagShapingSm() {
   hasNotificationActiveIs(false);
   Pelko::Node::kivDoZombieReactors(true);
   lagIntfStatusSub_.unsubscribe();
}

Plexa::IntfId LagShapingSm::intfId() const {
   return lagIntfStatus_ ? lagIntfStatus_->intfId() : Plexa::IntfId();
}

void LagShapingSm::hasNotificationActiveIs(bool active) {
   // Asking for the state already held leaves the subscription untouched.
   if (active == notificationActive()) return;
   notificationActiveFlagIs(active);
   subscriptionIs(lagIntfStatusSub_, lagIntfStatus_, &lagIntfStatusDispatch, active);
}

void LagShapingSm::kivDoZombieReactors(bool zombie) {
   zombieFlagIs(zombie);
}

void LagShapingSm::lagIntfStatusDispatch(Pelko::Publisher const*, Pelko::Subscriber* subscriber,
                                         Pelko::FieldId attr, void const*, void const*) {
   auto* sm = static_cast<LagShapingSm*>(subscriber->owner());
   if (attr != Interface::EthLagIntfStatus::Attr::member || sm->zombie()) return;
   runGuarded(sm, [&](LagShapingSm& s) { s.handleLagMember(); });
}

void LagShapingSm::handleLagMember() {
   TRACE_AT(ConfigSm::tracer(), 8, "LagShapingSm( {} )::handleLagMember", intfId());
   if (!configSm_) return;
   Plexa::IntfId const lag = intfId();
   // The LAG itself is recomputed whatever the toggle says; the toggle gates only the
   // sub-interfaces below.
   configSm_->updateIntfStatus(lag);
   if (!Toggle::getToggleState("SharedShapingOnLagSubIntf")) return;
   auto const shared = configSm_->lagToSharedShapingLagSubIntfMap(lag);
   if (!shared) return;
   std::vector<Pelko::U32> nums;
   // The numbers are copied out first, so updateIntfStatus runs after the walk over the shared set
   // has ended, not inside it.
   shared->lagSubIntfNumForEach([&](Pelko::U32 n) { nums.push_back(n); });
   for (Pelko::U32 n : nums) {
      // Builds the sub-interface name from LAG name, dot and number: Port-Channel5 with n = 10
      // gives Port-Channel5.10.
      std::string const name = lag.stringValue() + "." + std::to_string(n);
      TRACE_AT(ConfigSm::tracer(), 8, "LagShapingSm( {} )::handleLagMemberPortchannel SubIntf = {}",
               lag, name);
      configSm_->updateIntfStatus(Plexa::IntfId(name));
   }
}

std::ostream& operator<<(std::ostream& os, LagShapingSm const& sm) {
   return os << "LagShapingSm( " << sm.intfId() << " )::";
}

}  // namespace Qos::Agent
