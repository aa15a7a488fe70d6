// The configuration state machine: construction, the start-up replay, the
// reactions to the hardware status and tear-down.
#include "Qos/Config/ConfigCollaborators.h"

#include <ostream>
#include <utility>

#include "Qos/Policing/NamedPolicerConfigSm.h"
#include "model/Qos/IntfClassification.h"
#include "platform/Pelko/Assertion.h"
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
   return switchedOn(inputs);
}

Pelko::Ptr<ConfigSm> configSmFactory(ConfigSm::Inputs const& inputs) {
   return ConfigSm::ConfigSmIs(inputs);
}

// The LAG input's index is built as soon as the input is followed; then
// the nested machines of what exists and the replay. Should any step throw,
// the members go again: each input is left and each nested machine leaves
// its entity.
ConfigSm::ConfigSm(Inputs const& inputs)
    : in_(inputs),
      parts_(std::make_unique<Collaborators>(*this)),
      config_(in_.config),
      qosCliConfig_(in_.qosCliConfig),
      hwConfig_(in_.hwConfig),
      hwStatus_(in_.hwStatus),
      lagInputConfig_(in_.lagInputConfig),
      lagStatusDir_(in_.lagStatusDir),
      subIntfStatusDir_(in_.subIntfStatusDir),
      bridgingConfig_(in_.bridgingConfig),
      ethPhyIntfStatusDir_(in_.ethPhyIntfStatusDir),
      qosAclConfig_(in_.qosAclConfig) {
   Collaborators& p = *parts_;
   p.servicePolicies.classMapAclVersionsIs(&p.classMaps);
   startUp([&] {
      p.numbering.lagInputFollowedIs(true);
      // The nested machines: port statuses, the named maps of config in the
      // order of their collections, the custom buffer profiles.
      if (in_.ethPhyIntfStatusDir)
         in_.ethPhyIntfStatusDir->intfStatusForEach([&](Plexa::IntfId const&, auto const& status) {
            p.portSpeeds.ethPhyIntfStatusIs(status, zombie());
         });
      p.namedMaps.make(zombie());
      if (in_.qosCliConfig)
         in_.qosCliConfig->customQosBufferProfileForEach(
             [&](Pelko::String const&, auto const& profile) {
                p.bufferProfiles.customQosBufferProfileIs(profile, zombie());
             });

      handleInitialized();
      // The traffic-manager mapping and slice hardware status reactors are
      // bound after the replay and run once for what they find.
      p.reresolution.inputReactorsBind();
   });
}

ConfigSm::~ConfigSm() {
   Collaborators& p = *parts_;
   tearDown([&] {
      p.numbering.lagInputFollowedIs(false);  // also when the machine was never switched on
      p.portSpeeds.ownerClear();
      p.namedMaps.ownerClear();
      p.bufferProfiles.ownerClear();
      p.reresolution.inputReactorsUnbind();
      p.numbering.delAll();
      p.children.lagMembershipDelAll();
      p.servicePolicies.servicePolicyConfigSmDelAll();
      p.ecnCounters.ecnIntfCounterConfigSmDelAll();
      p.children.intfConfigSmDelAll();
      p.children.switchIntfDelAll();
      p.intfStatus.lagShapingSmDelAll();
      p.cliAclConfigSyncSm.del();
      p.policyMaps.delAll();
      p.policing.delAll();
      p.classMaps.delAll();
   });
}

void ConfigSm::handleInitialized() {
   Collaborators& p = *parts_;
   TRACE_AT(tracer(), 8, "ConfigSm::handleInitialized");
   tracer().record(8, "void Qos::Agent::ConfigSm::handleInitialized()");
   PELKO_ASSERT(!initialized());
   initialized_ = true;
   p.globals.handleClearHwStatusErrorRequestTime();
   p.children.handleCosRewriteEnabled();
   p.globals.initRewriteSwitches();
   handleEcnDelayThreshold();
   p.globals.handleGlobalEcnConfig();
   p.globals.handleEcnAllowNonEct();
   p.globals.handleWredAllowEct();
   p.globals.handleEcnAllowNonEctWithDropPrecedence();
   p.globals.initPfcGlobals();
   p.globals.initQosMaps();
   p.policing.initInterfacePolicingConfig();
   initCMapAndPMap();
   // Without either entity there is nothing to copy the flags from or to.
   if (in_.qosAclConfig && in_.status) cliAclConfigSyncSmIs(in_.qosAclConfig, in_.status);
   initIntfConfig();
   p.servicePolicies.initServicePolicyCfg();
   p.policyMaps.resetPmapStatus();
   p.classMaps.resetCmapStatuses();
   p.servicePolicies.resetNamedPolicerStatuses();
   if (in_.lagInputConfig)
      in_.lagInputConfig->phyIntfForEach([&](Plexa::IntfId const& port, auto const&) {
         p.children.handleEthPhyIntfLagConfig(port);
      });
   p.namedMaps.replay();
   p.globals.handleConfigVersionUpdateTime();
   p.globals.handleTxQueueShapeRateAdaptive();
   p.globals.handleReservedControlPg();
   if (in_.hwStatus && (in_.hwStatus->txQueueSchedulerProfileSupported() ||
                        in_.hwStatus->perTxQueueSchedulerProfileSupported()))
      p.globals.initializeTxQueueToSchedulerProfile();
   p.bufferProfiles.updateAppliedQosBufferProfileStatus();
   p.reresolution.handleSubIntfAllocationForDefaultShape();
}

// A class-map or policy-map may name another map type than the collection
// it stands in: every type status is there before the first machine looks
// one up.
void ConfigSm::initCMapAndPMap() {
   TRACE_AT(tracer(), 8, "ConfigSm::initCMapAndPMap");
   tracer().record(8, "void Qos::Agent::ConfigSm::initCMapAndPMap()");
   if (in_.status)
      for (Qos::MapType const type : {Qos::mapControlPlane_, Qos::mapQos_, Qos::mapPdp_}) {
         in_.status->cmapTypeIs(type);
         in_.status->pmapTypeIs(type);
      }
   parts_->classMaps.initClassMapTypes();
   parts_->policing.namedPolicerConfigSmIs(in_.qosAclConfig, in_.status);
   parts_->policyMaps.initPolicyMapTypes();
}

void ConfigSm::initIntfConfig() {
   Collaborators& p = *parts_;
   TRACE_AT(tracer(), 8, "ConfigSm::initIntfConfig");
   tracer().record(8, "void Qos::Agent::ConfigSm::initIntfConfig()");
   // The interface, ECN counter and switch-interface children are made
   // first; each one's start-up writes and marks its interface.
   if (!in_.status) return;
   // Every child's start-up asks for the CoS rewrite switch, which walks the
   // interface configurations; one pass after them all writes the same
   // status without a walk per interface.
   p.children.cosRewriteHeldIs(true);
   if (in_.config)
      in_.config->intfConfigForEach(
          [&](Plexa::IntfId const& intf, auto const&) { p.children.handleIntfConfig(intf); });
   if (in_.config)
      in_.config->ecnIntfCounterConfigForEach([&](Plexa::IntfId const& intf, auto const&) {
         p.ecnCounters.handleEcnCounterIntfConfig(intf);
      });
   if (in_.bridgingConfig)
      in_.bridgingConfig->switchIntfConfigForEach(
          [&](Plexa::IntfId const& intf, auto const&) { p.children.handleSwitchIntfConfig(intf); });
   p.children.cosRewriteHeldIs(false);
   in_.status->intfStatusForEach([&](Plexa::IntfId const& intf, auto const&) {
      if (!p.intfStatus.verifiedIntfStatus(intf)) p.intfStatus.populateStatusUnconfigured(intf);
   });
}

void ConfigSm::handleHwStatusInitialized() {
   Collaborators& p = *parts_;
   TRACE_AT(tracer(), 8, "ConfigSm::handleHwStatusInitialized");
   tracer().record(8, "void Qos::Agent::ConfigSm::handleHwStatusInitialized()");
   if (!in_.hwStatus || !in_.hwStatus->hwInitialized()) {
      TRACE_AT(tracer(), 8, "hwStatus()->hwInitialized(): false");
      return;
   }
   // Once the hardware is ready, in this order: every configured
   // interface's tx-queues again, the interface-policing machines afresh,
   // the LAG members' policer moves and the reserved control priority
   // group.
   if (in_.config)
      in_.config->intfConfigForEach([&](Plexa::IntfId const& intf, auto const&) {
         parts_->txQueues.handleLagForTxQueues(intf);
      });
   p.policing.initInterfacePolicingSms();
   p.children.handleMemberIntfPolicingCfg();
   p.globals.handleReservedControlPg();
}

void ConfigSm::handleEcnDelayThreshold() {
   TRACE_AT(tracer(), 8, "ConfigSm::handleEcnDelayThreshold");
   tracer().record(8, "void Qos::Agent::ConfigSm::handleEcnDelayThreshold()");
   if (!in_.config || !in_.status) return;
   in_.status->ecnDelayThresholdIs(in_.config->ecnDelayThreshold());
   in_.config->intfConfigForEach([&](Plexa::IntfId const& intf, auto const&) {
      parts_->txQueues.handleLagForTxQueues(intf);
   });
}

}  // namespace Qos::Agent
