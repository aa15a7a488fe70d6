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
   servicePolicies_.classMapAclVersionsIs(&classMaps_);
   inputsFollowedIs(true);

   // The nested machines: port statuses, the named maps of config in the
   // order of their collections, the custom buffer profiles.
   if (in_.ethPhyIntfStatusDir)
      in_.ethPhyIntfStatusDir->intfStatusForEach(
          [&](Plexa::IntfId const&, auto const& status) { ethPhyIntfStatusIs(status); });
   namedMaps_.make(zombie());
   if (in_.qosCliConfig)
      in_.qosCliConfig->customQosBufferProfileForEach(
          [&](Pelko::String const&, auto const& profile) {
             bufferProfiles_.customQosBufferProfileIs(profile, zombie());
          });

   handleInitialized();
   // The traffic-manager mapping and slice hardware status reactors are
   // bound after the replay and run once for what they find.
   reresolution_.inputReactorsBind();
}

ConfigSm::~ConfigSm() {
   try {
      hasNotificationActiveIs(false);
      kivDoZombieReactors(true);
      inputsFollowedIs(false);  // also when the machine was never switched on
      ethPhyIntfStatus_.ownerClear();
      namedMaps_.ownerClear();
      bufferProfiles_.ownerClear();
      reresolution_.inputReactorsUnbind();
      numbering_.delAll();
      children_.lagMembershipDelAll();
      servicePolicies_.servicePolicyConfigSmDelAll();
      ecnCounters_.ecnIntfCounterConfigSmDelAll();
      children_.intfConfigSmDelAll();
      children_.switchIntfDelAll();
      intfStatus_.lagShapingSmDelAll();
      cliAclConfigSyncSmDel();
      policyMaps_.delAll();
      classMaps_.delAll();
   } catch (std::exception const& e) {
      Pelko::uncaughtInHandler(__FILE__, __LINE__, e);
   }
}

void ConfigSm::handleInitialized() {
   TRACE_AT(tracer(), 8, "ConfigSm::handleInitialized");
   tracer().record(8, "void Qos::Agent::ConfigSm::handleInitialized()");
   PELKO_ASSERT(!initialized());
   initialized_ = true;
   globals_.handleClearHwStatusErrorRequestTime();
   children_.handleCosRewriteEnabled();
   globals_.initRewriteSwitches();
   handleEcnDelayThreshold();
   globals_.handleGlobalEcnConfig();
   globals_.handleEcnAllowNonEct();
   globals_.handleWredAllowEct();
   globals_.handleEcnAllowNonEctWithDropPrecedence();
   globals_.initPfcGlobals();
   globals_.initQosMaps();
   classMaps_.initClassMapTypes();
   policyMaps_.initPolicyMapTypes();
   // Without either entity there is nothing to copy the flags from or to.
   if (in_.qosAclConfig && in_.status) cliAclConfigSyncSmIs(in_.qosAclConfig, in_.status);
   initIntfConfig();
   servicePolicies_.initServicePolicyCfg();
   policyMaps_.resetPmapStatus();
   classMaps_.resetCmapStatuses();
   if (in_.lagInputConfig)
      in_.lagInputConfig->phyIntfForEach([&](Plexa::IntfId const& port, auto const&) {
         children_.handleEthPhyIntfLagConfig(port);
      });
   namedMaps_.replay();
   globals_.handleConfigVersionUpdateTime();
   globals_.handleTxQueueShapeRateAdaptive();
   globals_.handleReservedControlPg();
   if (in_.hwStatus && (in_.hwStatus->txQueueSchedulerProfileSupported() ||
                        in_.hwStatus->perTxQueueSchedulerProfileSupported()))
      globals_.initializeTxQueueToSchedulerProfile();
   bufferProfiles_.updateAppliedQosBufferProfileStatus();
   reresolution_.handleSubIntfAllocationForDefaultShape();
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
   children_.cosRewriteHeldIs(true);
   if (in_.config)
      in_.config->intfConfigForEach(
          [&](Plexa::IntfId const& intf, auto const&) { children_.handleIntfConfig(intf); });
   if (in_.config)
      in_.config->ecnIntfCounterConfigForEach([&](Plexa::IntfId const& intf, auto const&) {
         ecnCounters_.handleEcnCounterIntfConfig(intf);
      });
   if (in_.bridgingConfig)
      in_.bridgingConfig->switchIntfConfigForEach(
          [&](Plexa::IntfId const& intf, auto const&) { children_.handleSwitchIntfConfig(intf); });
   children_.cosRewriteHeldIs(false);
   in_.status->intfStatusForEach([&](Plexa::IntfId const& intf, auto const&) {
      if (!intfStatus_.verifiedIntfStatus(intf)) intfStatus_.populateStatusUnconfigured(intf);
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
   // interface's tx-queues again, the LAG members' policer moves and the
   // reserved control priority group.
   if (in_.config)
      in_.config->intfConfigForEach(
          [&](Plexa::IntfId const& intf, auto const&) { handleLagForTxQueues(intf); });
   children_.handleMemberIntfPolicingCfg();
   globals_.handleReservedControlPg();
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
