// The VLAN, inner VLAN and MPLS traffic-class values of a class-default
// match mirrored into its status match.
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

// The inner VLAN handlers' lines start with the handler's signature.
#define QOS_CLASS_DEF_INNER_VLAN_TRACE(handler, signature)                                        \
   TRACE_AT(policyMapTracer(), 8,                                                                 \
            "void Qos::Agent::PolicyMapConfigSm::" #handler signature ":  {}", option);           \
   policyMapTracer().record(8, "void Qos::Agent::PolicyMapConfigSm::" #handler signature ":  {}", \
                            option)

// Like the handlers below, it writes its trace and then leaves the work to the rules shared with
// the class-map mirror, instantiated here with the class-default hooks. A change to how a value is
// mirrored belongs in those rules and affects both users.
void ClassDefaultMirror::handleClassDefMatchVlanValue(Option option) {
   // The macro takes sm_ and option from the surrounding scope, so the parameter has to keep that
   // name. It expands to two statements and cannot stand as the unbraced body of an if.
   QOS_CLASS_DEF_TRACE(handleClassDefMatchVlanValue, "(Qos::ClassMapMatchOption)");
   Rules::vlanValue(sm_, option);
}

void ClassDefaultMirror::handleClassDefMatchVlan(Option option) {
   QOS_CLASS_DEF_TRACE(handleClassDefMatchVlan, "(Qos::ClassMapMatchOption)");
   Rules::vlan(sm_, option);
}

void ClassDefaultMirror::handleClassDefMatchVlanMask(Option option) {
   QOS_CLASS_DEF_TRACE(handleClassDefMatchVlanMask, "(Qos::ClassMapMatchOption)");
   Rules::vlanMask(sm_, option);
}

void ClassDefaultMirror::handleClassDefMatchVlanMaskValid(Option option) {
   // The traces come before the rule is applied, so the line appears whatever the rule then does.
   QOS_CLASS_DEF_TRACE(handleClassDefMatchVlanMaskValid, "(Qos::ClassMapMatchOption)");
   Rules::vlanMaskValid(sm_, option);
}

void ClassDefaultMirror::handleClassDefMatchVlanColl(Option option, Qos::VlanRange range) {
   // The signature is a string literal, which lets it hold a comma without being split into two
   // macro arguments. Only the option is logged: changes to two ranges of one option leave
   // identical lines.
   QOS_CLASS_DEF_TRACE(handleClassDefMatchVlanColl, "(Qos::ClassMapMatchOption, Qos::VlanRange)");
   Rules::vlanColl(sm_, option, range);
}

void ClassDefaultMirror::handleClassDefMatchInnerVlanValue(Option option) {
   // This variant leaves out sm_.prefix(), so the line does not tell which policy-map machine it
   // came from.
   QOS_CLASS_DEF_INNER_VLAN_TRACE(handleClassDefMatchInnerVlanValue, "(Qos::ClassMapMatchOption)");
   Rules::innerVlanValue(sm_, option);
}

void ClassDefaultMirror::handleClassDefMatchInnerVlan(Option option) {
   // The logged text is joined from the handler's name and the quoted signature; the name follows
   // a rename made here, but the signature must be edited by hand when the parameters change.
   QOS_CLASS_DEF_INNER_VLAN_TRACE(handleClassDefMatchInnerVlan, "(Qos::ClassMapMatchOption)");
   Rules::innerVlan(sm_, option);
}

void ClassDefaultMirror::handleClassDefMatchInnerVlanMask(Option option) {
   QOS_CLASS_DEF_INNER_VLAN_TRACE(handleClassDefMatchInnerVlanMask, "(Qos::ClassMapMatchOption)");
   Rules::innerVlanMask(sm_, option);
}

void ClassDefaultMirror::handleClassDefMatchInnerVlanMaskValid(Option option) {
   // The text names PolicyMapConfigSm although the handler belongs to ClassDefaultMirror, so
   // search the sources for the handler's name alone.
   QOS_CLASS_DEF_INNER_VLAN_TRACE(handleClassDefMatchInnerVlanMaskValid,
                                  "(Qos::ClassMapMatchOption)");
   Rules::innerVlanMaskValid(sm_, option);
}

void ClassDefaultMirror::handleClassDefMatchInnerVlanColl(Option option, Qos::VlanRange range) {
   QOS_CLASS_DEF_INNER_VLAN_TRACE(handleClassDefMatchInnerVlanColl,
                                  "(Qos::ClassMapMatchOption, Qos::VlanRange)");
   Rules::innerVlanColl(sm_, option, range);
}

void ClassDefaultMirror::handleClassDefMatchMplsTrafficClassVal(Option option) {
   // Back to the macro with the machine's prefix, as for the outer VLAN handlers.
   QOS_CLASS_DEF_TRACE(handleClassDefMatchMplsTrafficClassVal, "(Qos::ClassMapMatchOption)");
   Rules::mplsValue(sm_, option);
}

void ClassDefaultMirror::handleMplsTrafficClassIsValid(Option option) {
   QOS_CLASS_DEF_TRACE(handleMplsTrafficClassIsValid, "(Qos::ClassMapMatchOption)");
   Rules::mplsIsValid(sm_, option);
}

void ClassDefaultMirror::handleMplsTrafficClassColl(Option option,
                                                    Qos::MplsTrafficClassRange range) {
   QOS_CLASS_DEF_TRACE(handleMplsTrafficClassColl,
                       "(Qos::ClassMapMatchOption, Qos::MplsTrafficClassRange)");
   // The range says which member of the collection changed and has to reach the rule, as the
   // option alone selects only the match.
   Rules::mplsColl(sm_, option, range);
}

}  // namespace Qos::Agent
