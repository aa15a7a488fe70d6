// The layer-2 values of a clause mirrored into its status clause: VLAN,
// inner VLAN, CoS, inner CoS and DEI.
#include "Qos/ClassMap/ClassMapMirror.h"
#include "Qos/ClassMap/ClassMapTrace.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace M = ClassMapMirror;

namespace {

void copyVlanColl(Qos::ClassMapMatchVlan& s, Qos::ClassMapMatchVlan const& c) {
   c.vlanCollForEach([&](Qos::VlanRange const& r, bool v) { s.vlanCollIs(r, v); });
}
void copyInnerVlanColl(Qos::ClassMapMatchInnerVlan& s, Qos::ClassMapMatchInnerVlan const& c) {
   c.innerVlanCollForEach([&](Qos::VlanRange const& r) { s.innerVlanCollIs(r); });
}
void copyCosColl(Qos::ClassMapMatchCos& s, Qos::ClassMapMatchCos const& c) {
   c.cosCollForEach([&](Qos::CosRange const& r, bool v) { s.cosCollIs(r, v); });
}
void copyInnerCosColl(Qos::ClassMapMatchInnerCos& s, Qos::ClassMapMatchInnerCos const& c) {
   c.innerCosCollForEach([&](Qos::InnerCosRange const& r, bool v) { s.innerCosCollIs(r, v); });
}

}  // namespace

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

void ClassMapConfigSm::handleClassMapMatchVlanValue(Option option) {
   QOS_CMAP_VLAN_TRACE(handleClassMapMatchVlanValue);
   M::value<M::Vlan>(*this, option, copyVlanColl);
}

void ClassMapConfigSm::handleClassMapMatchVlan(Option option) {
   QOS_CMAP_VLAN_TRACE(handleClassMapMatchVlan);
   M::field<M::Vlan>(*this, option, [](auto& s, auto const& c) { s.vlanIs(c.vlan()); });
}

void ClassMapConfigSm::handleClassMapMatchVlanMask(Option option) {
   QOS_CMAP_VLAN_TRACE(handleClassMapMatchVlanMask);
   M::field<M::Vlan>(*this, option, [](auto& s, auto const& c) { s.vlanMaskIs(c.vlanMask()); });
}

void ClassMapConfigSm::handleClassMapMatchVlanMaskValid(Option option) {
   QOS_CMAP_VLAN_TRACE(handleClassMapMatchVlanMaskValid);
   M::field<M::Vlan>(*this, option, [](auto& s, auto const& c) { s.maskValidIs(c.maskValid()); });
}

void ClassMapConfigSm::handleClassMapMatchVlanColl(Option option, Qos::VlanRange range) {
   QOS_CMAP_VLAN_TRACE(handleClassMapMatchVlanColl);
   M::field<M::Vlan>(*this, option, [&](auto& s, auto const& c) {
      M::entry(
          c.vlanColl(range), [&](bool v) { s.vlanCollIs(range, v); },
          [&] { s.vlanCollDel(range); });
   });
}

void ClassMapConfigSm::handleClassMapMatchInnerVlanValue(Option option) {
   QOS_CMAP_INNER_VLAN_TRACE(handleClassMapMatchInnerVlanValue, "(Qos::ClassMapMatchOption)");
   M::value<M::InnerVlan>(*this, option, copyInnerVlanColl);
}

void ClassMapConfigSm::handleClassMapMatchInnerVlan(Option option) {
   QOS_CMAP_INNER_VLAN_TRACE(handleClassMapMatchInnerVlan, "(Qos::ClassMapMatchOption)");
   M::field<M::InnerVlan>(*this, option,
                          [](auto& s, auto const& c) { s.innerVlanIs(c.innerVlan()); });
}

void ClassMapConfigSm::handleClassMapMatchInnerVlanMask(Option option) {
   QOS_CMAP_INNER_VLAN_TRACE(handleClassMapMatchInnerVlanMask, "(Qos::ClassMapMatchOption)");
   M::field<M::InnerVlan>(*this, option,
                          [](auto& s, auto const& c) { s.innerVlanMaskIs(c.innerVlanMask()); });
}

void ClassMapConfigSm::handleClassMapMatchInnerVlanMaskValid(Option option) {
   QOS_CMAP_INNER_VLAN_TRACE(handleClassMapMatchInnerVlanMaskValid, "(Qos::ClassMapMatchOption)");
   M::field<M::InnerVlan>(*this, option,
                          [](auto& s, auto const& c) { s.maskValidIs(c.maskValid()); });
}

// An inner VLAN range is mirrored as membership only.
void ClassMapConfigSm::handleClassMapMatchInnerVlanColl(Option option, Qos::VlanRange range) {
   TRACE_AT(classMapTracer(), 8,
            "void Qos::Agent::ClassMapConfigSm::handleClassMapMatchInnerVlanColl("
            "Qos::ClassMapMatchOption, Qos::VlanRange): option: {}",
            option);
   classMapTracer().record(8,
                           "void Qos::Agent::ClassMapConfigSm::handleClassMapMatchInnerVlanColl("
                           "Qos::ClassMapMatchOption, Qos::VlanRange): option: {}",
                           option);
   M::field<M::InnerVlan>(*this, option, [&](auto& s, auto const& c) {
      if (c.innerVlanColl(range))
         s.innerVlanCollIs(range);
      else
         s.innerVlanCollDel(range);
   });
}

void ClassMapConfigSm::handleClassMapMatchCosValue(Option option) {
   QOS_CMAP_COS_TRACE(handleClassMapMatchCosValue);
   M::value<M::Cos>(*this, option, copyCosColl);
}

void ClassMapConfigSm::handleClassMapMatchCosColl(Option option, Qos::CosRange range) {
   QOS_CMAP_COS_TRACE(handleClassMapMatchCosColl);
   M::field<M::Cos>(*this, option, [&](auto& s, auto const& c) {
      M::entry(
          c.cosColl(range), [&](bool v) { s.cosCollIs(range, v); }, [&] { s.cosCollDel(range); });
   });
}

void ClassMapConfigSm::handleClassMapMatchInnerCosValue(Option option) {
   QOS_CMAP_COS_TRACE(handleClassMapMatchInnerCosValue);
   M::value<M::InnerCos>(*this, option, copyInnerCosColl);
}

void ClassMapConfigSm::handleClassMapMatchInnerCosColl(Option option, Qos::InnerCosRange range) {
   QOS_CMAP_COS_TRACE(handleClassMapMatchInnerCosColl);
   M::field<M::InnerCos>(*this, option, [&](auto& s, auto const& c) {
      M::entry(
          c.innerCosColl(range), [&](bool v) { s.innerCosCollIs(range, v); },
          [&] { s.innerCosCollDel(range); });
   });
}

void ClassMapConfigSm::handleClassMapMatchDeiValue(Option option) {
   QOS_CMAP_COS_TRACE(handleClassMapMatchDeiValue);
   M::clause(*this, option, [](Qos::ClassMapMatch& s, Qos::ClassMapMatch const& c) {
      if (c.deiValue())
         s.deiValueIs(*c.deiValue());
      else
         s.deiValueDel();
   });
}

}  // namespace Qos::Agent
