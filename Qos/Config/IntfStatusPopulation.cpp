// The QoS status of one interface written from the configuration that
// applies to it: its own, its LAG's for a LAG member, or the defaults.
#include <string>
#include <vector>

#include "Qos/Config/IntfStatusRouting.h"

#include "Qos/Config/ConfigTrace.h"
#include "Qos/Config/IntfRates.h"
#include "Qos/Config/TxQueuePopulation.h"
#include "Qos/Sm/ChangedWrite.h"
#include "model/Qos/BuiltInNames.h"
#include "model/Qos/IntfClassification.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

using Qos::TrustMode;
// Population writes an attribute only when its value changes.
using S = Qos::IntfStatus;

// True for the two mirror source modes as well as for routed ports; a missing switch configuration
// counts as false. populateUnconfiguredStatus gives such ports a default status even without QoS
// configuration.
bool isSwitchPortMode(Pelko::Ptr<Bridging::SwitchIntfConfig const> const& sw) {
   if (!sw) return false;
   auto const m = sw->switchportMode();
   return m == Bridging::SwitchportMode::mirrorSource ||
          m == Bridging::SwitchportMode::mirrorSourceDestination ||
          m == Bridging::SwitchportMode::routed;
}

// True as soon as one slice reports load balancing of shaped LAG sub-interfaces; a null directory
// gives false.
bool sliceSharesLagSubIntfShaping(Pelko::Ptr<Kiv::Dir const> const& dir) {
   bool found = false;
   if (!dir) return false;
   dir->entityPtrIteratorConst([&](auto const&, Pelko::Ptr<Kiv::Entity> const& e) {
      // The callback cannot end the iteration, so later entries are skipped here; without this a
      // later slice could turn a true result back to false.
      if (found) return;
      // Entries of another type cast to null and count as not sharing.
      auto const slice = Pelko::dynamicCast<Qos::SliceHwStatus>(e);
      found = slice && slice->shapedLagSubIntfLoadbalance();
   });
   return found;
}

// Writes the three classification names for a trust mode; with
// trust-based classification off, at most one of them is not a default.
void classificationNamesIs(Qos::IntfStatus& st, Qos::IntfConfig const& cfg, bool byTrust,
                           TrustMode trust) {
   using Qos::BuiltInNames::defaultMap;
   using Qos::BuiltInNames::globalProfile;
   Qos::CosToTcProfileName const globalCos(globalProfile);
   Qos::ExpToTcProfileName const globalExp(globalProfile);
   Qos::DscpToTcMapName const defaultDscp(defaultMap);
   // Without trust-based classification the configured names are ranked: a DSCP map other than the
   // default wins, then a CoS profile, then an EXP profile. With the default DSCP map, CoS profile
   // "a" and EXP profile "b", the status gets "a", the global EXP profile and the default map.
   if (!byTrust) {
      if (cfg.dscpToTcMapName() != defaultDscp) {
         changedIs(st, &S::cosToTcProfileName, &S::cosToTcProfileNameIs, globalCos);
         changedIs(st, &S::expToTcProfileName, &S::expToTcProfileNameIs, globalExp);
      } else {
         changedIs(st, &S::cosToTcProfileName, &S::cosToTcProfileNameIs, cfg.cosToTcProfileName());
         changedIs(st, &S::expToTcProfileName, &S::expToTcProfileNameIs,
                   cfg.cosToTcProfileName() == globalCos ? cfg.expToTcProfileName() : globalExp);
      }
      changedIs(st, &S::dscpToTcMapName, &S::dscpToTcMapNameIs, cfg.dscpToTcMapName());
      return;
   }
   switch (trust) {
      // Only the configured CoS profile counts here; configured EXP and DSCP names are replaced by
      // the built-in ones.
      case TrustMode::trustCos_:
         changedIs(st, &S::cosToTcProfileName, &S::cosToTcProfileNameIs, cfg.cosToTcProfileName());
         changedIs(st, &S::expToTcProfileName, &S::expToTcProfileNameIs, globalExp);
         changedIs(st, &S::dscpToTcMapName, &S::dscpToTcMapNameIs, defaultDscp);
         return;
      case TrustMode::trustDscp_:
         // A DSCP map of its own leaves the interface on the global EXP
         // profile, whatever the status held before.
         changedIs(st, &S::cosToTcProfileName, &S::cosToTcProfileNameIs, globalCos);
         changedIs(st, &S::dscpToTcMapName, &S::dscpToTcMapNameIs, cfg.dscpToTcMapName());
         // The configured EXP profile is used only while the DSCP map is the default one.
         changedIs(st, &S::expToTcProfileName, &S::expToTcProfileNameIs,
                   cfg.dscpToTcMapName() == defaultDscp ? cfg.expToTcProfileName() : globalExp);
         return;
      // An untrusted interface gets the built-in names whatever its configuration says.
      case TrustMode::untrusted_:
         changedIs(st, &S::cosToTcProfileName, &S::cosToTcProfileNameIs, globalCos);
         changedIs(st, &S::expToTcProfileName, &S::expToTcProfileNameIs, globalExp);
         changedIs(st, &S::dscpToTcMapName, &S::dscpToTcMapNameIs, defaultDscp);
         return;
      // An unset trust has to be resolved before this call; classificationTrust does that for
      // sub-interfaces, and populateConfiguredStatus applies the default trust to other
      // interfaces.
      case TrustMode::trustModeUnset_:
         PELKO_ASSERT(false);
         return;
      default:
         return;
   }
}

// Callers pass only an enabled PFC configuration, which is why enabled is written as a constant
// true.
void pfcPortStatusIs(Qos::IntfStatus& st, Plexa::IntfId const& intf, Pfc::PortConfig const& pfc) {
   TRACE_AT(configTracer(), 9, "ConfigSm::populateStatus::Populating pfcPortStatus");
   using P = Pfc::PortConfig;
   auto const out = st.pfcPortStatusIs(intf.stringValue());
   changedIs(*out, &P::enabled, &P::enabledIs, true);
   changedIs(*out, &P::priorities, &P::prioritiesIs, pfc.priorities());
   changedIs(*out, &P::watchdogEnabled, &P::watchdogEnabledIs, pfc.watchdogEnabled());
   changedIs(*out, &P::watchdogPortAction, &P::watchdogPortActionIs, pfc.watchdogPortAction());
   changedIs(*out, &P::portTimerConfig, &P::portTimerConfigIs, pfc.portTimerConfig());
}

// Resets fabricPfcDlb along with the port status, so no value from the time PFC was on stays
// behind.
void pfcPortStatusDel(Qos::IntfStatus& st) {
   TRACE_AT(configTracer(), 9, "ConfigSm::populateStatus::Deleting pfcPortStatus");
   st.pfcPortStatusDel();
   changedIs(st, &S::fabricPfcDlb, &S::fabricPfcDlbIs, 0);
}

// Counts calls of populateStatus, not interfaces: one populated twice adds two.
Pelko::WorkCount populated("Qos::Agent::IntfStatusRouting statuses populated");

}  // namespace

Pelko::WorkCount const& IntfStatusRouting::populations() {
   return populated;
}

// A member's own PFC configuration, when PFC is on and it is enabled.
Pelko::Ptr<Pfc::PortConfig const> IntfStatusRouting::enabledOwnPfc(
    Plexa::IntfId const& intf) const {
   // Null stands for each way of having no PFC: off globally, no configuration for the port, no
   // PFC part in it, or a PFC part that is disabled.
   if (!in_.config->pfcGlobalEnabled()) return nullptr;
   auto const own = in_.config->intfConfig(intf);
   Pelko::Ptr<Pfc::PortConfig const> pfc = own ? own->pfcPortConfig() : nullptr;
   return pfc && pfc->enabled() ? pfc : nullptr;
}

// A sub-interface left to its parent's trust classifies by the trust of
// the parent port, or of the LAG the parent port is configured into.
Qos::TrustMode IntfStatusRouting::classificationTrust(Plexa::IntfId const& intf,
                                                      TrustMode trust) const {
   // An explicit trust, or any trust of an interface that is not a sub-interface, passes through
   // unchanged.
   if (trust != TrustMode::trustModeUnset_ || !Plexa::SubIntfId::isSubIntfId(intf)) return trust;
   Plexa::IntfId parent = Plexa::SubIntfId::parentIntfId(intf);
   if (in_.lagInputConfig && in_.lagInputConfig->phyIntf(parent)) {
      auto const lag = in_.intfToLagMap ? in_.intfToLagMap->portToLag(parent) : nullptr;
      // A parent in the LAG input but with no LAG in the map leaves an empty id; the lookups below
      // then do not use the port's own configuration.
      parent = lag ? *lag : Plexa::IntfId();
   }
   auto const cfg = in_.config->intfConfig(parent);
   // The parent's explicit trust comes before its default. With Ethernet3.5 unset and Ethernet3 in
   // a LAG set to trustCos, the result is trustCos.
   if (cfg && cfg->trustMode() != TrustMode::trustModeUnset_) return cfg->trustMode();
   auto const sw = in_.bridgingConfig ? in_.bridgingConfig->switchIntfConfig(parent) : nullptr;
   return obtainDefaultTrust(cfg, sw, parent);
}

// Writes the status of intf from a pair that may belong to another interface: the LAG's for a
// member, or a LAG sub-interface's for a member's sub-interface. lagMember is true only in the
// first case. A null intfConfig selects the unconfigured rules.
void IntfStatusRouting::populateStatus(
    Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
    Pelko::Ptr<Bridging::SwitchIntfConfig const> const& switchIntfConfig, Plexa::IntfId intf,
    bool lagMember) {
   TRACE_AT(configTracer(), 8, "ConfigSm::populateStatus ({}, {} )", intf, lagMember);
   if (configTracer().enabled(8))
      configTracer().record(8,
                            "void Qos::Agent::ConfigSm::populateStatus(const "
                            "PtrConst&, const PtrConst&, "
                            "Plexa::IntfId, bool)");
   populated.add();
   owner_.updatePolicerPktSizeAdjProfileToIntfMap(intf);
   // Done before the branch, so it precedes populateTxQueues on the configured path.
   txQueues_.populatedTxQueuesDrop(intf);
   TrustMode const defaultTrust = obtainDefaultTrust(intfConfig, switchIntfConfig, intf);
   if (intfConfig)
      populateConfiguredStatus(*intfConfig, intfConfig, intf, lagMember, defaultTrust);
   else
      populateUnconfiguredStatus(switchIntfConfig, intf, lagMember, defaultTrust);
}

// cfg and intfConfig are the same object, passed both ways because some callees take the pointer.
// cfg.intfId() can differ from intf, so code below must choose between them with care.
void IntfStatusRouting::populateConfiguredStatus(
    Qos::IntfConfig const& cfg, Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
    Plexa::IntfId const& intf, bool lagMember, TrustMode defaultTrust) {
   TRACE_AT(configTracer(), 8, "ConfigSm::populateStatus ( {} , {} )", cfg.intfId(), intf);
   bool const sub = Plexa::SubIntfId::isSubIntfId(intf);
   TrustMode trust = cfg.trustMode();
   // A sub-interface keeps an unset trust in its status; the parent's trust is used only for
   // choosing its classification names.
   if (trust == TrustMode::trustModeUnset_ && !sub) trust = defaultTrust;
   auto const st = in_.status->intfStatusIs(intf);
   changedIs(*st, &S::trustMode, &S::trustModeIs, trust);
   changedIs(*st, &S::defaultCos, &S::defaultCosIs, cfg.defaultCos());
   changedIs(*st, &S::defaultDscp, &S::defaultDscpIs, cfg.defaultDscp());

   Plexa::IntfId const own = cfg.intfId();
   // A LAG sub-interface's configuration arrives with lagMember false, so it is recognised by its
   // own id. Its rate goes through the LAG path only if it is shared and a slice reports load
   // balancing for it.
   bool const sharedLagSub = Qos::isLagPort(own) && Plexa::SubIntfId::isSubIntfId(own) &&
                             cfg.shapeRate().shared &&
                             sliceSharesLagSubIntfShaping(in_.sliceHwStatusDir);
   Qos::ShapeRate shape = lagMember || sharedLagSub
                              ? lagMemberShapeRate(intf, intfConfig)
                              : rates_.configToStatusShapeRate(
                                    intf, cfg.shapeRate(), rates_.parentKbpsMax(intf, intfConfig));
   // A physical Ethernet port's guaranteed bandwidth is resolved against its own maximum, that of
   // other interfaces against the parent's.
   Pelko::U32 const bwMax = Plexa::EthIntfId::isEthIntfId(intf) && !sub
                                ? rates_.intfKbpsMax(intf, intfConfig)
                                : rates_.parentKbpsMax(intf, intfConfig);
   if (in_.config->subIntfTxQueueAllocationAlways() && sub) {
      // Tested before the parent's shaping is filled in, since afterwards the rate no longer tells
      // whether the sub-interface had one of its own.
      bool const unshaped = shape == Qos::ShapeRate::unset();
      if (unshaped) shape = rates_.getParentShapingInfo(intf);
      changedIs(*st, &S::unShapedSubinterface, &S::unShapedSubinterfaceIs, unshaped);
   }
   changedIs(*st, &S::shapeRate, &S::shapeRateIs, shape);
   changedIs(*st, &S::guaranteedBw, &S::guaranteedBwIs,
             rates_.configToStatusGuaranteedBw(intf, cfg.guaranteedBw(), bwMax));
   changedIs(*st, &S::schedulerGroupName, &S::schedulerGroupNameIs, cfg.schedulerGroupName());
   changedIs(*st, &S::dscpRewriteMapName, &S::dscpRewriteMapNameIs, cfg.dscpRewriteMapName());
   changedIs(*st, &S::dscpToDscpRewriteMapName, &S::dscpToDscpRewriteMapNameIs,
             cfg.dscpToDscpRewriteMapName());
   changedIs(*st, &S::tcDpToExpMapName, &S::tcDpToExpMapNameIs, cfg.tcDpToExpMapName());
   bool const byTrust = in_.hwStatus && in_.hwStatus->trustBasedClassificationSupported();
   // When the hardware status is absent or lacks support, the names are chosen without looking at
   // trust, so the parent is not resolved.
   classificationNamesIs(*st, cfg, byTrust, byTrust ? classificationTrust(intf, trust) : trust);
   changedIs(*st, &S::tcToCosMapName, &S::tcToCosMapNameIs, cfg.tcToCosMapName());
   changedIs(*st, &S::cpuTcToCosMapName, &S::cpuTcToCosMapNameIs, cfg.cpuTcToCosMapName());
   changedIs(*st, &S::dscpPreserveMplsIpEncapMode, &S::dscpPreserveMplsIpEncapModeIs,
             cfg.dscpPreserveIpMplsEncapMode());
   changedIs(*st, &S::schedulerCompensation, &S::schedulerCompensationIs,
             cfg.schedulerCompensation());
   changedIs(*st, &S::policerPktSizeAdjProfileName, &S::policerPktSizeAdjProfileNameIs,
             cfg.policerPktSizeAdjProfileName());

   Pelko::Ptr<Pfc::PortConfig const> pfc;
   if (in_.config->pfcGlobalEnabled()) {
      // PFC belongs to the port: a member uses its own PFC configuration, although the other
      // settings here come from the LAG's.
      auto const memberCfg = lagMember ? in_.config->intfConfig(intf) : intfConfig;
      pfc = memberCfg ? memberCfg->pfcPortConfig() : nullptr;
   }
   if (pfc && pfc->enabled()) {
      pfcPortStatusIs(*st, intf, *pfc);
      changedIs(*st, &S::fabricPfcDlb, &S::fabricPfcDlbIs, cfg.fabricPfcDlb());
   } else {
      pfcPortStatusDel(*st);
   }
   txQueues_.populateTxQueues(intfConfig, intf);
   populateSchedulerGroups(intfConfig, intf);
   // Set last, so an exception in an earlier step leaves the interface's mark as it was.
   verifiedIntfStatusIs(intf, true);
}

void IntfStatusRouting::populateUnconfiguredStatus(
    Pelko::Ptr<Bridging::SwitchIntfConfig const> const& switchIntfConfig, Plexa::IntfId const& intf,
    bool lagMember, TrustMode defaultTrust) {
   // For a member the null configuration is the LAG's, so the port may still have PFC settings of
   // its own to keep.
   auto const ownPfc = lagMember ? enabledOwnPfc(intf) : nullptr;
   if (isSwitchPortMode(switchIntfConfig)) {
      TRACE_AT(configTracer(), 9, "ConfigSm::populateStatus:: {} Default trust mode : {}", intf,
               defaultTrust);
      // Queue and group statuses from an earlier configuration are removed first; no status is
      // created just to be emptied.
      if (auto const st = in_.status->intfStatus(intf)) {
         st->txQueueStatusDelAll();
         st->schedulerGroupStatusDelAll();
      }
      defaultStatusIs(intf, defaultTrust);
      // Looked up again because the status may not have existed before defaultStatusIs; the code
      // below relies on it being there now.
      auto const st = in_.status->intfStatus(intf);
      if (ownPfc)
         pfcPortStatusIs(*st, intf, *ownPfc);
      else
         pfcPortStatusDel(*st);
      verifiedIntfStatusIs(intf, true);
      return;
   }
   // A member of an unconfigured LAG keeps a status only to carry its own enabled PFC settings;
   // otherwise the status is deleted.
   if (lagMember) {
      if (auto const st = in_.status->intfStatus(intf)) {
         st->txQueueStatusDelAll();
         st->schedulerGroupStatusDelAll();
      }
      if (ownPfc) {
         defaultStatusIs(intf, defaultTrust);
         pfcPortStatusIs(*in_.status->intfStatus(intf), intf, *ownPfc);
      } else {
         in_.status->intfStatusDel(intf);
      }
      // Also set when the status was just deleted, so the mark means the interface was resolved,
      // not that it has a status.
      verifiedIntfStatusIs(intf, true);
      return;
   }
   populateStatusUnconfigured(intf);
}

}  // namespace Qos::Agent
