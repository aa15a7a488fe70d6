#pragma once
// The trace facility of the policy-map machines ("QosSm"), and the entry of
// a handler: its text line at level 8 after the machine's printed form,
// beside a ring-buffer record of the handler's signature.
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "platform/Trace/Facility.h"

namespace Qos::Agent {

Trace::Facility& policyMapTracer();

template <class... Args>
void traceHandlerEntry(std::string_view prefix, std::string_view signature,
                       fmt::format_string<Args...> format, Args&&... args) {
   Trace::Facility& f = policyMapTracer();
   if (!f.enabled(8)) return;
   f.trace(8, "{}{}", prefix, fmt::format(format, std::forward<Args>(args)...));
   f.record(8, "{}", signature);
}

}  // namespace Qos::Agent
