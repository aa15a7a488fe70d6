#pragma once
// Rate resolution against an interface's ceiling: its port's link speed,
// its parent's shaping and its scheduler group. The arithmetic itself is in
// RateMath.h; this part finds the ceilings in the inputs.
#include "Qos/Config/ConfigInputs.h"
#include "model/Qos/ConfigEntities.h"

namespace Qos::Agent {

class RateResolution {
public:
   explicit RateResolution(ConfigInputs const& in) : in_(in) {}

   // The link speed of an interface's physical port in kbps (838,000,001
   // when none is reported) and the shaping a sub-interface takes from its
   // parent.
   Pelko::U32 intfLinkSpeed(Plexa::IntfId const& intfId) const;
   Qos::ShapeRate getParentShapingInfo(Plexa::IntfId const& subIntf) const;

   // The ceilings above and of an interface in kbps, the ceiling its
   // tx-queue rates share, and the status value of a configured shape rate
   // or guaranteed bandwidth resolved against a ceiling. A percent that
   // falls outside the value types is held to the nearest rate they take.
   Pelko::U32 parentKbpsMax(Plexa::IntfId const& intfId,
                            Pelko::Ptr<Qos::IntfConfig const> const& intfConfig) const;
   Pelko::U32 intfKbpsMax(Plexa::IntfId const& intfId,
                          Pelko::Ptr<Qos::IntfConfig const> const& intfConfig) const;
   Pelko::U32 qosIntfStatusKbpsMax(Plexa::IntfId const& intfId,
                                   Pelko::Ptr<Qos::IntfConfig const> const& intfConfig) const;
   Qos::ShapeRate configToStatusShapeRate(Plexa::IntfId const& intfId,
                                          Qos::ShapeRate const& cfgShapeRate,
                                          Pelko::U32 kbpsMax) const;
   Qos::GuaranteedBw configToStatusGuaranteedBw(Plexa::IntfId const& intfId,
                                                Qos::GuaranteedBw cfgGuaranteedBw,
                                                Pelko::U32 kbpsMax) const;

private:
   ConfigInputs const& in_;
};

}  // namespace Qos::Agent
