// The configuration state machine: construction, the start-up replay, the
// reactions to the hardware status and tear-down.
#include "Qos/Config/ConfigSm.h"

#include <exception>
#include <ostream>
#include <utility>

#include "model/Qos/IntfClassification.h"
#include "platform/Pelko/Assert.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

Trace::Facility& configTracer() {
   static Trace::Facility& f = Trace::facility("QosSm");
   return f;
}

std::ostream& operator<<(std::ostream& os, ConfigSm const&) {
   return os << "ConfigSm::";
}

Pelko::Ptr<ConfigSm> ConfigSm::ConfigSmIs(Inputs const& inputs) {
   auto sm = Pelko::make<ConfigSm>(inputs);
   sm->hasNotificationActiveIs(true);
   return sm;
}

Pelko::Ptr<ConfigSm> configSmFactory(ConfigSm::Inputs const& inputs) {
   return ConfigSm::ConfigSmIs(inputs);
}

// Should any step throw, the members go again: each subscription slot
// leaves its input and each nested machine its entity.
ConfigSm::ConfigSm(Inputs const& inputs) : in_(inputs) {
   inputsFollowedIs(true);

   // The nested machines: port statuses, the named maps of config in the
   // order of their collections, the custom buffer profiles.
   if (in_.ethPhyIntfStatusDir)
      in_.ethPhyIntfStatusDir->intfStatusForEach(
          [&](Plexa::IntfId const&, auto const& status) { ethPhyIntfStatusIs(status); });
   namedMapSmsMake();
   if (in_.qosCliConfig)
      in_.qosCliConfig->customQosBufferProfileForEach(
          [&](Pelko::String const&, auto const& profile) { customQosBufferProfileIs(profile); });

   handleInitialized();
   // The traffic-manager mapping and slice hardware status reactors are
   // bound after the replay and run once for what they find.
   inputReactorsBind();
}

ConfigSm::~ConfigSm() {
   try {
      hasNotificationActiveIs(false);
      kivDoZombieReactors(true);
      inputsFollowedIs(false);  // also when the machine was never switched on
      ethPhyIntfStatus_.ownerClear();
      namedMapSmsOwnerClear();
      customQosBufferProfile_.ownerClear();
      inputReactorsUnbind();
      intfSchGroupToSubIntfNumMap_.delAll();
      intfToLagSubIntfNumMap_.delAll();
      ethPhyIntfLagConfigSm_.forEach(
          [](Plexa::IntfId const&, EthPhyIntfLagConfigQosSm& c) { c.configSmIs(nullptr); });
      ethPhyIntfLagConfigSm_.delAll();
      ecnIntfCounterConfigSmDelAll();
      lagToSharedShapingLagSubIntfMap_.delAll();
      intfConfigSmDelAll();
      switchIntfConfigSm_.forEach(
          [](Plexa::IntfId const&, SwitchIntfConfigSm& c) { c.configSmIs(nullptr); });
      switchIntfConfigSm_.delAll();
      lagShapingSm_.forEach([](Plexa::IntfId const&, LagShapingSm& c) { c.configSmIs(nullptr); });
      lagShapingSm_.delAll();
      cliAclConfigSyncSmDel();
      // The child collections, then the single children, are emptied here
      // in their order of tear-down as their machines come.
   } catch (std::exception const& e) {
      Pelko::uncaughtInHandler(__FILE__, __LINE__, e);
   }
}

void ConfigSm::handleInitialized() {
   TRACE_AT(tracer(), 8, "ConfigSm::handleInitialized");
   tracer().record(8, "void Qos::Agent::ConfigSm::handleInitialized()");
   PELKO_ASSERT(!initialized());
   initialized_ = true;
   // The replay's other steps take their places as their handlers come:
   // after the global maps, the interface-policing set-up and
   // the class-map and policy-map children (before the ACL-flag sync); after the
   // interfaces, the service-policy reconciliation (before the port LAG
   // children); after
   // the version time, the adaptive shape rate flag, the reserved control
   // priority group and the tx-queue scheduler profiles.
   // Nothing the replay does changes the LAG input, and it asks about
   // every LAG's ports.
   lagInputPortsHeldIs(true);
   handleClearHwStatusErrorRequestTime();
   handleCosRewriteEnabled();
   initRewriteSwitches();
   handleEcnDelayThreshold();
   handleGlobalEcnConfig();
   handleEcnAllowNonEct();
   handleWredAllowEct();
   handleEcnAllowNonEctWithDropPrecedence();
   initPfcGlobals();
   initQosMaps();
   // Without either entity there is nothing to copy the flags from or to.
   if (in_.qosAclConfig && in_.status) cliAclConfigSyncSmIs(in_.qosAclConfig, in_.status);
   initIntfConfig();
   if (in_.lagInputConfig)
      in_.lagInputConfig->phyIntfForEach(
          [&](Plexa::IntfId const& port, auto const&) { handleEthPhyIntfLagConfig(port); });
   namedMapsReplay();
   handleConfigVersionUpdateTime();
   handleTxQueueShapeRateAdaptive();
   handleReservedControlPg();
   if (in_.hwStatus && (in_.hwStatus->txQueueSchedulerProfileSupported() ||
                        in_.hwStatus->perTxQueueSchedulerProfileSupported()))
      initializeTxQueueToSchedulerProfile();
   updateAppliedQosBufferProfileStatus();
   handleSubIntfAllocationForDefaultShape();
   lagInputPortsHeldIs(false);
}

void ConfigSm::initIntfConfig() {
   TRACE_AT(tracer(), 8, "ConfigSm::initIntfConfig");
   tracer().record(8, "void Qos::Agent::ConfigSm::initIntfConfig()");
   // The interface, ECN counter and switch-interface children are made
   // first; each one's start-up writes and marks its interface.
   if (!in_.status) return;
   // Every child's start-up asks for the CoS rewrite switch, which walks the
   // interface configurations; one pass after them all writes the same
   // status without a walk per interface.
   cosRewriteHeld_ = true;
   if (in_.config)
      in_.config->intfConfigForEach(
          [&](Plexa::IntfId const& intf, auto const&) { handleIntfConfig(intf); });
   if (in_.config)
      in_.config->ecnIntfCounterConfigForEach(
          [&](Plexa::IntfId const& intf, auto const&) { handleEcnCounterIntfConfig(intf); });
   if (in_.bridgingConfig)
      in_.bridgingConfig->switchIntfConfigForEach(
          [&](Plexa::IntfId const& intf, auto const&) { handleSwitchIntfConfig(intf); });
   cosRewriteHeld_ = false;
   if (std::exchange(cosRewritePending_, false)) updateCosRewrite();
   in_.status->intfStatusForEach([&](Plexa::IntfId const& intf, auto const&) {
      if (!verifiedIntfStatus(intf)) populateStatusUnconfigured(intf);
   });
}

void ConfigSm::handleHwStatusInitialized() {
   TRACE_AT(tracer(), 8, "ConfigSm::handleHwStatusInitialized");
   tracer().record(8, "void Qos::Agent::ConfigSm::handleHwStatusInitialized()");
   if (!in_.hwStatus || !in_.hwStatus->hwInitialized()) {
      TRACE_AT(tracer(), 8, "hwStatus()->hwInitialized(): false");
      return;
   }
   // Once the hardware is ready, in this order: every configured
   // interface's tx-queues again, the interface-policing machines, the
   // LAG members' policers and the reserved control priority group.
   if (in_.config)
      in_.config->intfConfigForEach(
          [&](Plexa::IntfId const& intf, auto const&) { handleLagForTxQueues(intf); });
   ethPhyIntfLagConfigSm_.forEach(
       [](Plexa::IntfId const&, EthPhyIntfLagConfigQosSm& c) { c.handleMemberIntfPolicingCfg(); });
   handleReservedControlPg();
}

void ConfigSm::handleEcnDelayThreshold() {
   TRACE_AT(tracer(), 8, "ConfigSm::handleEcnDelayThreshold");
   tracer().record(8, "void Qos::Agent::ConfigSm::handleEcnDelayThreshold()");
   if (!in_.config || !in_.status) return;
   in_.status->ecnDelayThresholdIs(in_.config->ecnDelayThreshold());
   in_.config->intfConfigForEach(
       [&](Plexa::IntfId const& intf, auto const&) { handleLagForTxQueues(intf); });
}

}  // namespace Qos::Agent
