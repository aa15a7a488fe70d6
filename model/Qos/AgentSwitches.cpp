/*
 * Holds two fixed lists of names and hands them out as views. Arrays and literals have static
 * storage, so the spans stay valid for the whole run.
 */
#include "model/Qos/AgentSwitches.h"

namespace Qos {

namespace {

// Its units' facilities and its debug handler's.
constexpr std::string_view facilities[] = {"InterfacePolicingCodef", "QosAgent",
                                           "QosMapStatusSm",         "QosSm",
                                           "QosTimestampConfigSm",   "RunningCmapCounter"};

// Names are case-sensitive and kept in byte order, which puts the lower-case one last.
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
