/*
 * Writes the lines that the inline helpers have already checked for level: one text form per shape
 * and, except for colonText, a record carrying the interface's short name.
 */
#include "Qos/Input/InputTrace.h"

namespace Qos::Agent::InputTrace {

Trace::Facility& tracer() {
   static Trace::Facility& f = Trace::facility("QosSm");
   return f;
}

void Line::emit(Shape shape, int level, std::string_view form, std::string_view routine,
                Plexa::IntfId const* intf) {
   auto& t = tracer();
   switch (shape) {
      case named:
         // intf is null for this shape, so it leaves before the code below dereferences it.
         t.trace(level, "{}{}", form, routine);
         return;
      case colon:
      case colonText:
         t.text(level, "{}{} : {}", form, routine, *intf);
         break;
      case tight:
         t.text(level, "{}{}: {}", form, routine, *intf);
         break;
      case paren:
         t.text(level, "{}{} ( {} )", form, routine, *intf);
         break;
   }
   if (shape != colonText) t.record(level, "{}{} {}", form, routine, intf->shortName());
}

}  // namespace Qos::Agent::InputTrace
