#pragma once
// The entry lines of the policing routines and forwarders, on the facility
// "QosSm" at level 6, each with the same text as its record in the
// ring-buffer trace file. Keys and names are arguments of the lines.
#include <string_view>

#include "Qos/Input/InputTrace.h"

namespace Qos::Agent::PolicingTrace {

inline constexpr int level = 6;

// "<form><routine> ( <key> )"; an interface policer's line carries its key
// alone, whatever its direction.
template <class K>
void keyed(std::string_view form, std::string_view routine, K const& key) {
   auto& t = InputTrace::tracer();
   if (t.enabled(level)) t.trace(level, "{}{} ( {} )", form, routine, key);
}

// "<form><routine>( )", a routine of the selector without arguments.
inline void all(std::string_view form, std::string_view routine, int lineLevel = level) {
   auto& t = InputTrace::tracer();
   if (t.enabled(lineLevel)) t.trace(lineLevel, "{}{}( )", form, routine);
}

}  // namespace Qos::Agent::PolicingTrace
