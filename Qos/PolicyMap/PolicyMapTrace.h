#pragma once
// The trace facility of the policy-map machines ("QosSm"), and the entry of
// a handler: its text line at level 8 after the machine's printed form,
// beside a ring-buffer record of the handler's signature.
#include <string_view>
#include <utility>

#include <fmt/core.h>

#include "platform/Trace/Facility.h"

namespace Qos::Agent {

Trace::Facility& policyMapTracer();

// `sm` gives the printed form (prefix()); nothing is formatted while level
// 8 is off.
template <class Sm, class... Args>
void traceHandlerEntry(Sm const& sm, std::string_view signature, fmt::format_string<Args...> format,
                       Args&&... args) {
   Trace::Facility& f = policyMapTracer();
   if (!f.enabled(8)) return;
   f.trace(8, "{}{}", sm.prefix(), fmt::format(format, std::forward<Args>(args)...));
   f.record(8, "{}", signature);
}

// The same for a handler of the policy-map machine named with its
// argument list.
template <class Sm, class... Args>
void traceMachineEntry(Sm const& sm, std::string_view handler, std::string_view argList,
                       fmt::format_string<Args...> format, Args&&... args) {
   Trace::Facility& f = policyMapTracer();
   if (!f.enabled(8)) return;
   f.trace(8, "{}{}", sm.prefix(), fmt::format(format, std::forward<Args>(args)...));
   f.record(8, "void Qos::Agent::PolicyMapConfigSm::{}({})", handler, argList);
}

}  // namespace Qos::Agent
