#pragma once
// The trace facilities of the counters: "QosSm", which the counter poller
// shares with the configuration state machine, and "RunningCmapCounter" of
// the running class-map counter machines; and the printed form of an entity
// in their lines.
#include <string>

#include "platform/Trace/Facility.h"

namespace Kiv {
class Entity;
}

namespace Qos::Agent {

Trace::Facility& counterTracer();
Trace::Facility& runningCounterTracer();

// "<type> <name>"; "(none)" for an absent entity.
std::string entityText(Kiv::Entity const* entity);

}  // namespace Qos::Agent
