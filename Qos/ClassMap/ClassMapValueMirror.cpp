// The string, integer, built-in, DSCP/ECN and MPLS traffic-class values of
// a clause mirrored into its status clause.
#include "Qos/ClassMap/ClassMapMatchReactor.h"
#include "Qos/ClassMap/ClassMapMirror.h"
#include "Qos/ClassMap/ClassMapTrace.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

using Rules = ClassMapMirror::Rules<ClassMapMatchHooks>;

// "ClassMapConfigSm( name, type )::handler( option )".
#define QOS_CMAP_VALUE_TRACE(handler)                                                          \
   TRACE_AT(classMapTracer(), 8, "ClassMapConfigSm( {}, {} )::" #handler "( {} )", cmapName(), \
            mapType(), option);                                                                \
   classMapTracer().record(                                                                    \
       8, "void Qos::Agent::ClassMapConfigSm::" #handler "(Qos::ClassMapMatchOption) {}", option)

// The handlers here share one shape: trace the call, then pass the machine and the option to the
// rule of the same value. No value travels with the call, only the option that names the clause,
// so the mirroring itself is changed in the rules and not here.
void ClassMapConfigSm::handleClassMapMatchStrValue(Option option) {
   QOS_CMAP_VALUE_TRACE(handleClassMapMatchStrValue);
   Rules::strValue(*this, option);
}

void ClassMapConfigSm::handleClassMapMatchIntValue(Option option) {
   QOS_CMAP_VALUE_TRACE(handleClassMapMatchIntValue);
   Rules::intValue(*this, option);
}

void ClassMapConfigSm::handleClassMapMatchIntColl(Option option, Pelko::U32 key) {
   // Written out instead of using QOS_CMAP_VALUE_TRACE, because the macro prints the option alone
   // and an entry of this collection is told apart by its key as well.
   TRACE_AT(classMapTracer(), 8,
            "ClassMapConfigSm( {}, {} )::handleClassMapMatchIntColl ( {}, {} ) ", cmapName(),
            mapType(), option, key);
   classMapTracer().record(
       8,
       "void Qos::Agent::ClassMapConfigSm::handleClassMapMatchIntColl(Qos::ClassMapMatchOption, "
       "U32) {} {}",
       option, key);
   // The rule gets the key but not the value stored under it, so one call concerns exactly one
   // entry of the collection.
   Rules::intColl(*this, option, key);
}

void ClassMapConfigSm::handleBuiltInClassMatchValue(Option option) {
   QOS_CMAP_VALUE_TRACE(handleBuiltInClassMatchValue);
   Rules::builtIn(*this, option);
}

// Concerns the DSCP/ECN value object as a whole. Its fields and its DSCP ranges have handlers of
// their own below, and a full replay in ClauseMirror runs the value-object handler ahead of those
// for the fields.
void ClassMapConfigSm::handleClassMapMatchDscpEcnValue(Option option) {
   QOS_CMAP_VALUE_TRACE(handleClassMapMatchDscpEcnValue);
   Rules::dscpEcnValue(*this, option);
}

void ClassMapConfigSm::handleClassMapMatchDscp(Option option) {
   QOS_CMAP_VALUE_TRACE(handleClassMapMatchDscp);
   Rules::dscp(*this, option);
}

void ClassMapConfigSm::handleClassMapMatchEcn(Option option) {
   QOS_CMAP_VALUE_TRACE(handleClassMapMatchEcn);
   Rules::ecn(*this, option);
}

void ClassMapConfigSm::handleDscpEcnNameValid(Option option) {
   QOS_CMAP_VALUE_TRACE(handleDscpEcnNameValid);
   Rules::dscpNameValid(*this, option);
}

void ClassMapConfigSm::handleDscpEcnTosId(Option option) {
   QOS_CMAP_VALUE_TRACE(handleDscpEcnTosId);
   Rules::tosId(*this, option);
}

void ClassMapConfigSm::handleDscpEcnTosMask(Option option) {
   QOS_CMAP_VALUE_TRACE(handleDscpEcnTosMask);
   Rules::tosMask(*this, option);
}

// The macro traces only the option, so calls for different ranges of one clause leave identical
// trace lines; the range reaches the rule but not the trace.
void ClassMapConfigSm::handleDscpColl(Option option, Qos::DscpRange range) {
   QOS_CMAP_VALUE_TRACE(handleDscpColl);
   Rules::dscpColl(*this, option, range);
}

void ClassMapConfigSm::handleClassMapMatchMplsTrafficClassVal(Option option) {
   QOS_CMAP_VALUE_TRACE(handleClassMapMatchMplsTrafficClassVal);
   Rules::mplsValue(*this, option);
}

void ClassMapConfigSm::handleMplsTrafficClassIsValid(Option option) {
   QOS_CMAP_VALUE_TRACE(handleMplsTrafficClassIsValid);
   Rules::mplsIsValid(*this, option);
}

// One call per traffic-class range. As with the DSCP ranges, the trace shows the option and leaves
// the range out.
void ClassMapConfigSm::handleMplsTrafficClassColl(Option option, Qos::MplsTrafficClassRange range) {
   QOS_CMAP_VALUE_TRACE(handleMplsTrafficClassColl);
   Rules::mplsColl(*this, option, range);
}

}  // namespace Qos::Agent
