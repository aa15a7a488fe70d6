/*
 * Looks up each of the two trace facilities once, on first use, and prints entities for trace
 * lines, with a generic type name when no type information is there.
 */
#include "Qos/Counters/CounterTrace.h"

#include "platform/Kiv/Entity.h"
#include "platform/Kiv/Reflection.h"

namespace Qos::Agent {

Trace::Facility& counterTracer() {
   static Trace::Facility& f = Trace::facility("QosSm");
   return f;
}

Trace::Facility& runningCounterTracer() {
   static Trace::Facility& f = Trace::facility("RunningCmapCounter");
   return f;
}

std::string entityText(Kiv::Entity const* entity) {
   if (!entity) return "(none)";
   auto const* type = entity->typeInfo();
   return (type ? type->name : std::string("Kiv::Entity")) + " " + entity->name();
}

}  // namespace Qos::Agent
