// The routing of a change of any interface to the statuses it determines.
#include <string>
#include <vector>

#include "Qos/Config/IntfStatusRouting.h"

#include "Qos/Config/ConfigTrace.h"
#include "Qos/Config/Numbering.h"
#include "model/Qos/BuiltInNames.h"
#include "model/Qos/IntfClassification.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

Plexa::IntfId subIntfOf(Plexa::IntfId const& parent, Pelko::U32 n) {
   return Plexa::IntfId(parent.stringValue() + "." + std::to_string(n));
}

// The configuration pair an interface's status is written from.
struct ConfigPair {
   Pelko::Ptr<Qos::IntfConfig const> cfg;
   Pelko::Ptr<Bridging::SwitchIntfConfig const> sw;
};
ConfigPair configPairOf(ConfigInputs const& in, Plexa::IntfId const& intf) {
   auto const& bridging = in.bridgingConfig;
   return {in.config->intfConfig(intf), bridging ? bridging->switchIntfConfig(intf) : nullptr};
}

// The ports configured into a LAG, in the input's order.
template <class Fn>
void forEachLagMember(Numbering const& numbering, Plexa::IntfId const& lag, Fn&& fn) {
   for (auto const& port : numbering.lagInputPorts(lag, "!isPeerEthernet( iter.key() )")) fn(port);
}

// Removes the statuses a port's sub-interfaces got from its LAG's
// sub-interfaces, for the numbers `stale` picks.
template <class Stale>
void dropMemberSubIntfStatus(ConfigInputs const& in, Numbering& numbering,
                             Plexa::IntfId const& intf, Stale&& stale) {
   auto const member = numbering.intfToLagSubIntfNumMap(intf);
   if (!member) return;
   std::vector<Pelko::U32> nums;
   member->lagSubIntfNumForEach([&](Pelko::U32 k, bool) {
      if (stale(k)) nums.push_back(k);
   });
   for (Pelko::U32 k : nums) {
      in.status->intfStatusDel(Plexa::EthIntfId::makeSubIntf(intf, k));
      numbering.updateIntfToLagSubIntfNumMap(intf, k, false);
   }
}

// The numbers of the LAG's sub-interfaces that exist for QoS, taken first:
// re-resolving them may change the set.
std::vector<Pelko::U32> lagSubIntfNums(ConfigInputs const& in, Plexa::IntfId const& lag) {
   std::vector<Pelko::U32> nums;
   auto const entry = in.lagPortToLagSubIntfNumMap
                          ? in.lagPortToLagSubIntfNumMap->lagToLagSubIntfMap(lag)
                          : nullptr;
   if (entry) entry->lagSubIntfNumForEach([&](Pelko::U32 k) { nums.push_back(k); });
   return nums;
}

// The numbers of the port's own sub-interfaces that exist for QoS.
std::vector<Pelko::U32> ownSubIntfNums(ConfigInputs const& in, Plexa::IntfId const& port) {
   std::vector<Pelko::U32> nums;
   auto const entry =
       in.intfToSubIntfNumMap ? in.intfToSubIntfNumMap->intfToSubIntfNumMap(port) : nullptr;
   if (entry) entry->subIntfNumForEach([&](Pelko::U32 k) { nums.push_back(k); });
   return nums;
}

}  // namespace

// A LAG and a LAG sub-interface have no status of their own: their
// configuration is written onto the members (or the members' same-numbered
// sub-interfaces); a member's own sub-interfaces get none.
void IntfStatusRouting::updateIntfStatus(Plexa::IntfId intf) {
   TRACE_AT(configTracer(), 8, "ConfigSm::updateIntfStatus ( {} )", intf);
   if (configTracer().enabled(8))
      configTracer().record(8, "void Qos::Agent::ConfigSm::updateIntfStatus(Plexa::IntfId) {}",
                            intf.shortName());
   if (Qos::isPeerEthernet(intf)) return;
   owner_.updatePolicerPktSizeAdjProfileToIntfMap(intf);
   if (!in_.config || !in_.status) {
      TRACE_AT(configTracer(), 8,
               "ConfigSm::updateIntfStatus ( {} ) skipped: no configuration or no status", intf);
      return;
   }
   bool const sub = Plexa::SubIntfId::isSubIntfId(intf);
   if (Qos::isLagPort(intf)) {
      if (sub)
         updateLagSubIntfStatus(intf);
      else
         updateLagStatus(intf);
      return;
   }
   Plexa::IntfId const lag = numbering_.getLagIntfId(intf);
   numbering_.updateIntfToLagMap(intf, lag);
   if (!lag.empty())
      updateLagMemberStatus(intf, lag);
   else
      updatePortStatus(intf);
}

void IntfStatusRouting::updateLagSubIntfStatus(Plexa::IntfId const& intf) {
   Plexa::IntfId const lag = Plexa::SubIntfId::parentIntfId(intf);
   TRACE_AT(configTracer(), 8, "ConfigSm::updateIntfStatus : {} is sub-intf of {}", intf, lag);
   auto const [cfg, sw] = configPairOf(in_, intf);
   Pelko::U32 const n = Plexa::PortChannelIntfId::subIntf(intf);
   if (cfg) {
      numbering_.updateLagToLagSubIntfNumMap(lag, n, true);
      numbering_.updateLagToSharedShapingLagSubIntfMap(lag, n, true, cfg->shapeRate().shared);
   } else {
      bool const present = in_.config->subIntfTxQueueAllocationAlways() && in_.subIntfStatusDir &&
                           in_.subIntfStatusDir->intfStatus(subIntfOf(lag, n));
      numbering_.updateLagToLagSubIntfNumMap(lag, n, present);
      numbering_.updateLagToSharedShapingLagSubIntfMap(lag, n, false, false);
   }
   forEachLagMember(numbering_, lag, [&](Plexa::IntfId const& port) {
      populateStatus(cfg, sw, subIntfOf(port, n), false);
      numbering_.updateIntfToLagSubIntfNumMap(port, n, true);
   });
}

// The members' sub-interfaces of the LAG's sub-interfaces resolve against
// the LAG's shaping and trust, so they follow the LAG's configuration too.
void IntfStatusRouting::updateLagStatus(Plexa::IntfId const& lag) {
   auto const [cfg, sw] = configPairOf(in_, lag);
   forEachLagMember(numbering_, lag,
                    [&](Plexa::IntfId const& port) { populateStatus(cfg, sw, port, true); });
   for (Pelko::U32 k : lagSubIntfNums(in_, lag)) updateIntfStatus(subIntfOf(lag, k));
}

void IntfStatusRouting::updateLagMemberStatus(Plexa::IntfId const& intf, Plexa::IntfId const& lag) {
   auto const [cfg, sw] = configPairOf(in_, lag);
   populateStatus(cfg, sw, intf, true);
   for (Pelko::U32 k : ownSubIntfNums(in_, intf)) in_.status->intfStatusDel(subIntfOf(intf, k));
   std::vector<Pelko::U32> const nums = lagSubIntfNums(in_, lag);
   for (Pelko::U32 k : nums) updateIntfStatus(subIntfOf(lag, k));
   // The LAG's set as the re-resolution left it.
   auto const lagNums = in_.lagPortToLagSubIntfNumMap
                            ? in_.lagPortToLagSubIntfNumMap->lagToLagSubIntfMap(lag)
                            : nullptr;
   dropMemberSubIntfStatus(in_, numbering_, intf,
                           [&](Pelko::U32 k) { return !lagNums || !lagNums->lagSubIntfNum(k); });
}

void IntfStatusRouting::updatePortStatus(Plexa::IntfId const& intf) {
   auto const [cfg, sw] = configPairOf(in_, intf);
   if (Plexa::SubIntfId::isSubIntfId(intf)) {
      Pelko::U32 const n = Plexa::EthIntfId::subIntf(intf);
      Plexa::IntfId const parent = Plexa::SubIntfId::parentIntfId(intf);
      bool const present = cfg || (in_.config->subIntfTxQueueAllocationAlways() &&
                                   numbering_.isSubInterfacePresent(intf));
      numbering_.updateIntfToSubIntfNumMap(parent, n, present);
      if (cfg && !cfg->schedulerGroupName().empty()) {
         numbering_.updateIntfSchGroupToSubIntfNumMap(parent, cfg->schedulerGroupName(), n, true);
      } else if (cfg) {
         auto const old = in_.status->intfStatus(intf);
         if (old && !old->schedulerGroupName().empty())
            numbering_.updateIntfSchGroupToSubIntfNumMap(parent, old->schedulerGroupName(), n,
                                                         false);
      }
      Plexa::IntfId const parentLag = numbering_.getLagIntfId(parent);
      if (!parentLag.empty()) {
         TRACE_AT(configTracer(), 8,
                  "updateIntfStatusParentIntfId: {} is a lagMember of {}. Do not "
                  "publish "
                  "intfStatus for {}",
                  parent, parentLag, intf);
         return;
      }
   }
   populateStatus(cfg, sw, intf, false);
   dropMemberSubIntfStatus(in_, numbering_, intf, [](Pelko::U32) { return true; });
   for (Pelko::U32 k : ownSubIntfNums(in_, intf)) {
      auto const [subCfg, subSw] = configPairOf(in_, subIntfOf(intf, k));
      populateStatus(subCfg, subSw, subIntfOf(intf, k), false);
   }
}

void IntfStatusRouting::updateIntfStatusAsked(Plexa::IntfId const& intf) {
   if (!askedRun_.deliveryEndAsked()) {
      updateIntfStatus(intf);
      return;
   }
   if (askedSet_.insert(intf).second) asked_.push_back(intf);
}

// Each runs from the inputs as they are now; what the re-resolutions ask
// in turn goes into the next batch, and an exception drops what is left.
void IntfStatusRouting::askedRun() {
   try {
      while (!asked_.empty()) {
         std::vector<Plexa::IntfId> const batch = std::move(asked_);
         asked_.clear();
         askedSet_.clear();
         for (auto const& intf : batch) updateIntfStatus(intf);
      }
   } catch (...) {
      askedClear();
      throw;
   }
}

void IntfStatusRouting::askedClear() {
   asked_.clear();
   askedSet_.clear();
}

// A LAG member may have a status for its own PFC settings alone (its LAG
// unconfigured): it is resolved again, which removes such a status.
void IntfStatusRouting::handlePfcPortConfigDeletion(Plexa::IntfId intf) {
   TRACE_AT(configTracer(), 8, "ConfigSm::handlePfcPortConfigDeletion ( {} ) ", intf);
   if (!in_.status) return;
   auto const intfStatus = in_.status->intfStatus(intf);
   if (!intfStatus) return;
   intfStatus->fabricPfcDlbIs(0);
   if (intfStatus->pfcPortStatus()) intfStatus->pfcPortStatusDel();
   if (!numbering_.getLagIntfId(intf).empty()) updateIntfStatus(intf);
}

}  // namespace Qos::Agent
