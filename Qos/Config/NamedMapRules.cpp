// The elements of the named maps and profiles: one element of a configured
// map copied into the status map of the same name, and the copy of a whole
// configured map, each by its kind's rule. An element mirror whose
// configured or status map is missing skips the element.
#include <algorithm>
#include <utility>

#include "Qos/Config/NamedMaps.h"

#include "Qos/Config/ConfigTrace.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

// The configured and the status map of one name; true when both exist.
template <class E>
struct MapPair {
   Pelko::Ptr<E const> configured;
   Pelko::Ptr<E> status;
   explicit operator bool() const { return configured && status; }
};

template <class E>
MapPair<E> mapPair(Pelko::Ptr<E const> configured, Pelko::Ptr<E> status) {
   return {std::move(configured), std::move(status)};
}

// The traffic classes the whole-map copy visits: those the hardware
// reports, within the range the traffic-class type admits, its unset 16
// included, which a hardware of 17 classes has.
unsigned visitedTrafficClasses(Pelko::Ptr<Qos::HwStatus const> const& hwStatus) {
   unsigned const reported = hwStatus ? hwStatus->numTrafficClasses() : 0;
   return std::min<unsigned>(reported, Qos::TrafficClass::slots);
}

// Every pair of a visited traffic class with drop precedence 0 to 2.
template <class Fn>
void eachVisitedPair(unsigned trafficClasses, Fn&& fn) {
   for (unsigned tc = 0; tc < trafficClasses; ++tc)
      for (unsigned dp = 0; dp <= 2; ++dp)
         fn(Qos::TcDpPair{Qos::TrafficClass(tc), Qos::DropPrecedence(dp)});
}

}  // namespace

// The configured and the status map of `name` in collection `coll`.
#define QOS_CONFIG_SM_MAP_PAIR(coll, name) \
   mapPair(in.config ? in.config->coll(name) : nullptr, in.status ? in.status->coll(name) : nullptr)

// DSCP rewrite maps: an element of DSCP 64 counts as absent singly, but the
// whole-map copy writes whatever is configured.
void handleDscpRewriteMapChange(ConfigInputs const& in, Qos::DscpRewriteMapName const& name,
                                Qos::TcDpPair pair) {
   TRACE_AT(configTracer(), 8, "ConfigSm::handleDscpRewriteMapChange");
   auto const maps = QOS_CONFIG_SM_MAP_PAIR(dscpRewriteMap, name);
   if (!maps) return;
   Qos::Dscp const* dscp = maps.configured->tcToDscpMap(pair);
   if (dscp && dscp->isValid())
      maps.status->tcToDscpMapIs(pair, *dscp);
   else
      maps.status->tcToDscpMapDel(pair);
}

void copyDscpRewriteMap(ConfigInputs const& in, Qos::DscpRewriteMapName const& name,
                        Qos::DscpRewriteMap const&) {
   eachVisitedPair(visitedTrafficClasses(in.hwStatus), [&](Qos::TcDpPair pair) {
      auto const maps = QOS_CONFIG_SM_MAP_PAIR(dscpRewriteMap, name);
      if (!maps) return;
      if (Qos::Dscp const* dscp = maps.configured->tcToDscpMap(pair))
         maps.status->tcToDscpMapIs(pair, *dscp);
      else
         maps.status->tcToDscpMapDel(pair);
   });
}

// TC/DP-to-EXP maps: a present element is written whatever its value.
void handleTcDpToExpNamedMapChange(ConfigInputs const& in, Qos::TcDpToExpMapName const& name,
                                   Qos::TcDpPair pair) {
   TRACE_AT(configTracer(), 8, "ConfigSm::handleTcDpToExpNamedMapChange");
   auto const maps = QOS_CONFIG_SM_MAP_PAIR(tcDpToExpNamedMap, name);
   if (!maps) return;
   if (Qos::Exp const* exp = maps.configured->tcDpToExpMap(pair))
      maps.status->tcDpToExpMapIs(pair, *exp);
   else
      maps.status->tcDpToExpMapDel(pair);
}

void copyTcDpToExpNamedMap(ConfigInputs const& in, Qos::TcDpToExpMapName const& name,
                           Qos::TcDpToExpNamedMap const&) {
   eachVisitedPair(visitedTrafficClasses(in.hwStatus),
                   [&](Qos::TcDpPair pair) { handleTcDpToExpNamedMapChange(in, name, pair); });
}

// CoS-to-TC profiles: elements are never removed from the status; one the
// configuration lacks holds the unset pair.
void handleCosToTcProfileMappingChange(ConfigInputs const& in, Qos::CosToTcProfileName const& name,
                                       Qos::CosDeiPair cosDei) {
   TRACE_AT(configTracer(), 8, "ConfigSm::handleCosToTcProfileMappingChange ( {} , ( {} , {} ) )",
            name, unsigned(cosDei.cos.value()), unsigned(cosDei.dei.value()));
   configTracer().record(8, "ConfigSm::handleCosToTcProfileMappingChange ( {} , ( {} , {} ) )",
                         name, unsigned(cosDei.cos.value()), unsigned(cosDei.dei.value()));
   auto const maps = QOS_CONFIG_SM_MAP_PAIR(cosToTcProfile, name);
   if (!maps) return;
   Qos::TcDpPair const* tcDp = maps.configured->cosToTcDpMap(cosDei);
   maps.status->cosToTcDpMapIs(cosDei, tcDp ? *tcDp : Qos::TcDpPair{});
}

void copyCosToTcProfile(ConfigInputs const& in, Qos::CosToTcProfileName const& name,
                        Qos::CosToTcProfile const& configured) {
   configured.cosToTcDpMapForEach([&](Qos::CosDeiPair const& cosDei, auto const&) {
      handleCosToTcProfileMappingChange(in, name, cosDei);
   });
}

// EXP-to-TC profiles: every index of the table is written, the unset EXP
// included.
void handleExpToTcProfileMappingChange(ConfigInputs const& in, Qos::ExpToTcProfileName const& name,
                                       Qos::Exp exp) {
   TRACE_AT(configTracer(), 8, "ConfigSm::handleExpToTcProfileMappingChange ( {} , {} )", name,
            unsigned(exp.value()));
   configTracer().record(8, "ConfigSm::handleExpToTcProfileMappingChange ( {} , {} )", name,
                         unsigned(exp.value()));
   auto const maps = QOS_CONFIG_SM_MAP_PAIR(expToTcProfile, name);
   if (!maps) return;
   maps.status->expToTcDpMapIs(exp, maps.configured->expToTcDpMap(exp));
}

void copyExpToTcProfile(ConfigInputs const& in, Qos::ExpToTcProfileName const& name,
                        Qos::ExpToTcProfile const&) {
   for (std::size_t i = 0; i < Qos::Exp::slots; ++i)
      handleExpToTcProfileMappingChange(in, name, Qos::Exp(i));
}

// TC-to-CoS maps: an element the configuration lacks is written as the
// invalid pair, never removed.
void handleTcToCosMapChange(ConfigInputs const& in, Qos::TcToCosMapName const& name,
                            Qos::TcDpPair pair) {
   auto const maps = QOS_CONFIG_SM_MAP_PAIR(tcToCosNamedMap, name);
   if (!maps) return;
   Qos::CosDeiPair const* cosDei = maps.configured->tcToCosNamedMap(pair);
   maps.status->tcToCosNamedMapIs(pair, cosDei ? *cosDei : Qos::CosDeiPair{});
}

void copyTcToCosNamedMap(ConfigInputs const& in, Qos::TcToCosMapName const& name,
                         Qos::TcToCosNamedMap const& configured) {
   configured.tcToCosNamedMapForEach(
       [&](Qos::TcDpPair const& pair, auto const&) { handleTcToCosMapChange(in, name, pair); });
}

// DSCP-to-TC and DSCP-to-DSCP maps: a new status map starts unset and takes
// its slots one by one; every slot is written, the unset value included.
void handleDscpToTcMapChange(ConfigInputs const& in, Qos::DscpToTcMapName const& name,
                             Qos::Dscp dscp) {
   TRACE_AT(configTracer(), 8, "ConfigSm::handleDscpToTcMapChange {} {}", name,
            unsigned(dscp.value()));
   auto const maps = QOS_CONFIG_SM_MAP_PAIR(dscpToTcNamedMap, name);
   if (!maps) return;
   maps.status->dscpToTcDpNamedMapIs(dscp, maps.configured->dscpToTcDpNamedMap(dscp));
}

void copyDscpToTcNamedMap(ConfigInputs const&, Qos::DscpToTcMapName const&,
                          Qos::DscpToTcNamedMap const&) {}

void handleDscpToDscpMapChange(ConfigInputs const& in, Qos::DscpToDscpMapName const& name,
                               Qos::Dscp dscp) {
   TRACE_AT(configTracer(), 8, "ConfigSm::handleDscpToDscpMapChange {} {}", name,
            unsigned(dscp.value()));
   auto const maps = QOS_CONFIG_SM_MAP_PAIR(dscpToDscpNamedMap, name);
   if (!maps) return;
   maps.status->inDscpToOutDscpMapIs(dscp, maps.configured->inDscpToOutDscpMap(dscp));
}

void copyDscpToDscpNamedMap(ConfigInputs const&, Qos::DscpToDscpMapName const&,
                            Qos::DscpToDscpNamedMap const&) {}

#undef QOS_CONFIG_SM_MAP_PAIR

}  // namespace Qos::Agent
