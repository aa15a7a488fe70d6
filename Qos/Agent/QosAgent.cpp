/*
 * Holds the agent's construction, its slot-backed factories and removers, its clean-up and its
 * destruction. A factory passes its slot two functions, one that says whether the held object fits
 * the arguments and one that builds a new one; the matching remover empties the slot. The objects
 * depend on each other, so the destructor takes the aggregator and the root first and the
 * configurations they use last. The platform enters through the two free functions at the end,
 * which work on the agent's base class.
 */
#include "Qos/Agent/QosAgent.h"

#include <exception>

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
   // The flag is cleared first, while every member is still in place.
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
   // This is a copy of the pointer, so the root lives to the end of the function even if its slot
   // is emptied meanwhile.
   auto const root = qosRoot();
   if (!root) return;
   // The shared-memory table machine, the command-line sync and the input
   // selector are removed before the configuration state machine, PFC
   // status after it, once the root holds them.
   root->configSmDel();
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
   // The root itself decides on reuse: one differing input pointer is enough for a new root, and
   // the machines of the old one are not carried over.
   return qosRoot_.is([&](Root const& root) { return root.madeWith(name, inputs); },
                      [&] { return Root::RootIs(name, inputs); });
}

Pelko::Ptr<::AgentBase::StagesHelper> Agent::bootStagesHelperIs(
    Pelko::String const& stageClass, Pelko::Ptr<Stage::Status const> const& stageStatus,
    Pelko::Ptr<Stage::ProgressDir const> const& progressDir,
    Pelko::Ptr<Stage::AgentConfig> const& agentConfig, ::AgentBase::CAgent* agent) {
   return bootStagesHelper_.is(
       [&](::AgentBase::StagesHelper const& helper) {
          // The agent status is not part of the test, so a helper that is reused keeps whatever
          // status it was last given.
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
   // The test accepts whatever is held, so the configuration keeps its identity until
   // qosAclConfigDel. That matters because the root compares this pointer with the one it was made
   // with.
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
   // The cast checks the real class at run time: another kind of agent, or null, is left alone.
   if (auto* qos = dynamic_cast<Qos::Agent::Agent*>(agent)) qos->doCleanup();
}
