// The entry lines of the class-default match handlers.
#include "Qos/PolicyMap/ClassDefaultMatchHooks.h"

#include "Qos/PolicyMap/PolicyMapTrace.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent::ClassDefaultMatchLines {

namespace {

// Writes one entry to two places in different forms: the trace line starts with the machine's
// prefix, the record with the handler's qualified name and signature. For handler
// "handleClassDefMatchDscp" the trace ends in "handleClassDefMatchDscp( option )" and the record
// reads "void Qos::Agent::PolicyMapConfigSm::handleClassDefMatchDscp(Qos::ClassMapMatchOption)
// option".
void traced(Sm const& sm, char const* handler, char const* signature, Option option) {
   TRACE_AT(policyMapTracer(), 8, "{}{}( {} )", sm.prefix(), handler, option);
   policyMapTracer().record(8, "void Qos::Agent::PolicyMapConfigSm::{}{} {}", handler, signature,
                            option);
}

// Both places get the same text here, signature included and without the machine's prefix, which
// is why no machine is passed in.
void tracedInnerVlan(char const* handler, char const* signature, Option option) {
   TRACE_AT(policyMapTracer(), 8, "void Qos::Agent::PolicyMapConfigSm::{}{}:  {}", handler,
            signature, option);
   policyMapTracer().record(8, "void Qos::Agent::PolicyMapConfigSm::{}{}:  {}", handler, signature,
                            option);
}

}  // namespace

void value(Sm const& sm, char const* handler, Option option) {
   traced(sm, handler, "(Qos::ClassMapMatchOption)", option);
}

// The range shows up only as a type in the signature; its value is not a parameter, so the line
// does not tell which range changed.
void vlanRange(Sm const& sm, char const* handler, Option option) {
   traced(sm, handler, "(Qos::ClassMapMatchOption, Qos::VlanRange)", option);
}

void dscpRange(Sm const& sm, char const* handler, Option option) {
   traced(sm, handler, "(Qos::ClassMapMatchOption, Qos::DscpRange)", option);
}

void mplsRange(Sm const& sm, char const* handler, Option option) {
   traced(sm, handler, "(Qos::ClassMapMatchOption, Qos::MplsTrafficClassRange)", option);
}

// The machine is not used, but the parameter must stay so that the function fits the `Lines`
// pointer type of the handler table.
void innerVlan(Sm const&, char const* handler, Option option) {
   tracedInnerVlan(handler, "(Qos::ClassMapMatchOption)", option);
}

void innerVlanRange(Sm const&, char const* handler, Option option) {
   tracedInnerVlan(handler, "(Qos::ClassMapMatchOption, Qos::VlanRange)", option);
}

// The record repeats the trace text, prefix included, and carries no signature.
void cos(Sm const& sm, char const* handler, Option option) {
   TRACE_AT(policyMapTracer(), 8, "{}{} ( {} )", sm.prefix(), handler, option);
   policyMapTracer().record(8, "{}{} ( {} )", sm.prefix(), handler, option);
}

// The key is printed too, so the handler's name is fixed in the text instead of being passed in.
void intColl(Sm const& sm, Option option, Pelko::U32 key) {
   TRACE_AT(policyMapTracer(), 8, "{}handleClassDefMatchIntColl( {}, {} )", sm.prefix(), option,
            key);
   policyMapTracer().record(8,
                            "void Qos::Agent::PolicyMapConfigSm::handleClassDefMatchIntColl("
                            "Qos::ClassMapMatchOption, U32) {} {}",
                            option, key);
}

}  // namespace Qos::Agent::ClassDefaultMatchLines
