#pragma once
// The fatal assertions of input selection report the source unit
// "QosInputSelectorSm", whichever of its files holds them.
#include "platform/Pelko/Assertion.h"

namespace Qos::Agent::InputAssert {

inline constexpr char unit[] = "QosInputSelectorSm";

}  // namespace Qos::Agent::InputAssert

#define QOS_INPUT_ASSERT(expr, text) \
   ((expr) ? (void)0 : ::Pelko::fatalAssert(::Qos::Agent::InputAssert::unit, __LINE__, text))
