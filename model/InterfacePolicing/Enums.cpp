/*
 * Pairs each interface-policing enumerator with its name for the shared enumeration support, and
 * gives directions a second, shorter name for traces. The two sets of names are separate:
 * policerDirInput_ is listed under that spelling, while stringValue gives "input".
 */
#include "model/InterfacePolicing/Enums.h"
#include "model/InterfacePolicing/EnumsJson.h"
#include "model/Qos/EnumSupportJson.h"

#include <ostream>

namespace InterfacePolicing {

// The names repeat the enumerators' spelling, trailing underscore included. A new enumerator needs
// its own pair here.
QOS_ENUM_DEFINE(PolicerDir, "InterfacePolicing::PolicerDir",
                {PolicerDir::policerDirInput_, "policerDirInput_"},
                {PolicerDir::policerDirOutput_, "policerDirOutput_"},
                {PolicerDir::policerDirCpu_, "policerDirCpu_"})

QOS_ENUM_DEFINE(PolicerType, "InterfacePolicing::PolicerType",
                {PolicerType::defaultPolicer_, "defaultPolicer_"},
                {PolicerType::profilePolicer_, "profilePolicer_"},
                {PolicerType::policerInstancePolicer_, "policerInstancePolicer_"},
                {PolicerType::priorityGroupInstancePolicer_, "priorityGroupInstancePolicer_"})

QOS_ENUM_DEFINE(ConfigType, "InterfacePolicing::ConfigType",
                {ConfigType::configProfile_, "configProfile_"},
                {ConfigType::configPolicerInstance_, "configPolicerInstance_"},
                {ConfigType::configIntfPolicer_, "configIntfPolicer_"},
                {ConfigType::configPriorityGroupInstance_, "configPriorityGroupInstance_"})

QOS_ENUM_DEFINE(ConfigEventType, "InterfacePolicing::ConfigEventType",
                {ConfigEventType::eventDelete_, "eventDelete_"},
                {ConfigEventType::eventUpdate_, "eventUpdate_"})

std::string stringValue(PolicerDir dir) {
   // Without a default label, compilers can warn when an enumerator has no case.
   switch (dir) {
      case PolicerDir::policerDirInput_:
         return "input";
      case PolicerDir::policerDirOutput_:
         return "output";
      case PolicerDir::policerDirCpu_:
         return "cpu";
   }
   // Reached only by a value outside the enumeration: 7 gives "7". The cast is needed because
   // std::to_string takes no scoped enumeration.
   return std::to_string(static_cast<unsigned>(dir));
}

}  // namespace InterfacePolicing
