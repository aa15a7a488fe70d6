#pragma once
// The trace facilities the agent traces to and the feature toggles it
// reads, by name: the host refuses a trace setting for another facility and
// warns of a toggle file naming another toggle. A test checks the agent's
// sources against these lists.
#include <span>
#include <string_view>

namespace Qos {

std::span<std::string_view const> traceFacilityNames();
std::span<std::string_view const> toggleNames();

}  // namespace Qos
