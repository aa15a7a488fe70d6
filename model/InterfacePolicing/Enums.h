#pragma once
// The 8-bit enumerations of interface policing.
#include <cstdint>

#include "model/Qos/EnumSupport.h"

namespace InterfacePolicing {

enum class PolicerDir : std::uint8_t {
   policerDirInput_ = 0,
   policerDirOutput_ = 1,
   policerDirCpu_ = 2
};

// The policers of a class: 0 is the plain policer with its own rates; the
// others name a policer profile, a policer instance or a priority-group
// instance (with a profile priority).
enum class PolicerType : std::uint8_t {
   defaultPolicer_ = 0,
   profilePolicer_ = 1,
   policerInstancePolicer_ = 2,
   priorityGroupInstancePolicer_ = 3,
};

// The kind of a policing configuration entry, and of its request.
enum class ConfigType : std::uint8_t {
   configProfile_ = 0,
   configPolicerInstance_ = 1,
   configIntfPolicer_ = 2,
   configPriorityGroupInstance_ = 3,
};

enum class ConfigEventType : std::uint8_t { eventDelete_ = 0, eventUpdate_ = 1 };

QOS_ENUM_SUPPORT(PolicerDir)
QOS_ENUM_SUPPORT(PolicerType)
QOS_ENUM_SUPPORT(ConfigType)
QOS_ENUM_SUPPORT(ConfigEventType)

// The display name of a direction in traces: "input", "output", "cpu".
std::string stringValue(PolicerDir dir);

}  // namespace InterfacePolicing

namespace Qos {
using PolicerType = InterfacePolicing::PolicerType;
}  // namespace Qos

QOS_VALUE_FORMATTER(InterfacePolicing::PolicerDir)
QOS_VALUE_FORMATTER(InterfacePolicing::PolicerType)
QOS_VALUE_FORMATTER(InterfacePolicing::ConfigType)
QOS_VALUE_FORMATTER(InterfacePolicing::ConfigEventType)
