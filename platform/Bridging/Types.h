#pragma once
// Value types of the bridging library.
#include "platform/Pelko/Types.h"
#include "platform/TypeLib/Enum.h"

namespace Bridging {

// How a switched interface carries VLANs and what it is used for.
enum class SwitchportMode : Pelko::U8 {
   access = 0,
   trunk = 1,
   dot1qTunnel = 2,
   mirrorSource = 3,
   mirrorDestination = 4,
   mirrorSourceDestination = 5,
   routed = 6,
};
inline constexpr TypeLib::EnumInfo<7> switchportModeInfo{
    "Bridging::SwitchportMode",
    {"access", "trunk", "dot1qTunnel", "mirrorSource", "mirrorDestination",
     "mirrorSourceDestination", "routed"}};
constexpr auto const& kivEnumInfo(SwitchportMode) {
   return switchportModeInfo;
}
TYPELIB_ENUM_HOOKS(SwitchportMode)

}  // namespace Bridging
