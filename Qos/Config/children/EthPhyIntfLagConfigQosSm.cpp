// A port's LAG membership: the status re-resolution when it joins, leaves
// or changes its LAG, and the moves of its service-policy memberships and
// of its interface policers.
#include "Qos/Config/children/EthPhyIntfLagConfigQosSm.h"

#include <optional>
#include <ostream>

#include "Qos/Config/ConfigTrace.h"
#include "model/Qos/IntfClassification.h"
#include "model/Qos/NamedMapEntities.h"
#include "model/Qos/PolicingEntities.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

Trace::Facility& tracer() {
   return configTracer();
}

// The pair the interface-policing machine is handed for a configured
// policer key when `processed` (the port or a LAG) gives up or takes the
// policers concerning it; none when the key does not concern it. A LAG's
// policers are applied to the port as the pair {port, LAG part}.
std::optional<Qos::IntfPairKey> policerPairFor(Plexa::IntfId const& processed,
                                               Qos::IntfPairKey const& key,
                                               Plexa::IntfId const& port) {
   if (Qos::isLagPort(processed)) {
      if (key.lagIntf.empty() || Plexa::SubIntfId::parentIntfId(key.lagIntf) != processed)
         return std::nullopt;
      return Qos::IntfPairKey(port, key.lagIntf);
   }
   if (!key.lagIntf.empty() || Plexa::SubIntfId::parentIntfId(key.memberIntf) != processed)
      return std::nullopt;
   return key;
}

}  // namespace

EthPhyIntfLagConfigQosSm::EthPhyIntfLagConfigQosSm(
    Pelko::Ptr<Lag::EthPhyIntfLagConfig const> const& ethPhyIntfLagConfig, ConfigOwner* configSm)
    : ChildSm(ethPhyIntfLagConfig, configSm) {
   handleInitialized();
}

Plexa::IntfId EthPhyIntfLagConfigQosSm::intfId() const {
   return ethPhyIntfLagConfig() ? ethPhyIntfLagConfig()->intfId() : Plexa::IntfId();
}

Plexa::IntfId EthPhyIntfLagConfigQosSm::cachedLag() const {
   return lag_ ? lag_->intfId() : Plexa::IntfId();
}

// Looked up afresh: once the entry has gone (doCleanup) there is none.
Plexa::IntfId EthPhyIntfLagConfigQosSm::currentLag() const {
   auto const& lagInput = configSm() ? configSm()->inputs().lagInputConfig : nullptr;
   auto const entry = lagInput ? lagInput->phyIntf(intfId()) : nullptr;
   auto const lag = entry ? entry->lag() : nullptr;
   return lag ? lag->intfId() : Plexa::IntfId();
}

void EthPhyIntfLagConfigQosSm::handleInitialized() {
   TRACE_AT(tracer(), 8, "EthPhyIntfLagConfigQosSm( {} )::handleInitialized", intfId());
   handleLag();
}

void EthPhyIntfLagConfigQosSm::doCleanup() {
   TRACE_AT(tracer(), 8, "EthPhyIntfLagConfigQosSm( {} )::doCleanup", intfId());
   handleLag();
}

// Every step compares against the LAG of the previous run: the cache is
// refreshed last.
void EthPhyIntfLagConfigQosSm::handleLag() {
   TRACE_AT(tracer(), 8, "EthPhyIntfLagConfigQosSm( {} )::handleLag", intfId());
   tracer().record(8, "handleLag {}", intfId().shortName());
   PELKO_ASSERT_MSG(!Qos::isPeerEthernet(intfId()), "!isPeerEthernet( intfId() )");
   if (!configSm()) return;
   handleMemberIntfConfig();
   handleMemberSPCfg();
   handleMemberIntfPolicingCfg();
   TRACE_AT(tracer(), 5, "Cache the current port-channel association");
   lag_ = ethPhyIntfLagConfig() ? ethPhyIntfLagConfig()->lag() : nullptr;
}

void EthPhyIntfLagConfigQosSm::handleMemberIntfConfig() {
   TRACE_AT(tracer(), 8, "EthPhyIntfLagConfigQosSm( {} )::handleMemberIntfConfig", intfId());
   tracer().record(8, "handleMemberIntfConfig {}", intfId().shortName());
   configSm()->updateIntfStatus(intfId());
   configSm()->updateEcnCounterIntfStatus(intfId());
}

template <class Move>
bool EthPhyIntfLagConfigQosSm::membershipMoves(bool keepOldLag, Move&& move) const {
   Plexa::IntfId const oldLag = cachedLag();
   Plexa::IntfId const newLag = currentLag();
   if (oldLag == newLag) {
      TRACE_AT(tracer(), 8, "{} association with LAG didn't change. Nothing to do.", intfId());
      return false;
   }
   if (!oldLag.empty() && !keepOldLag) move(oldLag, false);
   if (!newLag.empty()) {
      if (oldLag.empty()) move(intfId(), false);
      move(newLag, true);
   } else {
      move(intfId(), true);
   }
   return true;
}

// Only QoS service policies configured on the port itself are left on
// joining and taken back on leaving; those of the LAG and its
// sub-interfaces move whatever their map type. A control-plane or PDP
// policy of the LAG takes the port from the one configured on the port
// itself, and gives it back, as it adds and removes the port's pair.
void EthPhyIntfLagConfigQosSm::handleMemberSPCfg() {
   TRACE_AT(tracer(), 8, "EthPhyIntfLagConfigQosSm( {} )::handleMemberSPCfg", intfId());
   tracer().record(8, "handleMemberSPCfg {}", intfId().shortName());
   handleMemberSPCfgTypeDir(Qos::MapType::mapQos_, Qos::Direction::directionInput_);
   handleMemberSPCfgTypeDir(Qos::MapType::mapQos_, Qos::Direction::directionOutput_);
}

void EthPhyIntfLagConfigQosSm::handleMemberSPCfgTypeDir(Qos::MapType mapType,
                                                        Qos::Direction direction) {
   TRACE_AT(tracer(), 8, "EthPhyIntfLagConfigQosSm( {} )::handleMemberSPCfgTypeDir : {} {}",
            intfId(), toString(mapType), toString(direction));
   tracer().record(8, "handleMemberSPCfgTypeDir {} {} {}", intfId().shortName(),
                   static_cast<int>(mapType), static_cast<int>(direction));
   membershipMoves(false, [&](Plexa::IntfId const& spIntfId, bool add) {
      handleIntfSPCfgTypeDir(spIntfId, mapType, direction, add);
   });
}

void EthPhyIntfLagConfigQosSm::handleIntfSPCfgTypeDir(Plexa::IntfId const& spIntfId,
                                                      Qos::MapType mapType,
                                                      Qos::Direction direction, bool add) {
   TRACE_AT(tracer(), 8,
            "EthPhyIntfLagConfigQosSm( {} )::handleIntfSPCfgTypeDir : {}, {} ) {} pmap on {}",
            intfId(), toString(mapType), toString(direction), add ? "add to" : "del from",
            spIntfId);
   tracer().record(8, "handleIntfSPCfgTypeDir {} {} {} {}", intfId().shortName(),
                   static_cast<int>(mapType), static_cast<int>(direction), spIntfId.shortName());
   if (!Qos::isLagPort(spIntfId)) return handleOwnSPCfg(spIntfId, mapType, direction, add);
   // The service policies that list the LAG or its sub-interfaces, by the
   // owner's index: the other LAGs' sub-interfaces are not met.
   configSm()->forEachServicePolicyOfLag(spIntfId, [&](Qos::ServicePolicyKey const& key,
                                                       Plexa::IntfId const& listed) {
      if (Plexa::SubIntfId::isSubIntfId(listed))
         TRACE_AT(tracer(), 8,
                  "EthPhyIntfLagConfigQosSm( {} )::handleIntfSPCfgTypeDir : {} is sub-intf of {}",
                  intfId(), listed, Plexa::SubIntfId::parentIntfId(listed));
      configSm()->servicePolicyIntfIs(key, intfId(), listed, add);
   });
}

// The port's own service policy of that map type and direction, as the
// pair without LAG part.
void EthPhyIntfLagConfigQosSm::handleOwnSPCfg(Plexa::IntfId const& spIntfId, Qos::MapType mapType,
                                              Qos::Direction direction, bool add) {
   auto const found = configSm()->findIntfServicePolicy(spIntfId, mapType, direction);
   if (!found) {
      TRACE_AT(tracer(), 8,
               "EthPhyIntfLagConfigQosSm( {} )::handleIntfSPCfgTypeDir ( {} service-policy config "
               "not found. Nothing to do. )",
               intfId(), spIntfId);
      return;
   }
   TRACE_AT(tracer(), 8,
            "EthPhyIntfLagConfigQosSm( {} )::handleIntfSPCfgTypeDir : {} intf {} service-policy "
            "config found",
            intfId(), found.spKey, spIntfId);
   bool const moved = configSm()->servicePolicyIntfIs(found.spKey, intfId(), Plexa::IntfId(), add);
   PELKO_ASSERT_MSG(moved, "intfSpCfgSm");
}

// The moves wait for the hardware; a move skipped before it is ready is
// not made up for, as the cache is refreshed all the same.
void EthPhyIntfLagConfigQosSm::handleMemberIntfPolicingCfg() {
   TRACE_AT(tracer(), 8,
            "void Qos::Agent::EthPhyIntfLagConfigQosSm::handleMemberIntfPolicingCfg(): ");
   if (!configSm()) return;
   auto const& hw = configSm()->inputs().hwStatus;
   if (!hw || !(hw->hwInitialized() || hw->intfPolicingEarlyStart())) {
      TRACE_AT(tracer(), 8, "hwInitialized status is not yet populated");
      return;
   }
   membershipMoves(hw->intfPolicingAggregateLag(),
                   [&](Plexa::IntfId const& intf, bool add) { handleIntfPolicingCfg(intf, add); });
}

// The keys the interface carries, direction by direction, as the
// interface-policing machine indexes them: a port's moves cost the
// policers that concern it, not every configured one.
void EthPhyIntfLagConfigQosSm::handleIntfPolicingCfg(Plexa::IntfId const& intf, bool add) {
   configSm()->intfPolicerKeysOf(
       intf, [&](Qos::IntfPairKey const& key, InterfacePolicing::PolicerDir dir) {
          doProcessIntfPolicingCfg(intf, key, add, dir);
       });
}

void EthPhyIntfLagConfigQosSm::doProcessIntfPolicingCfg(Plexa::IntfId const& intf,
                                                        Qos::IntfPairKey const& intfPairKey,
                                                        bool add,
                                                        InterfacePolicing::PolicerDir dir) {
   TRACE_AT(tracer(), 8,
            "void Qos::Agent::EthPhyIntfLagConfigQosSm::doProcessIntfPolicingCfg(Plexa::IntfId, "
            "const Qos::IntfPairKey&, bool, InterfacePolicing::PolicerDir):  ( {}, add: {} )",
            intf, add);
   auto const pair = policerPairFor(intf, intfPairKey, intfId());
   if (!pair) return;
   if (add)
      configSm()->handleIntfPolicerChange(*pair, dir);
   else
      configSm()->handleIntfPolicerDeletion(*pair, dir);
}

std::ostream& operator<<(std::ostream& os, EthPhyIntfLagConfigQosSm const& sm) {
   return os << "EthPhyIntfLagConfigQosSm( " << sm.intfId() << " )::";
}

}  // namespace Qos::Agent
