#pragma once
// Rates resolved against an interface's ceiling (its port's link speed,
// its parent's shaping and its scheduler group), as the collaborators that
// write interface and queue statuses use them; RateResolution answers.
#include "model/Qos/ConfigEntities.h"

namespace Qos::Agent {

class IntfRates {
public:
   // The link speed of an interface's physical port in kbps (838,000,001
   // when none is reported) and the shaping a sub-interface takes from its
   // parent.
   virtual Pelko::U32 intfLinkSpeed(Plexa::IntfId const& intfId) const = 0;
   virtual Qos::ShapeRate getParentShapingInfo(Plexa::IntfId const& subIntf) const = 0;

   // The ceilings above and of an interface in kbps, the ceiling its
   // tx-queue rates share, and the status value of a configured shape rate
   // or guaranteed bandwidth resolved against a ceiling. A percent that
   // falls outside the value types is held to the nearest rate they take.
   virtual Pelko::U32 parentKbpsMax(Plexa::IntfId const& intfId,
                                    Pelko::Ptr<Qos::IntfConfig const> const& intfConfig) const = 0;
   virtual Pelko::U32 intfKbpsMax(Plexa::IntfId const& intfId,
                                  Pelko::Ptr<Qos::IntfConfig const> const& intfConfig) const = 0;
   virtual Pelko::U32 qosIntfStatusKbpsMax(
       Plexa::IntfId const& intfId, Pelko::Ptr<Qos::IntfConfig const> const& intfConfig) const = 0;
   virtual Qos::ShapeRate configToStatusShapeRate(Plexa::IntfId const& intfId,
                                                  Qos::ShapeRate const& cfgShapeRate,
                                                  Pelko::U32 kbpsMax) const = 0;
   virtual Qos::GuaranteedBw configToStatusGuaranteedBw(Plexa::IntfId const& intfId,
                                                        Qos::GuaranteedBw cfgGuaranteedBw,
                                                        Pelko::U32 kbpsMax) const = 0;

protected:
   ~IntfRates() = default;
};

}  // namespace Qos::Agent
