// The scheduler-group machine: a change of a group's rates re-resolves the
// interface that defines it and the interfaces that read it.
#include "Qos/Config/children/SchedulerGroupConfigSm.h"

#include <ostream>
#include <vector>

#include "Qos/Config/ConfigTrace.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

Trace::Facility& tracer() {
   return configTracer();
}

Pelko::WorkCount& reresolvedCount() {
   static Pelko::WorkCount count("Qos::Agent::SchedulerGroupConfigSm interfaces re-resolved");
   return count;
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

// The interfaces whose status reads the group are the defining interface
// (and, for a LAG, its members, which its re-resolution writes) and the
// defining interface's sub-interfaces that name the group: a
// sub-interface's ceiling is the group of that name on its own parent. An
// interface naming a group of that name on another interface reads nothing
// of this one, so it is left alone: re-resolving every interface that
// names the name made a change of one group cost the whole switch. The
// members are gathered first: a recomputation may change the
// configuration the walk stands on.
void SchedulerGroupConfigSm::updateMemberIntfStatus() {
   tracer().text(8, "SchedulerGroupConfigSm( {}, {} )::updateMemberIntfStatus", intfId_,
                 schedulerGroupName());
   tracer().record(8, "updateMemberIntfStatus {} {}", intfId_.shortName(), schedulerGroupName());
   if (!configSm() || !configSm()->inputs().config) return;
   Pelko::String const name = schedulerGroupName();
   auto const& config = *configSm()->inputs().config;
   std::vector<Plexa::IntfId> members;
   for (auto const& sub : configSm()->configuredSubIntfs(intfId_)) {
      auto const cfg = config.intfConfig(sub);
      if (cfg && cfg->schedulerGroupName() == name) members.push_back(sub);
   }
   for (auto const& intf : members) {
      if (!configSm()) return;
      reresolve(intf);
   }
}

void SchedulerGroupConfigSm::doPrepareToDie() {
   tracer().text(8, "SchedulerGroupConfigSm( {}, {} )::doPrepareToDie", intfId_,
                 schedulerGroupName());
   tracer().record(8, "doPrepareToDie {} {}", intfId_.shortName(), schedulerGroupName());
   updateOwnerStatus();
}

void SchedulerGroupConfigSm::updateOwnerStatus() {
   if (configSm()) reresolve(intfId_);
}

void SchedulerGroupConfigSm::reresolve(Plexa::IntfId const& intf) {
   reresolvedCount().add();
   configSm()->updateIntfStatus(intf);
}

Pelko::WorkCount const& SchedulerGroupConfigSm::reresolved() {
   return reresolvedCount();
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
