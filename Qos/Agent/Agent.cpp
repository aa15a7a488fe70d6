#include "Qos/Agent/Agent.h"

#include <exception>

#include "model/Qos/PolicyMapEntities.h"
#include "platform/Acl/AclEntities.h"
#include "platform/AgentBase/StagesHelper.h"
#include "platform/Stage/StageEntities.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

Pelko::Ptr<Agent> Agent::AgentIs(Pelko::String const& name) {
   return Pelko::make<Agent>(name);
}

Pelko::Ptr<Agent> agentFactory(Pelko::String const& name) {
   return Agent::AgentIs(name);
}

Agent::Agent(Pelko::String const& name) : MPAgentBase(name) {}

Agent::~Agent() {
   notificationActiveFlagIs(false);
   aclConfigAggregatorSm_.tearDown(__FILE__, __LINE__);
   // The root's release tears its machines down.
   qosRoot_.del();
   bootStagesHelper_.del();
   qosAclConfig_.del();
   aclConfig_.reset();
   aclInputConfig_.reset();
}

void Agent::doCleanup() {
   TRACE_AT(Trace::facility("QosAgent"), 8, "Agent::doCleanup");
   if (auto const root = qosRoot()) root->doCleanup();
}

Pelko::Ptr<Root> Agent::qosRootIs(Pelko::String const& name, Root::Inputs const& inputs) {
   return qosRoot_.is([&](Root const& root) { return root.madeWith(name, inputs); },
                      [&] { return Root::RootIs(name, inputs); });
}

Pelko::Ptr<::AgentBase::StagesHelper> Agent::bootStagesHelperIs(
    Pelko::String const& stageClass, Pelko::Ptr<Stage::Status const> const& stageStatus,
    Pelko::Ptr<Stage::ProgressDir const> const& progressDir,
    Pelko::Ptr<Stage::AgentConfig> const& agentConfig, ::AgentBase::CAgent* agent) {
   return bootStagesHelper_.is(
       [&](::AgentBase::StagesHelper const& helper) {
          return helper.stageClass() == stageClass && helper.stageStatus() == stageStatus &&
                 helper.progressDir() == progressDir && helper.agentConfig() == agentConfig &&
                 helper.agent() == agent;
       },
       [&] {
          return Pelko::make<::AgentBase::StagesHelper>(stageClass, stageStatus, progressDir,
                                                        agentConfig, agent);
       });
}

Pelko::Ptr<Qos::QosAclConfig> Agent::qosAclConfigIs() {
   return qosAclConfig_.is(keepAny,
                           [] { return Qos::QosAclConfig::QosAclConfigIs("qosAclConfig"); });
}

Pelko::Ptr<Root> Agent::qosRootDel() {
   return qosRoot_.del();
}

Pelko::Ptr<::AgentBase::StagesHelper> Agent::bootStagesHelperDel() {
   return bootStagesHelper_.del();
}

Pelko::Ptr<Qos::QosAclConfig> Agent::qosAclConfigDel() {
   return qosAclConfig_.del();
}

}  // namespace Qos::Agent

Pelko::Ptr<::Agent::MounterPlugin::MPAgentBase> qosAgentFactory(Pelko::String const& name) {
   return Qos::Agent::agentFactory(name);
}

void qosAgentCleanup(::Agent::MounterPlugin::MPAgentBase* agent) {
   if (auto* qos = dynamic_cast<Qos::Agent::Agent*>(agent)) qos->doCleanup();
}
