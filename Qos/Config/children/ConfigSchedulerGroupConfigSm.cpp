// The scheduler-group machine: a change of a group's rates re-resolves the
// interface that defines it and every interface that names it.
#include "Qos/Config/children/ConfigSchedulerGroupConfigSm.h"

#include <ostream>
#include <vector>

#include "Qos/Config/ConfigSm.h"
#include "Qos/Sm/SmCollections.h"
#include "Qos/Sm/SmDispatch.h"
#include "platform/Pelko/Assert.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

// Carries a change of one scheduler group's shape rate or guaranteed bandwidth into the interface
// statuses that depend on it, by asking ConfigSm to recompute them. A notification passes
// schedulerGroupConfigDispatch and then the handler for that rate, which refreshes the defining
// interface first and the interfaces naming the group after it. Creation and doPrepareToDie
// refresh the defining interface alone. With a null ConfigSm pointer the handlers still trace but
// recompute nothing.
Trace::Facility& tracer() {
   return ConfigSm::tracer();
}

}  // namespace

Pelko::Ptr<SchedulerGroupConfigSm> SchedulerGroupConfigSm::SchedulerGroupConfigSmIs(
    Pelko::Ptr<Qos::SchedulerGroupConfig const> const& schedulerGroupConfig, ConfigSm* configSm,
    Plexa::IntfId intfId) {
   auto sm = Pelko::make<SchedulerGroupConfigSm>(schedulerGroupConfig, configSm, intfId);
   sm->hasNotificationActiveIs(true);
   return sm;
}

// Should the replay throw, the subscription slot leaves the group as the
// members go.
SchedulerGroupConfigSm::SchedulerGroupConfigSm(
    Pelko::Ptr<Qos::SchedulerGroupConfig const> const& schedulerGroupConfig, ConfigSm* configSm,
    Plexa::IntfId intfId)
    : schedulerGroupConfig_(schedulerGroupConfig), configSm_(configSm), intfId_(std::move(intfId)) {
   // Subscribing comes before the first recomputation, so no rate change can fall unnoticed
   // between the two.
   subscriptionIs(schedulerGroupConfigSub_, schedulerGroupConfig_, &schedulerGroupConfigDispatch,
                  true);
   handleInitialized();
}

// The constructor subscribes without setting the notification flag, so for a machine built without
// the factory hasNotificationActiveIs(false) may return early. The explicit unsubscribe at the end
// drops the subscription in that case too.
SchedulerGroupConfigSm::~SchedulerGroupConfigSm() {
   hasNotificationActiveIs(false);
   kivDoZombieReactors(true);
   schedulerGroupConfigSub_.unsubscribe();
}

// Tolerates a null configuration because the traces and operator<< call it unconditionally.
Pelko::String SchedulerGroupConfigSm::schedulerGroupName() const {
   return schedulerGroupConfig_ ? schedulerGroupConfig_->groupName() : Pelko::String();
}

void SchedulerGroupConfigSm::hasNotificationActiveIs(bool active) {
   if (active == notificationActive()) return;
   notificationActiveFlagIs(active);
   subscriptionIs(schedulerGroupConfigSub_, schedulerGroupConfig_, &schedulerGroupConfigDispatch,
                  active);
}

void SchedulerGroupConfigSm::kivDoZombieReactors(bool zombie) {
   zombieFlagIs(zombie);
}

void SchedulerGroupConfigSm::schedulerGroupConfigDispatch(Pelko::Publisher const*,
                                                          Pelko::Subscriber* subscriber,
                                                          Pelko::FieldId attr, void const*,
                                                          void const*) {
   auto* sm = static_cast<SchedulerGroupConfigSm*>(subscriber->owner());
   using A = Qos::SchedulerGroupConfig::Attr;
   // Changes of the group's other fields stop here, as does anything that reaches a machine
   // already marked zombie.
   if (sm->zombie() || (attr != A::shapeRate && attr != A::guaranteedBw)) return;
   runGuarded(sm, [&](SchedulerGroupConfigSm& s) {
      if (attr == A::shapeRate)
         s.handleShapeRate();
      else
         s.handleGuaranteedBw();
   });
}

// The members are not recomputed at creation: each member's own status
// resolution looks the group up.
void SchedulerGroupConfigSm::handleInitialized() {
   tracer().text(8, "SchedulerGroupConfigSm( {}, {} )::handleInitialized:{}, {}", intfId_,
                 schedulerGroupName(), intfId_, schedulerGroupName());
   tracer().record(8, "handleInitialized {} {}", intfId_.shortName(), schedulerGroupName());
   updateOwnerStatus();
}

// An interface that both defines the group and names it is recomputed twice: once as the owner,
// once as a member.
void SchedulerGroupConfigSm::handleShapeRate() {
   tracer().text(8, "SchedulerGroupConfigSm( {}, {} )::handleShapeRate", intfId_,
                 schedulerGroupName());
   tracer().record(8, "handleShapeRate {} {}", intfId_.shortName(), schedulerGroupName());
   updateOwnerStatus();
   updateMemberIntfStatus();
}

// Takes the same two steps as a shape-rate change, since updateIntfStatus is given only the
// interface and not which rate moved.
void SchedulerGroupConfigSm::handleGuaranteedBw() {
   tracer().text(8, "SchedulerGroupConfigSm( {}, {} )::handleGuaranteedBw", intfId_,
                 schedulerGroupName());
   tracer().record(8, "handleGuaranteedBw {} {}", intfId_.shortName(), schedulerGroupName());
   updateOwnerStatus();
   updateMemberIntfStatus();
}

// The members are gathered first: a recomputation may change the
// configuration collection the walk stands on.
void SchedulerGroupConfigSm::updateMemberIntfStatus() {
   tracer().text(8, "SchedulerGroupConfigSm( {}, {} )::updateMemberIntfStatus", intfId_,
                 schedulerGroupName());
   tracer().record(8, "updateMemberIntfStatus {} {}", intfId_.shortName(), schedulerGroupName());
   // The member search needs the configuration collection, which is reached through the owner, so
   // either one missing ends the update here.
   if (!configSm_ || !configSm_->inputs().config) return;
   Pelko::String const name = schedulerGroupName();
   std::vector<Plexa::IntfId> members;
   configSm_->inputs().config->intfConfigForEach([&](Plexa::IntfId const& intf, auto const& cfg) {
      // Matching is by group name alone: if Ethernet1 and Ethernet3 name g1 and Ethernet2 names
      // g2, a change of g1 gathers Ethernet1 and Ethernet3.
      if (cfg->schedulerGroupName() == name) members.push_back(intf);
   });
   for (auto const& intf : members) {
      // Tested again on every round because configSmIs can clear the owner while a recomputation
      // is running; the remaining members are then skipped.
      if (!configSm_) return;
      configSm_->updateIntfStatus(intf);
   }
}

// Relies on intfId_, which the machine stores itself, so the defining interface is known without
// consulting the group's configuration.
void SchedulerGroupConfigSm::doPrepareToDie() {
   tracer().text(8, "SchedulerGroupConfigSm( {}, {} )::doPrepareToDie", intfId_,
                 schedulerGroupName());
   tracer().record(8, "doPrepareToDie {} {}", intfId_.shortName(), schedulerGroupName());
   updateOwnerStatus();
}

void SchedulerGroupConfigSm::updateOwnerStatus() {
   if (configSm_) configSm_->updateIntfStatus(intfId_);
}

// Both comparisons must hold: a group with an invalid shape rate but a configured guaranteed
// bandwidth gives false.
bool isDefaultSchedulerGroupConfig(Qos::SchedulerGroupConfig const& config) {
   return config.shapeRate().rate.value() == Qos::ShapeRateVal::invalid &&
          config.guaranteedBw().bw.value() == Qos::GuaranteedBwVal::invalid;
}

std::ostream& operator<<(std::ostream& os, SchedulerGroupConfigSm const& sm) {
   return os << "SchedulerGroupConfigSm( " << sm.intfId() << ", " << sm.schedulerGroupName()
             << " )::";
}

}  // namespace Qos::Agent
