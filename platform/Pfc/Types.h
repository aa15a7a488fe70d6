#pragma once
// Value types of the DCB priority-flow-control library.
#include <tuple>

#include "platform/Pelko/Duration.h"
#include "platform/Pelko/Types.h"
#include "platform/TypeLib/Enum.h"
#include "platform/TypeLib/Record.h"

namespace Pfc {

// PFC priorities are 0 to 7, whatever a byte-keyed collection can hold.
inline constexpr Pelko::U8 maxPriority = 7;

// What the DCB agents do with a port whose priority is stuck in pause.
enum class WatchdogAction : Pelko::U8 {
   none = 0,
   drop = 1,
   forward = 2,
   notifyOnly = 3,
   errDisable = 4,
};
inline constexpr TypeLib::EnumInfo<5> watchdogActionInfo{
    "Pfc::WatchdogAction", {"none", "drop", "forward", "notifyOnly", "errDisable"}};
constexpr auto const& kivEnumInfo(WatchdogAction) {
   return watchdogActionInfo;
}
TYPELIB_ENUM_HOOKS(WatchdogAction)

// Recovery after a watchdog action. The recovery time counts only while it
// is above 0 and `forced` is clear.
struct WatchdogRecoveryConfig {
   Pelko::Duration recoveryTime = 0;
   bool forced = false;

   static constexpr auto fields() {
      return std::tuple{TypeLib::field("recoveryTime", &WatchdogRecoveryConfig::recoveryTime),
                        TypeLib::field("forced", &WatchdogRecoveryConfig::forced)};
   }
   bool isEq(WatchdogRecoveryConfig const& o) const { return *this == o; }
   friend bool operator==(WatchdogRecoveryConfig const&, WatchdogRecoveryConfig const&) = default;
};

// A port's own watchdog timers. The all-zero value means the port has no
// timers of its own and follows the global ones.
struct PortTimerConfig {
   bool usePortTimerValues = false;
   Pelko::Duration timeout = 0;
   Pelko::Duration recoveryTime = 0;
   bool forcedRecovery = false;
   Pelko::Duration pollingInterval = 0;
   Pelko::Duration operPollingInterval = 0;

   static constexpr auto fields() {
      return std::tuple{
          TypeLib::field("usePortTimerValues", &PortTimerConfig::usePortTimerValues),
          TypeLib::field("timeout", &PortTimerConfig::timeout),
          TypeLib::field("recoveryTime", &PortTimerConfig::recoveryTime),
          TypeLib::field("forcedRecovery", &PortTimerConfig::forcedRecovery),
          TypeLib::field("pollingInterval", &PortTimerConfig::pollingInterval),
          TypeLib::field("operPollingInterval", &PortTimerConfig::operPollingInterval)};
   }
   bool isEq(PortTimerConfig const& o) const { return *this == o; }
   friend bool operator==(PortTimerConfig const&, PortTimerConfig const&) = default;
};

}  // namespace Pfc
