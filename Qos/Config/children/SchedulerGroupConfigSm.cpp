// The scheduler-group machine: a change of a group's rates re-resolves the
// interface that defines it and every interface that names it.
#include "Qos/Config/children/SchedulerGroupConfigSm.h"

#include <ostream>
#include <vector>

#include "Qos/Config/ConfigTrace.h"
#include "platform/Pelko/Assert.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

Trace::Facility& tracer() {
   return configTracer();
}

}  // namespace

SchedulerGroupConfigSm::SchedulerGroupConfigSm(
    Pelko::Ptr<Qos::SchedulerGroupConfig const> const& schedulerGroupConfig, ConfigOwner* configSm,
    Plexa::IntfId intfId)
    : ChildSm(schedulerGroupConfig, configSm), intfId_(std::move(intfId)) {
   handleInitialized();
}

Pelko::String SchedulerGroupConfigSm::schedulerGroupName() const {
   return schedulerGroupConfig() ? schedulerGroupConfig()->groupName() : Pelko::String();
}

// The members are not recomputed at creation: each member's own status
// resolution looks the group up.
void SchedulerGroupConfigSm::handleInitialized() {
   tracer().text(8, "SchedulerGroupConfigSm( {}, {} )::handleInitialized:{}, {}", intfId_,
                 schedulerGroupName(), intfId_, schedulerGroupName());
   tracer().record(8, "handleInitialized {} {}", intfId_.shortName(), schedulerGroupName());
   updateOwnerStatus();
}

void SchedulerGroupConfigSm::handleShapeRate() {
   tracer().text(8, "SchedulerGroupConfigSm( {}, {} )::handleShapeRate", intfId_,
                 schedulerGroupName());
   tracer().record(8, "handleShapeRate {} {}", intfId_.shortName(), schedulerGroupName());
   updateOwnerStatus();
   updateMemberIntfStatus();
}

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
   if (!configSm() || !configSm()->inputs().config) return;
   Pelko::String const name = schedulerGroupName();
   std::vector<Plexa::IntfId> members;
   configSm()->inputs().config->intfConfigForEach([&](Plexa::IntfId const& intf, auto const& cfg) {
      if (cfg->schedulerGroupName() == name) members.push_back(intf);
   });
   for (auto const& intf : members) {
      if (!configSm()) return;
      configSm()->updateIntfStatus(intf);
   }
}

void SchedulerGroupConfigSm::doPrepareToDie() {
   tracer().text(8, "SchedulerGroupConfigSm( {}, {} )::doPrepareToDie", intfId_,
                 schedulerGroupName());
   tracer().record(8, "doPrepareToDie {} {}", intfId_.shortName(), schedulerGroupName());
   updateOwnerStatus();
}

void SchedulerGroupConfigSm::updateOwnerStatus() {
   if (configSm()) configSm()->updateIntfStatus(intfId_);
}

bool isDefaultSchedulerGroupConfig(Qos::SchedulerGroupConfig const& config) {
   return config.shapeRate().rate.value() == Qos::ShapeRateVal::invalid &&
          config.guaranteedBw().bw.value() == Qos::GuaranteedBwVal::invalid;
}

std::ostream& operator<<(std::ostream& os, SchedulerGroupConfigSm const& sm) {
   return os << "SchedulerGroupConfigSm( " << sm.intfId() << ", " << sm.schedulerGroupName()
             << " )::";
}

}  // namespace Qos::Agent
