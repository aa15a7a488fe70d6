// Link speed of an interface's physical port and the shaping a
// sub-interface takes from its parent.
#include "Qos/Config/ConfigSm.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

// The physical port is the parent of a sub-interface, else the interface
// itself.
Pelko::U32 ConfigSm::intfLinkSpeed(Plexa::IntfId const& intfId) const {
   Plexa::IntfId const port = Plexa::SubIntfId::parentIntfId(intfId);
   TRACE_AT(tracer(), 8, "ConfigSm::intfLinkSpeed LAG member subinterface ( ethPhyIntfId {} )",
            port);
   auto const status =
       in_.ethPhyIntfStatusDir ? in_.ethPhyIntfStatusDir->intfStatus(port) : nullptr;
   if (!status || status->speed() == Interface::EthSpeed::speedUnknown)
      return Qos::ShapeRateVal::invalid;
   return Interface::EthSpeedApi::speedKbps(status->speed());
}

Qos::ShapeRate ConfigSm::getParentShapingInfo(Plexa::IntfId const& subIntf) const {
   Plexa::IntfId const parent = Plexa::SubIntfId::parentIntfId(subIntf);
   if (auto const st = in_.status ? in_.status->intfStatus(parent) : nullptr;
       st && st->shapeRate().rate.isValid())
      return st->shapeRate();
   Qos::ShapeRate rate;
   rate.rate = Qos::ShapeRateVal(intfLinkSpeed(parent));
   rate.unit = Qos::ShapeRateUnit::shapeRateKbps_;
   rate.percent = Qos::Percent(Qos::Percent::invalid);
   rate.shared = false;
   return rate;
}

}  // namespace Qos::Agent
