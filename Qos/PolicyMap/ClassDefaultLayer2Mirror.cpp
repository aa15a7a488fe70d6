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
   TRACE_AT(policyMapTracer(), 8, "{}" #handler "( {} )", prefix(), option);                    \
   policyMapTracer().record(8, "void Qos::Agent::PolicyMapConfigSm::" #handler signature " {}", \
                            option)

// The inner VLAN handlers' lines start with the handler's signature.
#define QOS_CLASS_DEF_INNER_VLAN_TRACE(handler, signature)                                        \
   TRACE_AT(policyMapTracer(), 8,                                                                 \
            "void Qos::Agent::PolicyMapConfigSm::" #handler signature ":  {}", option);           \
   policyMapTracer().record(8, "void Qos::Agent::PolicyMapConfigSm::" #handler signature ":  {}", \
                            option)

void PolicyMapConfigSm::handleClassDefMatchVlanValue(Option option) {
   QOS_CLASS_DEF_TRACE(handleClassDefMatchVlanValue, "(Qos::ClassMapMatchOption)");
   Rules::vlanValue(*this, option);
}

void PolicyMapConfigSm::handleClassDefMatchVlan(Option option) {
   QOS_CLASS_DEF_TRACE(handleClassDefMatchVlan, "(Qos::ClassMapMatchOption)");
   Rules::vlan(*this, option);
}

void PolicyMapConfigSm::handleClassDefMatchVlanMask(Option option) {
   QOS_CLASS_DEF_TRACE(handleClassDefMatchVlanMask, "(Qos::ClassMapMatchOption)");
   Rules::vlanMask(*this, option);
}

void PolicyMapConfigSm::handleClassDefMatchVlanMaskValid(Option option) {
   QOS_CLASS_DEF_TRACE(handleClassDefMatchVlanMaskValid, "(Qos::ClassMapMatchOption)");
   Rules::vlanMaskValid(*this, option);
}

void PolicyMapConfigSm::handleClassDefMatchVlanColl(Option option, Qos::VlanRange range) {
   QOS_CLASS_DEF_TRACE(handleClassDefMatchVlanColl, "(Qos::ClassMapMatchOption, Qos::VlanRange)");
   Rules::vlanColl(*this, option, range);
}

void PolicyMapConfigSm::handleClassDefMatchInnerVlanValue(Option option) {
   QOS_CLASS_DEF_INNER_VLAN_TRACE(handleClassDefMatchInnerVlanValue, "(Qos::ClassMapMatchOption)");
   Rules::innerVlanValue(*this, option);
}

void PolicyMapConfigSm::handleClassDefMatchInnerVlan(Option option) {
   QOS_CLASS_DEF_INNER_VLAN_TRACE(handleClassDefMatchInnerVlan, "(Qos::ClassMapMatchOption)");
   Rules::innerVlan(*this, option);
}

void PolicyMapConfigSm::handleClassDefMatchInnerVlanMask(Option option) {
   QOS_CLASS_DEF_INNER_VLAN_TRACE(handleClassDefMatchInnerVlanMask, "(Qos::ClassMapMatchOption)");
   Rules::innerVlanMask(*this, option);
}

void PolicyMapConfigSm::handleClassDefMatchInnerVlanMaskValid(Option option) {
   QOS_CLASS_DEF_INNER_VLAN_TRACE(handleClassDefMatchInnerVlanMaskValid,
                                  "(Qos::ClassMapMatchOption)");
   Rules::innerVlanMaskValid(*this, option);
}

void PolicyMapConfigSm::handleClassDefMatchInnerVlanColl(Option option, Qos::VlanRange range) {
   QOS_CLASS_DEF_INNER_VLAN_TRACE(handleClassDefMatchInnerVlanColl,
                                  "(Qos::ClassMapMatchOption, Qos::VlanRange)");
   Rules::innerVlanColl(*this, option, range);
}

void PolicyMapConfigSm::handleClassDefMatchMplsTrafficClassVal(Option option) {
   QOS_CLASS_DEF_TRACE(handleClassDefMatchMplsTrafficClassVal, "(Qos::ClassMapMatchOption)");
   Rules::mplsValue(*this, option);
}

void PolicyMapConfigSm::handleMplsTrafficClassIsValid(Option option) {
   QOS_CLASS_DEF_TRACE(handleMplsTrafficClassIsValid, "(Qos::ClassMapMatchOption)");
   Rules::mplsIsValid(*this, option);
}

void PolicyMapConfigSm::handleMplsTrafficClassColl(Option option,
                                                   Qos::MplsTrafficClassRange range) {
   QOS_CLASS_DEF_TRACE(handleMplsTrafficClassColl,
                       "(Qos::ClassMapMatchOption, Qos::MplsTrafficClassRange)");
   Rules::mplsColl(*this, option, range);
}

}  // namespace Qos::Agent
