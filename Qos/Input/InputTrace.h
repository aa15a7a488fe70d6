#pragma once
// The trace lines of input selection, on the facility "QosSm". Each starts
// with the printed form of the machine that writes it ("InputSelectorSm::"
// or "InputConfigSm( <input> )::"); the interface, when there is one, is
// also the argument of the line's record in the ring-buffer trace file.
// A line of a level that is off costs one test.
#include <string_view>

#include "platform/Plexa/IntfId.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent::InputTrace {

inline constexpr std::string_view selectorForm = "InputSelectorSm::";

Trace::Facility& tracer();

namespace Line {
enum Shape { named, colon, tight, paren, colonText };
void emit(Shape shape, int level, std::string_view form, std::string_view routine,
          Plexa::IntfId const* intf);
}  // namespace Line

// "<form><routine>", with a record.
inline void named(int level, std::string_view form, std::string_view routine) {
   if (tracer().enabled(level)) Line::emit(Line::named, level, form, routine, nullptr);
}
// The same, for a routine of an interface that the line leaves out.
inline void nameOnly(int level, std::string_view form, std::string_view routine,
                     Plexa::IntfId const&) {
   named(level, form, routine);
}
// "<form><routine> : <intf>", with a record carrying the interface.
inline void colon(int level, std::string_view form, std::string_view routine,
                  Plexa::IntfId const& intf) {
   if (tracer().enabled(level)) Line::emit(Line::colon, level, form, routine, &intf);
}
// "<form><routine>: <intf>", with a record carrying the interface.
inline void tight(int level, std::string_view form, std::string_view routine,
                  Plexa::IntfId const& intf) {
   if (tracer().enabled(level)) Line::emit(Line::tight, level, form, routine, &intf);
}
// "<form><routine> ( <intf> )", with a record carrying the interface.
inline void paren(int level, std::string_view form, std::string_view routine,
                  Plexa::IntfId const& intf) {
   if (tracer().enabled(level)) Line::emit(Line::paren, level, form, routine, &intf);
}
// "<form><routine> : <intf>", the text line alone.
inline void colonText(int level, std::string_view form, std::string_view routine,
                      Plexa::IntfId const& intf) {
   if (tracer().enabled(level)) Line::emit(Line::colonText, level, form, routine, &intf);
}

}  // namespace Qos::Agent::InputTrace
