// The DSCP/ECN, CoS, inner CoS, DEI, built-in, integer and string values
// of a class-default match mirrored into its status match.
#include "Qos/ClassMap/ClassMapMirror.h"
#include "Qos/PolicyMap/ClassDefaultReactor.h"
#include "Qos/PolicyMap/PolicyMapTrace.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

using Rules = ClassMapMirror::Rules<ClassDefaultMatchHooks>;

// "PolicyMapConfigSm( name, type )::handler( option )".
#define QOS_CLASS_DEF_TRACE(handler, signature)                                                 \
   TRACE_AT(policyMapTracer(), 8, "{}" #handler "( {} )", sm_.prefix(), option);                \
   policyMapTracer().record(8, "void Qos::Agent::PolicyMapConfigSm::" #handler signature " {}", \
                            option)

// The CoS and DEI handlers' lines: "PolicyMapConfigSm( name, type )::handler ( option )".
#define QOS_CLASS_DEF_COS_TRACE(handler)                                          \
   TRACE_AT(policyMapTracer(), 8, "{}" #handler " ( {} )", sm_.prefix(), option); \
   policyMapTracer().record(8, "{}" #handler " ( {} )", sm_.prefix(), option)

// The pattern of the handlers here: write the entry line, then let the shared rule do the
// mirroring. The rule finds the configured and the status match through the hooks, so a handler
// passes on only the machine and the option. The line comes first and is written whatever the rule
// then does.
void ClassDefaultMirror::handleClassDefMatchDscpEcnValue(Option option) {
   QOS_CLASS_DEF_TRACE(handleClassDefMatchDscpEcnValue, "(Qos::ClassMapMatchOption)");
   Rules::dscpEcnValue(sm_, option);
}

// Runs the rule for `dscp` alone; `ecn` and the combined `dscpEcnValue` have handlers of their
// own, so a change of one does not pass through the others.
void ClassDefaultMirror::handleClassDefMatchDscp(Option option) {
   QOS_CLASS_DEF_TRACE(handleClassDefMatchDscp, "(Qos::ClassMapMatchOption)");
   Rules::dscp(sm_, option);
}

void ClassDefaultMirror::handleClassDefMatchEcn(Option option) {
   QOS_CLASS_DEF_TRACE(handleClassDefMatchEcn, "(Qos::ClassMapMatchOption)");
   Rules::ecn(sm_, option);
}

// The rule is called `dscpNameValid` while the handler and its trace line say
// `handleDscpEcnNameValid`; search for both when following this attribute.
void ClassDefaultMirror::handleDscpEcnNameValid(Option option) {
   QOS_CLASS_DEF_TRACE(handleDscpEcnNameValid, "(Qos::ClassMapMatchOption)");
   Rules::dscpNameValid(sm_, option);
}

// The id and the mask are mirrored by separate handlers, each with its own rule.
void ClassDefaultMirror::handleDscpEcnTosId(Option option) {
   QOS_CLASS_DEF_TRACE(handleDscpEcnTosId, "(Qos::ClassMapMatchOption)");
   Rules::tosId(sm_, option);
}

void ClassDefaultMirror::handleDscpEcnTosMask(Option option) {
   QOS_CLASS_DEF_TRACE(handleDscpEcnTosMask, "(Qos::ClassMapMatchOption)");
   Rules::tosMask(sm_, option);
}

// The range goes to the rule but not into the trace: the macro prints only the option, and the
// record names the range just as a type in the signature.
void ClassDefaultMirror::handleDscpColl(Option option, Qos::DscpRange range) {
   QOS_CLASS_DEF_TRACE(handleDscpColl, "(Qos::ClassMapMatchOption, Qos::DscpRange)");
   Rules::dscpColl(sm_, option, range);
}

// Uses the CoS line, whose record repeats the trace text with the machine's prefix and has no
// signature. Anything that matches on these lines must allow for the space before the parenthesis.
void ClassDefaultMirror::handleClassDefMatchCosValue(Option option) {
   QOS_CLASS_DEF_COS_TRACE(handleClassDefMatchCosValue);
   Rules::cosValue(sm_, option);
}

void ClassDefaultMirror::handleClassDefMatchInnerCosValue(Option option) {
   QOS_CLASS_DEF_COS_TRACE(handleClassDefMatchInnerCosValue);
   Rules::innerCosValue(sm_, option);
}

// As with the DSCP collection, the range reaches the rule but is not printed, so changes of
// several ranges under one option leave identical lines.
void ClassDefaultMirror::handleClassDefMatchCosColl(Option option, Qos::CosRange range) {
   QOS_CLASS_DEF_COS_TRACE(handleClassDefMatchCosColl);
   Rules::cosColl(sm_, option, range);
}

// Inner CoS has a range type of its own, `Qos::InnerCosRange`, and so its own rule rather than a
// shared one with CoS.
void ClassDefaultMirror::handleClassDefMatchInnerCosColl(Option option, Qos::InnerCosRange range) {
   QOS_CLASS_DEF_COS_TRACE(handleClassDefMatchInnerCosColl);
   Rules::innerCosColl(sm_, option, range);
}

// DEI shares the CoS line shape, not that of the other single values.
void ClassDefaultMirror::handleClassDefMatchDeiValue(Option option) {
   QOS_CLASS_DEF_COS_TRACE(handleClassDefMatchDeiValue);
   Rules::dei(sm_, option);
}

// Back to the general line shape, with the signature in the record.
void ClassDefaultMirror::handleBuiltInClassMatchValue(Option option) {
   QOS_CLASS_DEF_TRACE(handleBuiltInClassMatchValue, "(Qos::ClassMapMatchOption)");
   Rules::builtIn(sm_, option);
}

void ClassDefaultMirror::handleClassDefMatchIntValue(Option option) {
   QOS_CLASS_DEF_TRACE(handleClassDefMatchIntValue, "(Qos::ClassMapMatchOption)");
   Rules::intValue(sm_, option);
}

void ClassDefaultMirror::handleClassDefMatchStrValue(Option option) {
   QOS_CLASS_DEF_TRACE(handleClassDefMatchStrValue, "(Qos::ClassMapMatchOption)");
   Rules::strValue(sm_, option);
}

// Written out by hand because the macros print the option alone, while this line shows the key as
// well. Here, unlike for the range collections, the trace tells which entry the call was for.
void ClassDefaultMirror::handleClassDefMatchIntColl(Option option, Pelko::U32 key) {
   TRACE_AT(policyMapTracer(), 8, "{}handleClassDefMatchIntColl( {}, {} )", sm_.prefix(), option,
            key);
   policyMapTracer().record(8,
                            "void Qos::Agent::PolicyMapConfigSm::handleClassDefMatchIntColl("
                            "Qos::ClassMapMatchOption, U32) {} {}",
                            option, key);
   Rules::intColl(sm_, option, key);
}

}  // namespace Qos::Agent
