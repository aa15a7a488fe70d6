// The layer-2 values of a clause mirrored into its status clause: VLAN,
// inner VLAN, CoS, inner CoS and DEI.
#include "Qos/ClassMap/ClassMapMatchReactor.h"
#include "Qos/ClassMap/ClassMapMirror.h"
#include "Qos/ClassMap/ClassMapTrace.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

using Rules = ClassMapMirror::Rules<ClassMapMatchHooks>;

// The VLAN handlers' lines: "ClassMapConfigSm( name, type )::handler( option )".
#define QOS_CMAP_VLAN_TRACE(handler)                                                           \
   TRACE_AT(classMapTracer(), 8, "ClassMapConfigSm( {}, {} )::" #handler "( {} )", cmapName(), \
            mapType(), option);                                                                \
   classMapTracer().record(                                                                    \
       8, "void Qos::Agent::ClassMapConfigSm::" #handler "(Qos::ClassMapMatchOption) {}", option)

// The inner VLAN handlers' lines start with the handler's signature.
#define QOS_CMAP_INNER_VLAN_TRACE(handler, signature)                                              \
   TRACE_AT(classMapTracer(), 8, "void Qos::Agent::ClassMapConfigSm::" #handler signature ":  {}", \
            option);                                                                               \
   classMapTracer().record(8, "void Qos::Agent::ClassMapConfigSm::" #handler signature ":  {}",    \
                           option)

// The CoS and DEI handlers' lines: "...::handler ( option )".
#define QOS_CMAP_COS_TRACE(handler)                                                             \
   TRACE_AT(classMapTracer(), 8, "ClassMapConfigSm( {}, {} )::" #handler " ( {} )", cmapName(), \
            mapType(), option);                                                                 \
   classMapTracer().record(8, "void Qos::Agent::ClassMapConfigSm::" #handler " {}", option)

// Handles changes of a clause's layer-2 values, one handler per attribute. Each writes its entry
// lines through a trace macro, or by hand for the inner VLAN range, and then passes the machine
// and the option to the rule of the same attribute. The handlers hold no state and decide nothing
// themselves: copying, and what happens when a clause is absent, is left to the rules. Collection
// handlers also pass the range that changed.
void ClassMapConfigSm::handleClassMapMatchVlanValue(Option option) {
   QOS_CMAP_VLAN_TRACE(handleClassMapMatchVlanValue);
   Rules::vlanValue(*this, option);
}

void ClassMapConfigSm::handleClassMapMatchVlan(Option option) {
   // The macro uses `option` without taking it as an argument, so the parameter must keep that
   // name. It also turns the handler's name into text, so renaming a handler here changes its log
   // lines.
   QOS_CMAP_VLAN_TRACE(handleClassMapMatchVlan);
   Rules::vlan(*this, option);
}

void ClassMapConfigSm::handleClassMapMatchVlanMask(Option option) {
   QOS_CMAP_VLAN_TRACE(handleClassMapMatchVlanMask);
   Rules::vlanMask(*this, option);
}

// The mask and its valid flag are separate attributes with a rule each, so a change of one is
// mirrored without the other being passed along.
void ClassMapConfigSm::handleClassMapMatchVlanMaskValid(Option option) {
   QOS_CMAP_VLAN_TRACE(handleClassMapMatchVlanMaskValid);
   Rules::vlanMaskValid(*this, option);
}

void ClassMapConfigSm::handleClassMapMatchVlanColl(Option option, Qos::VlanRange range) {
   // Only the option is logged; the range that changed goes to the rule but does not show in the
   // trace.
   QOS_CMAP_VLAN_TRACE(handleClassMapMatchVlanColl);
   Rules::vlanColl(*this, option, range);
}

void ClassMapConfigSm::handleClassMapMatchInnerVlanValue(Option option) {
   // The signature has to be a string literal, since the macro joins it to the text around it.
   // Both lines then read "void
   // Qos::Agent::ClassMapConfigSm::handleClassMapMatchInnerVlanValue(Qos::ClassMapMatchOption):
   // {}", without the class-map's name or type.
   QOS_CMAP_INNER_VLAN_TRACE(handleClassMapMatchInnerVlanValue, "(Qos::ClassMapMatchOption)");
   Rules::innerVlanValue(*this, option);
}

void ClassMapConfigSm::handleClassMapMatchInnerVlan(Option option) {
   QOS_CMAP_INNER_VLAN_TRACE(handleClassMapMatchInnerVlan, "(Qos::ClassMapMatchOption)");
   Rules::innerVlan(*this, option);
}

void ClassMapConfigSm::handleClassMapMatchInnerVlanMask(Option option) {
   QOS_CMAP_INNER_VLAN_TRACE(handleClassMapMatchInnerVlanMask, "(Qos::ClassMapMatchOption)");
   Rules::innerVlanMask(*this, option);
}

void ClassMapConfigSm::handleClassMapMatchInnerVlanMaskValid(Option option) {
   QOS_CMAP_INNER_VLAN_TRACE(handleClassMapMatchInnerVlanMaskValid, "(Qos::ClassMapMatchOption)");
   Rules::innerVlanMaskValid(*this, option);
}

// An inner VLAN range is mirrored as membership only.
void ClassMapConfigSm::handleClassMapMatchInnerVlanColl(Option option, Qos::VlanRange range) {
   // Written out because the text ends in "): option: {}", while the inner VLAN macro always ends
   // in ":  {}".
   TRACE_AT(classMapTracer(), 8,
            "void Qos::Agent::ClassMapConfigSm::handleClassMapMatchInnerVlanColl("
            "Qos::ClassMapMatchOption, Qos::VlanRange): option: {}",
            option);
   classMapTracer().record(8,
                           "void Qos::Agent::ClassMapConfigSm::handleClassMapMatchInnerVlanColl("
                           "Qos::ClassMapMatchOption, Qos::VlanRange): option: {}",
                           option);
   Rules::innerVlanColl(*this, option, range);
}

void ClassMapConfigSm::handleClassMapMatchCosValue(Option option) {
   // This shape has a space before the bracket, and its recorded line carries no signature, just
   // the handler's name and the option. Tools that search the log must allow for the difference
   // from the VLAN lines.
   QOS_CMAP_COS_TRACE(handleClassMapMatchCosValue);
   Rules::cosValue(*this, option);
}

void ClassMapConfigSm::handleClassMapMatchCosColl(Option option, Qos::CosRange range) {
   QOS_CMAP_COS_TRACE(handleClassMapMatchCosColl);
   Rules::cosColl(*this, option, range);
}

void ClassMapConfigSm::handleClassMapMatchInnerCosValue(Option option) {
   QOS_CMAP_COS_TRACE(handleClassMapMatchInnerCosValue);
   Rules::innerCosValue(*this, option);
}

// The range type is InnerCosRange, not the CosRange of the outer handler, and it must match what
// the inner rule takes.
void ClassMapConfigSm::handleClassMapMatchInnerCosColl(Option option, Qos::InnerCosRange range) {
   QOS_CMAP_COS_TRACE(handleClassMapMatchInnerCosColl);
   Rules::innerCosColl(*this, option, range);
}

void ClassMapConfigSm::handleClassMapMatchDeiValue(Option option) {
   QOS_CMAP_COS_TRACE(handleClassMapMatchDeiValue);
   // The rule is named after the attribute, dei, while the trace keeps the handler's longer name.
   Rules::dei(*this, option);
}

}  // namespace Qos::Agent
