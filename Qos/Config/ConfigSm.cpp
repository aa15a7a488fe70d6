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

Trace::Facility& ConfigSm::tracer() {
   static Trace::Facility& f = Trace::facility("QosSm");
   return f;
}

std::ostream& operator<<(std::ostream& os, ConfigSm const&) {
   return os << "ConfigSm::";
}

#define QOS_CONFIG_SM_ARG(type, name) name
#define QOS_CONFIG_SM_ARGS QOS_CONFIG_SM_INPUTS(QOS_CONFIG_SM_ARG, QOS_CONFIG_SM_COMMA)

Pelko::Ptr<ConfigSm> ConfigSm::ConfigSmIs(QOS_CONFIG_SM_PARAMS) {
   auto sm = Pelko::make<ConfigSm>(QOS_CONFIG_SM_ARGS);
   sm->hasNotificationActiveIs(true);
   return sm;
}

Pelko::Ptr<ConfigSm> configSmFactory(QOS_CONFIG_SM_PARAMS) {
   return ConfigSm::ConfigSmIs(QOS_CONFIG_SM_ARGS);
}

// Should any step throw, the members go again: each subscription slot
// leaves its input and each nested machine its entity.
ConfigSm::ConfigSm(QOS_CONFIG_SM_PARAMS)
    : config_(config),
      qosCliConfig_(qosCliConfig),
      qosAclConfig_(qosAclConfig),
      hwConfig_(hwConfig),
      qosTmMapping_(qosTmMapping),
      status_(status),
      hwStatus_(hwStatus),
      root_(root),
      sliceHwStatusDir_(sliceHwStatusDir),
      aclSliceHwStatusDir_(aclSliceHwStatusDir),
      lagInputConfig_(lagInputConfig),
      lagStatusDir_(lagStatusDir),
      intfToLagMap_(intfToLagMap),
      subIntfStatusDir_(subIntfStatusDir),
      qosCounterConfig_(qosCounterConfig),
      bridgingConfig_(bridgingConfig),
      aclConfig_(aclConfig),
      taskScheduler_(taskScheduler),
      lagPortToLagSubIntfNumMap_(lagPortToLagSubIntfNumMap),
      intfToSubIntfNumMap_(intfToSubIntfNumMap),
      ethPhyIntfStatusDir_(ethPhyIntfStatusDir) {
   inputsFollowedIs(true);

   // The nested machines: port statuses, the named maps of config in the
   // order of their collections, the custom buffer profiles.
   if (ethPhyIntfStatusDir_)
      ethPhyIntfStatusDir_->intfStatusForEach(
          [&](Plexa::IntfId const&, auto const& status) { ethPhyIntfStatusIs(status); });
   namedMapSmsMake();
   if (qosCliConfig_)
      qosCliConfig_->customQosBufferProfileForEach(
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
   if (qosAclConfig_ && status_) cliAclConfigSyncSmIs(qosAclConfig_, status_);
   initIntfConfig();
   if (lagInputConfig_)
      lagInputConfig_->phyIntfForEach(
          [&](Plexa::IntfId const& port, auto const&) { handleEthPhyIntfLagConfig(port); });
   namedMapsReplay();
   handleConfigVersionUpdateTime();
   handleTxQueueShapeRateAdaptive();
   handleReservedControlPg();
   if (hwStatus_ && (hwStatus_->txQueueSchedulerProfileSupported() ||
                     hwStatus_->perTxQueueSchedulerProfileSupported()))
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
   if (!status_) return;
   // Every child's start-up asks for the CoS rewrite switch, which walks the
   // interface configurations; one pass after them all writes the same
   // status without a walk per interface.
   cosRewriteHeld_ = true;
   if (config_)
      config_->intfConfigForEach(
          [&](Plexa::IntfId const& intf, auto const&) { handleIntfConfig(intf); });
   if (config_)
      config_->ecnIntfCounterConfigForEach(
          [&](Plexa::IntfId const& intf, auto const&) { handleEcnCounterIntfConfig(intf); });
   if (bridgingConfig_)
      bridgingConfig_->switchIntfConfigForEach(
          [&](Plexa::IntfId const& intf, auto const&) { handleSwitchIntfConfig(intf); });
   cosRewriteHeld_ = false;
   if (std::exchange(cosRewritePending_, false)) updateCosRewrite();
   status_->intfStatusForEach([&](Plexa::IntfId const& intf, auto const&) {
      if (!verifiedIntfStatus(intf)) populateStatusUnconfigured(intf);
   });
}

void ConfigSm::handleHwStatusInitialized() {
   TRACE_AT(tracer(), 8, "ConfigSm::handleHwStatusInitialized");
   tracer().record(8, "void Qos::Agent::ConfigSm::handleHwStatusInitialized()");
   if (!hwStatus_ || !hwStatus_->hwInitialized()) {
      TRACE_AT(tracer(), 8, "hwStatus()->hwInitialized(): false");
      return;
   }
   // Once the hardware is ready, in this order: every configured
   // interface's tx-queues again, the interface-policing machines, the
   // LAG members' policers and the reserved control priority group.
   if (config_)
      config_->intfConfigForEach(
          [&](Plexa::IntfId const& intf, auto const&) { handleLagForTxQueues(intf); });
   ethPhyIntfLagConfigSm_.forEach(
       [](Plexa::IntfId const&, EthPhyIntfLagConfigQosSm& c) { c.handleMemberIntfPolicingCfg(); });
   handleReservedControlPg();
}

void ConfigSm::handleEcnDelayThreshold() {
   TRACE_AT(tracer(), 8, "ConfigSm::handleEcnDelayThreshold");
   tracer().record(8, "void Qos::Agent::ConfigSm::handleEcnDelayThreshold()");
   if (!config_ || !status_) return;
   status_->ecnDelayThresholdIs(config_->ecnDelayThreshold());
   config_->intfConfigForEach(
       [&](Plexa::IntfId const& intf, auto const&) { handleLagForTxQueues(intf); });
}

}  // namespace Qos::Agent
