// The entry lines of the class-map machine's clause handlers.
#include "Qos/ClassMap/ClassMapMatchHooks.h"
#include "Qos/ClassMap/ClassMapTrace.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent::ClassMapMatchLines {

// Formats the lines logged on entry to a clause handler. Each function writes twice at level 8,
// through TRACE_AT and through the tracer's record, and the two texts are not always the same.
// Handler names come in from the table's rows, except in intColl.
void value(Sm const& sm, char const* handler, Option option) {
   TRACE_AT(classMapTracer(), 8, "ClassMapConfigSm( {}, {} )::{}( {} )", sm.cmapName(),
            sm.mapType(), handler, option);
   classMapTracer().record(8, "void Qos::Agent::ClassMapConfigSm::{}(Qos::ClassMapMatchOption) {}",
                           handler, option);
}

// The machine is left unnamed because this shape prints neither name nor type; the parameter stays
// so that the function has the same signature as `value` and `cos` and fits the same table slot.
void innerVlan(Sm const&, char const* handler, Option option) {
   TRACE_AT(classMapTracer(), 8,
            "void Qos::Agent::ClassMapConfigSm::{}(Qos::ClassMapMatchOption):  {}", handler,
            option);
   classMapTracer().record(
       8, "void Qos::Agent::ClassMapConfigSm::{}(Qos::ClassMapMatchOption):  {}", handler, option);
}

void innerVlanRange(Sm const&, char const* handler, Option option) {
   TRACE_AT(classMapTracer(), 8,
            "void Qos::Agent::ClassMapConfigSm::{}(Qos::ClassMapMatchOption, Qos::VlanRange): "
            "option: {}",
            handler, option);
   classMapTracer().record(8,
                           "void Qos::Agent::ClassMapConfigSm::{}(Qos::ClassMapMatchOption, "
                           "Qos::VlanRange): option: {}",
                           handler, option);
}

void cos(Sm const& sm, char const* handler, Option option) {
   TRACE_AT(classMapTracer(), 8, "ClassMapConfigSm( {}, {} )::{} ( {} )", sm.cmapName(),
            sm.mapType(), handler, option);
   classMapTracer().record(8, "void Qos::Agent::ClassMapConfigSm::{} {}", handler, option);
}

// Unlike the range writers it also prints the key that changed: key 5 appears as "( option, 5 )".
void intColl(Sm const& sm, Option option, Pelko::U32 key) {
   TRACE_AT(classMapTracer(), 8,
            "ClassMapConfigSm( {}, {} )::handleClassMapMatchIntColl ( {}, {} ) ", sm.cmapName(),
            sm.mapType(), option, key);
   classMapTracer().record(
       8,
       "void Qos::Agent::ClassMapConfigSm::handleClassMapMatchIntColl(Qos::ClassMapMatchOption, "
       "U32) {} {}",
       option, key);
}

}  // namespace Qos::Agent::ClassMapMatchLines
