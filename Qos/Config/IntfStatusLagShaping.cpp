// A LAG's shape rate applied to one of its members, divided among the
// members when the rate is one budget for the LAG.
#include "Qos/Config/IntfStatusRouting.h"

#include "Qos/Config/ConfigTrace.h"
#include "Qos/Config/IntfRates.h"
#include "Qos/Config/RateMath.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

// Resolves the LAG's configured rate against the ceiling for intfId, then swaps in the per-member
// share when the rate is shared and the LAG lists the member. The call also changes state: it
// creates, replaces or deletes the LAG's shaping child to match the LAG status found.
Qos::ShapeRate IntfStatusRouting::lagMemberShapeRate(
    Plexa::IntfId const& intfId, Pelko::Ptr<Qos::IntfConfig const> const& lagIntfConfig) {
   TRACE_AT(configTracer(), 8, "ConfigSm::lagMemberShapeRate intfId:{}", intfId);
   // The configuration may be a LAG sub-interface's, but the status and the shaping child are
   // looked up by the LAG itself.
   Plexa::IntfId const lag = Plexa::SubIntfId::parentIntfId(lagIntfConfig->intfId());
   Plexa::IntfId const port = Plexa::SubIntfId::parentIntfId(intfId);
   auto const lagStatus = in_.lagStatusDir ? in_.lagStatusDir->intfStatus(lag) : nullptr;

   Qos::ShapeRate const& cfg = lagIntfConfig->shapeRate();
   Qos::ShapeRate const sr =
       rates_.configToStatusShapeRate(intfId, cfg, rates_.parentKbpsMax(intfId, lagIntfConfig));
   // Only the two value and unit pairs are copied from sr; the shared flag stays as unset() gives
   // it.
   Qos::ShapeRate result = Qos::ShapeRate::unset();
   result.rate = sr.rate;
   result.unit = sr.unit;
   result.secondValue = sr.secondValue;
   result.secondUnit = sr.secondUnit;

   // Without a LAG status there is no member count to divide by, so the rate goes back whole and
   // the child is dropped.
   if (!lagStatus) {
      lagShapingSmDel(lag);
      return result;
   }
   TRACE_AT(configTracer(), 8, "ConfigSm::lagMemberShapeRate Shaping is applied on the lagId {}",
            lagIntfConfig->intfId());
   // For a member's sub-interface such as Ethernet3.5 the LAG lists Ethernet3, so either id
   // counts. An unlisted port keeps the undivided rate.
   if (lagStatus->member(intfId) || lagStatus->member(port)) {
      PELKO_ASSERT_MSG(sr.unit == Qos::ShapeRateUnit::shapeRateKbps_ ||
                           sr.unit == Qos::ShapeRateUnit::shapeRatePps_,
                       "If a new rateUnit (other than kbps and pps) has been added to "
                       "ShapeRateUnit, the calculation in this method needs to be "
                       "re-evaluated "
                       "to covert the higher rateUnit to lower rateUnit to avoid significant "
                       "precision errors");
      if (sr.shared && sr.rate.isValid()) {
         TRACE_AT(configTracer(), 8,
                  "ConfigSm::lagMemberShapeRate Shaping is expected to be "
                  "distributed on {}",
                  lagIntfConfig->intfId());
         std::size_t const n = lagStatus->memberSize();
         Pelko::U32 const rate = Rates::memberShare(sr.rate.value(), n, lag);
         result.rate = Qos::ShapeRateVal(rate);
         TRACE_AT(configTracer(), 8,
                  "ConfigSm::lagMemberShapeRate numLagMembers = {}; SharedRateVal = {}", n, rate);
      }
   }
   // The child follows this very status object; one bound to a replaced
   // status goes first.
   if (auto const sm = lagShapingSm(lag); sm && sm->lagIntfStatus() != lagStatus)
      lagShapingSmDel(lag);
   // Reached for unshared rates and unlisted members too, so the child does not depend on a
   // division having taken place.
   lagShapingSmIs(lagStatus);
   return result;
}

Pelko::Ptr<LagShapingSm> IntfStatusRouting::lagShapingSmIs(
    Pelko::Ptr<Interface::EthLagIntfStatus const> const& lagIntfStatus) {
   // Checked first because the key below is read through the pointer.
   nonNullArg(lagIntfStatus, {"lagShapingSm", "Qos::Agent::ConfigSm"});
   auto const sm = lagShapingSm_.is(
       lagIntfStatus->intfId(),
       [&](LagShapingSm const& existing) { return existing.lagIntfStatus() == lagIntfStatus; },
       [&] { return LagShapingSm::LagShapingSmIs(lagIntfStatus, &owner_); },
       {"lagShapingSm", "Qos::Agent::ConfigSm"});
   sm->configSmIs(&owner_);
   return sm;
}

void IntfStatusRouting::lagShapingSmDel(Plexa::IntfId const& lagIntfId) {
   // The back pointer is cleared on retirement, so a child still referenced elsewhere no longer
   // holds the owner.
   lagShapingSm_.retire(lagIntfId, noHook, [](LagShapingSm& sm) { sm.configSmIs(nullptr); });
}

void IntfStatusRouting::lagShapingSmDelAll() {
   lagShapingSm_.forEach([](Plexa::IntfId const&, LagShapingSm& c) { c.configSmIs(nullptr); });
   lagShapingSm_.delAll();
}

}  // namespace Qos::Agent
