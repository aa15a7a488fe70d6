/*
 * Turns configured shape rates and bandwidths into the values a status carries. The ceiling
 * methods call each other: a sub-interface's ceiling comes from its configured parent, whose own
 * shaping may replace the link speed. The configToStatus methods then take a percent of whatever
 * ceiling the caller passes. No result is kept between calls, so each answer follows the inputs as
 * they stand.
 */
#pragma once
// Rate resolution against an interface's ceiling: finds the ceilings in the
// inputs; the arithmetic itself is in RateMath.h.
#include "Qos/Config/ConfigInputs.h"
#include "Qos/Config/IntfRates.h"

namespace Qos::Agent {

class RateResolution final : public IntfRates {
public:
   explicit RateResolution(ConfigInputs const& in) : in_(in) {}

   // In kbps; ShapeRateVal::invalid when the port has no status or its speed is unknown.
   Pelko::U32 intfLinkSpeed(Plexa::IntfId const& intfId) const override;
   Qos::ShapeRate getParentShapingInfo(Plexa::IntfId const& subIntf) const override;
   Pelko::U32 parentKbpsMax(Plexa::IntfId const& intfId,
                            Pelko::Ptr<Qos::IntfConfig const> const& intfConfig) const override;
   Pelko::U32 intfKbpsMax(Plexa::IntfId const& intfId,
                          Pelko::Ptr<Qos::IntfConfig const> const& intfConfig) const override;
   Pelko::U32 qosIntfStatusKbpsMax(
       Plexa::IntfId const& intfId,
       Pelko::Ptr<Qos::IntfConfig const> const& intfConfig) const override;
   Qos::ShapeRate configToStatusShapeRate(Plexa::IntfId const& intfId,
                                          Qos::ShapeRate const& cfgShapeRate,
                                          Pelko::U32 kbpsMax) const override;
   Qos::GuaranteedBw configToStatusGuaranteedBw(Plexa::IntfId const& intfId,
                                                Qos::GuaranteedBw cfgGuaranteedBw,
                                                Pelko::U32 kbpsMax) const override;

private:
   // Held by reference, so the inputs must outlive this object.
   ConfigInputs const& in_;
};

}  // namespace Qos::Agent
