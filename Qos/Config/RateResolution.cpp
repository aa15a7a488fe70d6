// Resolution of configured shape rates and guaranteed bandwidths against
// the ceiling of an interface: its port's link speed, its parent's shaping
// and its scheduler group; the link speed itself and the shaping a
// sub-interface takes from its parent.
#include "Qos/Config/RateResolution.h"

#include "Qos/Config/ConfigTrace.h"
#include "Qos/Config/RateMath.h"
#include "model/Qos/IntfClassification.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Toggle/Toggle.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

// The status of the Ethernet port an interface's rates are gated by: the
// parent of a sub-interface, else the interface itself. A LAG has none.
Interface::EthPhyIntfStatus const* portStatusOf(ConfigInputs const& in,
                                                Plexa::IntfId const& intfId) {
   if (Qos::isLagPort(intfId)) return nullptr;
   bool const sub = Plexa::SubIntfId::isSubIntfId(intfId);
   Plexa::IntfId const port = Plexa::SubIntfId::parentIntfId(intfId);
   if (sub)
      TRACE_AT(configTracer(), 8, "ConfigSm:: LAG member subinterface ( ethPhyIntfId {} )", port);
   else
      TRACE_AT(configTracer(), 8, "ConfigSm:: LAG member interface ( ethPhyIntfId {} )", port);
   auto const& dir = in.ethPhyIntfStatusDir;
   auto const status = dir ? dir->intfStatus(port) : nullptr;
   if (!status || status->speed() == Interface::EthSpeed::speedUnknown) return nullptr;
   return status.ptr();
}

}  // namespace

Qos::ShapeRate RateResolution::configToStatusShapeRate(Plexa::IntfId const& intfId,
                                                       Qos::ShapeRate const& cfgShapeRate,
                                                       Pelko::U32 kbpsMax) const {
   TRACE_AT(configTracer(), 5,
            "ConfigSm::configToStatusShapeRate intfId:{} shapeRate:{} kbpsMax:{}", intfId,
            cfgShapeRate.percent, kbpsMax);
   Qos::ShapeRate result = cfgShapeRate;
   if (cfgShapeRate.unit != Qos::ShapeRateUnit::shapeRateKbps_) return result;
   if (!cfgShapeRate.percent.isValid()) return result;
   // Each member resolves a LAG's percent against its own link.
   if (Qos::isLagPort(intfId)) return result;
   result.percent = Qos::Percent();
   if (!portStatusOf(in_, intfId)) {
      TRACE_AT(configTracer(), 8,
               "ConfigSm::configToStatusShapeRate EthPhyStatus or interface "
               "speed unavailable");
      result.rate = Qos::ShapeRateVal();
      return result;
   }
   result.rate = Qos::ShapeRateVal(
       Rates::percentOf(kbpsMax, cfgShapeRate.percent.value(), Qos::ShapeRateVal::max, intfId));
   return result;
}

Qos::GuaranteedBw RateResolution::configToStatusGuaranteedBw(Plexa::IntfId const& intfId,
                                                             Qos::GuaranteedBw cfgGuaranteedBw,
                                                             Pelko::U32 kbpsMax) const {
   TRACE_AT(configTracer(), 5,
            "ConfigSm::configToStatusGuaranteedBw intfId:{} guaranteedBw:{} "
            "kbpsMax:{}",
            intfId, cfgGuaranteedBw.bw, kbpsMax);
   if (cfgGuaranteedBw.unit == Qos::GuaranteedBwUnit::guaranteedBwKbps_) return cfgGuaranteedBw;
   Qos::GuaranteedBw result = cfgGuaranteedBw;
   if (!portStatusOf(in_, intfId)) {
      result.bw = Qos::GuaranteedBwVal();
      return result;
   }
   result.bw = Qos::GuaranteedBwVal(
       Rates::percentOf(kbpsMax, cfgGuaranteedBw.bw.value(), Qos::GuaranteedBwVal::max, intfId));
   result.unit = Qos::GuaranteedBwUnit::guaranteedBwKbps_;
   return result;
}

Pelko::U32 RateResolution::parentKbpsMax(
    Plexa::IntfId const& intfId, Pelko::Ptr<Qos::IntfConfig const> const& intfConfig) const {
   TRACE_AT(configTracer(), 5, "ConfigSm::parentKbpsMax intfId:{} intfConfig->intfId:{}", intfId,
            intfConfig ? intfConfig->intfId() : Plexa::IntfId());
   if (!Plexa::SubIntfId::isSubIntfId(intfId) || !intfConfig || !in_.config)
      return intfLinkSpeed(intfId);
   Plexa::IntfId const parent = Plexa::SubIntfId::parentIntfId(intfConfig->intfId());
   auto const parentConfig = in_.config->intfConfig(parent);
   if (!parentConfig) return intfLinkSpeed(intfId);
   // A LAG has no link of its own: for a member's sub-interface written from
   // a LAG sub-interface, the LAG's shaping resolves against the member port,
   // as it does for the member itself.
   Plexa::IntfId const resolvedAt = Qos::isLagPort(parent) && !Qos::isLagPort(intfId)
                                        ? Plexa::SubIntfId::parentIntfId(intfId)
                                        : parent;
   Pelko::U32 k = intfKbpsMax(resolvedAt, parentConfig);
   auto const& groupName = intfConfig->schedulerGroupName();
   auto const group = groupName.empty() ? nullptr : parentConfig->schedulerGroupConfig(groupName);
   if (group && group->shapeRate().rate.isValid()) {
      k = configToStatusShapeRate(resolvedAt, group->shapeRate(), k).rate.value();
      TRACE_AT(configTracer(), 9,
               "ConfigSm::parentKbpsMax intfId:{} return kbpsMax:{} due to "
               "scheduler group "
               "shape rate",
               intfId, k);
   } else {
      TRACE_AT(configTracer(), 9,
               "ConfigSm::parentKbpsMax intfId:{} return kbpsMax of parent intfId:{}", intfId,
               parent);
   }
   return k;
}

// The resolved rate replaces the ceiling, even above it: an absolute rate
// is what the interface was told to carry.
Pelko::U32 RateResolution::intfKbpsMax(Plexa::IntfId const& intfId,
                                       Pelko::Ptr<Qos::IntfConfig const> const& intfConfig) const {
   TRACE_AT(configTracer(), 5, "ConfigSm::intfKbpsMax intfId:{} intfConfig->intfId:{}", intfId,
            intfConfig ? intfConfig->intfId() : Plexa::IntfId());
   Pelko::U32 k = parentKbpsMax(intfId, intfConfig);
   if (intfConfig && intfConfig->shapeRate().rate.isValid()) {
      k = configToStatusShapeRate(intfId, intfConfig->shapeRate(), k).rate.value();
      TRACE_AT(configTracer(), 9,
               "ConfigSm::intfKbpsMax intfId:{} return kbpsMax:{} due to shape rate", intfId, k);
   }
   return k;
}

// With adaptive tx-queue shaping the queues share the interface's own
// published rate. A status not published yet is no reason to stop: the
// interface's own ceiling is what it will publish.
Pelko::U32 RateResolution::qosIntfStatusKbpsMax(
    Plexa::IntfId const& intfId, Pelko::Ptr<Qos::IntfConfig const> const& intfConfig) const {
   // The toggle file is read once and cached by the toggle layer.
   if (!Toggle::getToggleState("TxQueueShapeRateAdaptive") || !in_.status ||
       !in_.status->txQueueShapeRateAdaptive())
      return parentKbpsMax(intfId, intfConfig);
   auto const published = in_.status->intfStatus(intfId);
   if (!published)
      TRACE_AT(configTracer(), 1, "ConfigSm::qosIntfStatusKbpsMax intfId:{} has no status yet",
               intfId);
   if (published && published->shapeRate().rate.isValid())
      return published->shapeRate().rate.value();
   return intfKbpsMax(intfId, intfConfig);
}

// The physical port is the parent of a sub-interface, else the interface
// itself.
Pelko::U32 RateResolution::intfLinkSpeed(Plexa::IntfId const& intfId) const {
   Plexa::IntfId const port = Plexa::SubIntfId::parentIntfId(intfId);
   TRACE_AT(configTracer(), 8,
            "ConfigSm::intfLinkSpeed LAG member subinterface ( ethPhyIntfId {} )", port);
   auto const status =
       in_.ethPhyIntfStatusDir ? in_.ethPhyIntfStatusDir->intfStatus(port) : nullptr;
   if (!status || status->speed() == Interface::EthSpeed::speedUnknown)
      return Qos::ShapeRateVal::invalid;
   return Interface::EthSpeedApi::speedKbps(status->speed());
}

// The parent's published shaping counts when it differs from the unset
// shape rate in any field, not only in its rate.
Qos::ShapeRate RateResolution::getParentShapingInfo(Plexa::IntfId const& subIntf) const {
   TRACE_AT(configTracer(), 8, "ConfigSm::getParentShapingInfo IntfId : {}", subIntf);
   Plexa::IntfId const parent = Plexa::SubIntfId::parentIntfId(subIntf);
   if (auto const st = in_.status ? in_.status->intfStatus(parent) : nullptr;
       st && st->shapeRate() != Qos::ShapeRate::unset())
      return st->shapeRate();
   Qos::ShapeRate rate;
   rate.rate = Qos::ShapeRateVal(intfLinkSpeed(parent));
   rate.unit = Qos::ShapeRateUnit::shapeRateKbps_;
   rate.percent = Qos::Percent(Qos::Percent::invalid);
   rate.shared = false;
   return rate;
}

}  // namespace Qos::Agent
