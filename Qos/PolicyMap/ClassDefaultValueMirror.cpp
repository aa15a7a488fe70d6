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
   TRACE_AT(policyMapTracer(), 8, "{}" #handler "( {} )", prefix(), option);                    \
   policyMapTracer().record(8, "void Qos::Agent::PolicyMapConfigSm::" #handler signature " {}", \
                            option)

// The CoS and DEI handlers' lines: "PolicyMapConfigSm( name, type )::handler ( option )".
#define QOS_CLASS_DEF_COS_TRACE(handler)                                      \
   TRACE_AT(policyMapTracer(), 8, "{}" #handler " ( {} )", prefix(), option); \
   policyMapTracer().record(8, "{}" #handler " ( {} )", prefix(), option)

void PolicyMapConfigSm::handleClassDefMatchDscpEcnValue(Option option) {
   QOS_CLASS_DEF_TRACE(handleClassDefMatchDscpEcnValue, "(Qos::ClassMapMatchOption)");
   Rules::dscpEcnValue(*this, option);
}

void PolicyMapConfigSm::handleClassDefMatchDscp(Option option) {
   QOS_CLASS_DEF_TRACE(handleClassDefMatchDscp, "(Qos::ClassMapMatchOption)");
   Rules::dscp(*this, option);
}

void PolicyMapConfigSm::handleClassDefMatchEcn(Option option) {
   QOS_CLASS_DEF_TRACE(handleClassDefMatchEcn, "(Qos::ClassMapMatchOption)");
   Rules::ecn(*this, option);
}

void PolicyMapConfigSm::handleDscpEcnNameValid(Option option) {
   QOS_CLASS_DEF_TRACE(handleDscpEcnNameValid, "(Qos::ClassMapMatchOption)");
   Rules::dscpNameValid(*this, option);
}

void PolicyMapConfigSm::handleDscpEcnTosId(Option option) {
   QOS_CLASS_DEF_TRACE(handleDscpEcnTosId, "(Qos::ClassMapMatchOption)");
   Rules::tosId(*this, option);
}

void PolicyMapConfigSm::handleDscpEcnTosMask(Option option) {
   QOS_CLASS_DEF_TRACE(handleDscpEcnTosMask, "(Qos::ClassMapMatchOption)");
   Rules::tosMask(*this, option);
}

void PolicyMapConfigSm::handleDscpColl(Option option, Qos::DscpRange range) {
   QOS_CLASS_DEF_TRACE(handleDscpColl, "(Qos::ClassMapMatchOption, Qos::DscpRange)");
   Rules::dscpColl(*this, option, range);
}

void PolicyMapConfigSm::handleClassDefMatchCosValue(Option option) {
   QOS_CLASS_DEF_COS_TRACE(handleClassDefMatchCosValue);
   Rules::cosValue(*this, option);
}

void PolicyMapConfigSm::handleClassDefMatchInnerCosValue(Option option) {
   QOS_CLASS_DEF_COS_TRACE(handleClassDefMatchInnerCosValue);
   Rules::innerCosValue(*this, option);
}

void PolicyMapConfigSm::handleClassDefMatchCosColl(Option option, Qos::CosRange range) {
   QOS_CLASS_DEF_COS_TRACE(handleClassDefMatchCosColl);
   Rules::cosColl(*this, option, range);
}

void PolicyMapConfigSm::handleClassDefMatchInnerCosColl(Option option, Qos::InnerCosRange range) {
   QOS_CLASS_DEF_COS_TRACE(handleClassDefMatchInnerCosColl);
   Rules::innerCosColl(*this, option, range);
}

void PolicyMapConfigSm::handleClassDefMatchDeiValue(Option option) {
   QOS_CLASS_DEF_COS_TRACE(handleClassDefMatchDeiValue);
   Rules::dei(*this, option);
}

void PolicyMapConfigSm::handleBuiltInClassMatchValue(Option option) {
   QOS_CLASS_DEF_TRACE(handleBuiltInClassMatchValue, "(Qos::ClassMapMatchOption)");
   Rules::builtIn(*this, option);
}

void PolicyMapConfigSm::handleClassDefMatchIntValue(Option option) {
   QOS_CLASS_DEF_TRACE(handleClassDefMatchIntValue, "(Qos::ClassMapMatchOption)");
   Rules::intValue(*this, option);
}

void PolicyMapConfigSm::handleClassDefMatchStrValue(Option option) {
   QOS_CLASS_DEF_TRACE(handleClassDefMatchStrValue, "(Qos::ClassMapMatchOption)");
   Rules::strValue(*this, option);
}

void PolicyMapConfigSm::handleClassDefMatchIntColl(Option option, Pelko::U32 key) {
   TRACE_AT(policyMapTracer(), 8, "{}handleClassDefMatchIntColl( {}, {} )", prefix(), option, key);
   policyMapTracer().record(8,
                            "void Qos::Agent::PolicyMapConfigSm::handleClassDefMatchIntColl("
                            "Qos::ClassMapMatchOption, U32) {} {}",
                            option, key);
   Rules::intColl(*this, option, key);
}

}  // namespace Qos::Agent
