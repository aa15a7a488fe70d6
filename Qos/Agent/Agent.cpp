/*
 * Creates, hands out and releases the agent's long-lived objects: the ACL aggregator, the root
 * with its state machines, the boot-stage helper and the QoS ACL configuration. Each sits in a
 * slot whose `is` call takes a test for reuse and a builder, so a repeated request with the same
 * arguments gives back the same object. Mount completion fills the slots, the QoS ACL
 * configuration before the root that takes it as an input. Clean-up stops machines inside the root
 * but leaves the root in its slot; the destructor releases what is left.
 */
#include "Qos/Agent/Agent.h"

#include <exception>

#include "Qos/Agent/QosTimestampConfigSm.h"
#include "Qos/Config/ConfigSm.h"
#include "Qos/Counters/QosTobrinTableSm.h"
#include "Qos/GlobalSync/CliInputToQosConfigSyncSm.h"
#include "Qos/Input/InputSelectorSm.h"
#include "Qos/Pfc/PfcClearSm.h"
#include "Qos/Pfc/PfcStatusSm.h"
#include "model/Qos/PolicyMapEntities.h"
#include "platform/Acl/AclConfigAggregatorSm.h"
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
   // The aggregator was built on aclInputConfig_ and aclConfig_, so it is torn down before those
   // two are released below.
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
   auto const root = qosRoot();
   // The root is built when the mounts complete; a clean-up before that, or after qosRootDel,
   // finds null and has nothing to stop.
   if (!root) return;
   // The shared-memory table machine goes first; the command-line sync and
   // the input selector before the configuration state machine, PFC status
   // after it.
   root->tobrinTableSmDel();
   root->cliInputToQosConfigSyncSmDel();
   root->inputSelectorSmDel();
   root->configSmDel();
   root->pfcStatusSmDel();
   // This machine is told of the deletion but stays in the root's slot; null means it was not made
   // or is already removed.
   if (auto const timestamp = root->qosTimestampConfigSm()) timestamp->handleDeleted();
}

Pelko::Ptr<Acl::AclConfigAggregatorSm> Agent::aclConfigAggregatorSmIs(
    Pelko::Ptr<Kiv::Dir const> const& inputDir,
    Pelko::Ptr<Acl::Input::Config const> const& cliInput,
    Pelko::Ptr<Acl::Config> const& configOut) {
   return aclConfigAggregatorSm_.is(
       [&](Acl::AclConfigAggregatorSm const& sm) {
          return sm.inputDir() == inputDir && sm.cliInput() == cliInput &&
                 sm.configOut() == configOut;
       },
       [&] {
          return Acl::AclConfigAggregatorSm::AclConfigAggregatorSmIs(inputDir, cliInput, configOut);
       });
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
          // Null equals null here: the boot report passes no stage status and no progress
          // directory, and a second report with the same agent configuration still gets the same
          // helper.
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
   return qosAclConfig_.is([](auto const&) { return true; },
                           [] { return Qos::QosAclConfig::QosAclConfigIs("qosAclConfig"); });
}

Pelko::Ptr<Acl::AclConfigAggregatorSm> Agent::aclConfigAggregatorSmDel() {
   return aclConfigAggregatorSm_.del();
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
   // A null pointer or an agent of another class makes the cast null, and the call then does
   // nothing.
   if (auto* qos = dynamic_cast<Qos::Agent::Agent*>(agent)) qos->doCleanup();
}
