// The string, integer, built-in, DSCP/ECN and MPLS traffic-class values of
// a clause mirrored into its status clause.
#include "Qos/ClassMap/ClassMapMirror.h"
#include "Qos/ClassMap/ClassMapTrace.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace M = ClassMapMirror;

namespace {

void copyDscpColl(Qos::ClassMapMatchDscpEcn& s, Qos::ClassMapMatchDscpEcn const& c) {
   c.dscpCollForEach([&](Qos::DscpRange const& r, bool v) { s.dscpCollIs(r, v); });
}
void copyMplsColl(Qos::ClassMapMatchMplsTrafficClass& s,
                  Qos::ClassMapMatchMplsTrafficClass const& c) {
   c.mplsTrafficClassCollForEach(
       [&](Qos::MplsTrafficClassRange const& r, bool v) { s.mplsTrafficClassCollIs(r, v); });
}

}  // namespace

// "ClassMapConfigSm( name, type )::handler( option )".
#define QOS_CMAP_VALUE_TRACE(handler)                                                          \
   TRACE_AT(classMapTracer(), 8, "ClassMapConfigSm( {}, {} )::" #handler "( {} )", cmapName(), \
            mapType(), option);                                                                \
   classMapTracer().record(                                                                    \
       8, "void Qos::Agent::ClassMapConfigSm::" #handler "(Qos::ClassMapMatchOption) {}", option)

void ClassMapConfigSm::handleClassMapMatchStrValue(Option option) {
   QOS_CMAP_VALUE_TRACE(handleClassMapMatchStrValue);
   M::clause(*this, option, [](auto& s, auto const& c) { s.strValueIs(c.strValue()); });
}

void ClassMapConfigSm::handleClassMapMatchIntValue(Option option) {
   QOS_CMAP_VALUE_TRACE(handleClassMapMatchIntValue);
   M::clause(*this, option, [](auto& s, auto const& c) { s.intValueIs(c.intValue()); });
}

void ClassMapConfigSm::handleClassMapMatchIntColl(Option option, Pelko::U32 key) {
   TRACE_AT(classMapTracer(), 8,
            "ClassMapConfigSm( {}, {} )::handleClassMapMatchIntColl ( {}, {} ) ", cmapName(),
            mapType(), option, key);
   classMapTracer().record(
       8,
       "void Qos::Agent::ClassMapConfigSm::handleClassMapMatchIntColl(Qos::ClassMapMatchOption, "
       "U32) {} {}",
       option, key);
   M::clause(*this, option, [&](auto& s, auto const& c) {
      M::entry(
          c.intColl(key), [&](Pelko::U32 v) { s.intCollIs(key, v); }, [&] { s.intCollDel(key); });
   });
}

void ClassMapConfigSm::handleBuiltInClassMatchValue(Option option) {
   QOS_CMAP_VALUE_TRACE(handleBuiltInClassMatchValue);
   M::clause(*this, option, [](auto& s, auto const& c) {
      s.builtInClassMatchValueIs(c.builtInClassMatchValue());
   });
}

void ClassMapConfigSm::handleClassMapMatchDscpEcnValue(Option option) {
   QOS_CMAP_VALUE_TRACE(handleClassMapMatchDscpEcnValue);
   M::value<M::DscpEcn>(*this, option, copyDscpColl);
}

void ClassMapConfigSm::handleClassMapMatchDscp(Option option) {
   QOS_CMAP_VALUE_TRACE(handleClassMapMatchDscp);
   M::field<M::DscpEcn>(*this, option, [](auto& s, auto const& c) { s.dscpIs(c.dscp()); });
}

void ClassMapConfigSm::handleClassMapMatchEcn(Option option) {
   QOS_CMAP_VALUE_TRACE(handleClassMapMatchEcn);
   M::field<M::DscpEcn>(*this, option, [](auto& s, auto const& c) { s.ecnIs(c.ecn()); });
}

void ClassMapConfigSm::handleDscpEcnNameValid(Option option) {
   QOS_CMAP_VALUE_TRACE(handleDscpEcnNameValid);
   M::field<M::DscpEcn>(*this, option,
                        [](auto& s, auto const& c) { s.dscpNameValidIs(c.dscpNameValid()); });
}

void ClassMapConfigSm::handleDscpEcnTosId(Option option) {
   QOS_CMAP_VALUE_TRACE(handleDscpEcnTosId);
   M::field<M::DscpEcn>(*this, option, [](auto& s, auto const& c) { s.tosIdIs(c.tosId()); });
}

void ClassMapConfigSm::handleDscpEcnTosMask(Option option) {
   QOS_CMAP_VALUE_TRACE(handleDscpEcnTosMask);
   M::field<M::DscpEcn>(*this, option, [](auto& s, auto const& c) { s.tosMaskIs(c.tosMask()); });
}

void ClassMapConfigSm::handleDscpColl(Option option, Qos::DscpRange range) {
   QOS_CMAP_VALUE_TRACE(handleDscpColl);
   M::field<M::DscpEcn>(*this, option, [&](auto& s, auto const& c) {
      M::entry(
          c.dscpColl(range), [&](bool v) { s.dscpCollIs(range, v); },
          [&] { s.dscpCollDel(range); });
   });
}

void ClassMapConfigSm::handleClassMapMatchMplsTrafficClassVal(Option option) {
   QOS_CMAP_VALUE_TRACE(handleClassMapMatchMplsTrafficClassVal);
   M::value<M::MplsTrafficClass>(*this, option, copyMplsColl);
}

void ClassMapConfigSm::handleMplsTrafficClassIsValid(Option option) {
   QOS_CMAP_VALUE_TRACE(handleMplsTrafficClassIsValid);
   M::field<M::MplsTrafficClass>(*this, option,
                                 [](auto& s, auto const& c) { s.isValidIs(c.isValid()); });
}

void ClassMapConfigSm::handleMplsTrafficClassColl(Option option, Qos::MplsTrafficClassRange range) {
   QOS_CMAP_VALUE_TRACE(handleMplsTrafficClassColl);
   M::field<M::MplsTrafficClass>(*this, option, [&](auto& s, auto const& c) {
      M::entry(
          c.mplsTrafficClassColl(range), [&](bool v) { s.mplsTrafficClassCollIs(range, v); },
          [&] { s.mplsTrafficClassCollDel(range); });
   });
}

}  // namespace Qos::Agent
