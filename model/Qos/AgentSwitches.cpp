#include "model/Qos/AgentSwitches.h"

namespace Qos {

namespace {

// The platform's "Toggle" facility reports on the toggle file.
constexpr std::string_view facilities[] = {"InterfacePolicingCodef", "QosAgent", "QosSm",
                                           "QosTimestampConfigSm", "RunningCmapCounter", "Toggle"};

constexpr std::string_view toggles[] = {
    "ColorAwareAndCouplingPolicer", "PmapVersionQueue",         "QosPMapJvdPriorityGroupPolicer",
    "SharedShapingOnLagSubIntf",    "TxQueueShapeRateAdaptive", "jvdPriorityGroupPolicer"};

}  // namespace

std::span<std::string_view const> traceFacilityNames() {
   return facilities;
}

std::span<std::string_view const> toggleNames() {
   return toggles;
}

}  // namespace Qos
