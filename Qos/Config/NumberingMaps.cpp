// The LAG and sub-interface numbering maps: which port is in which LAG, and
// which sub-interface numbers exist under each port and each LAG. A number
// is the part after the dot of a sub-interface's name; a key's entry exists
// exactly while its set holds a number.
#include "Qos/Config/NumberingMaps.h"

#include <string>

#include "Qos/Config/ConfigTrace.h"
#include "model/Qos/IntfClassification.h"
#include "platform/Kiv/KeyText.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Toggle/Toggle.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

using Pelko::U32;

// The four overloads let numberIs treat the entity types alike, though their setters differ in
// name and in arguments.
void insertNumber(Qos::IntfToSubIntfNumMap& e, U32 n) {
   e.subIntfNumIs(n);
}
void insertNumber(Qos::LagToLagSubIntfNumMap& e, U32 n) {
   e.lagSubIntfNumIs(n);
}
// This setter takes a value beside the number. Membership is stored as true, and a number leaves
// through subIntfNumDel rather than by storing false.
void insertNumber(Qos::SubIntf::IntfSchGroupToSubIntfNumMap& e, U32 n) {
   e.subIntfNumIs(n, true);
}
void insertNumber(Qos::LagSubIntf::IntfToLagSubIntfNumMap& e, U32 n) {
   e.lagSubIntfNumIs(n, true);
}

// Removes the number; true when the set is empty afterwards.
bool eraseNumber(Qos::IntfToSubIntfNumMap& e, U32 n) {
   // The size is read after the removal: {5, 7} less 5 leaves one number and gives false, while
   // {7} less 7 gives true and makes numberIs drop the entry.
   e.subIntfNumDel(n);
   return e.subIntfNumSize() == 0;
}
bool eraseNumber(Qos::LagToLagSubIntfNumMap& e, U32 n) {
   e.lagSubIntfNumDel(n);
   return e.lagSubIntfNumSize() == 0;
}
bool eraseNumber(Qos::SubIntf::IntfSchGroupToSubIntfNumMap& e, U32 n) {
   e.subIntfNumDel(n);
   return e.subIntfNumSize() == 0;
}
bool eraseNumber(Qos::LagSubIntf::IntfToLagSubIntfNumMap& e, U32 n) {
   e.lagSubIntfNumDel(n);
   return e.lagSubIntfNumSize() == 0;
}

// The rule of every set: adding makes the key's entry (make) when absent and
// inserts the number; removing takes the number out and the entry (drop)
// with the set's last number.
template <class Entry, class Make, class Drop>
void numberIs(Pelko::Ptr<Entry> entry, U32 num, bool add, Make&& make, Drop&& drop) {
   // With no entry yet, adding 10 makes one holding {10} and adding 20 reuses it. Removing 10
   // leaves {20}, and removing 20 empties the set and calls drop. A removal for a key without an
   // entry makes nothing.
   if (add) {
      // entry is this function's own copy of the pointer, so the assignment does not reach the
      // caller. make itself has to put the new entity into its map.
      if (!entry) entry = make();
      insertNumber(*entry, num);
   } else if (entry && eraseNumber(*entry, num)) {
      drop();
   }
}

// Callers trace before their assertions and early returns, so an update that then records nothing
// still shows in the trace.
void traceUpdate(char const* op, Plexa::IntfId const& intf, char const* numName, U32 num,
                 bool add) {
   TRACE_AT(configTracer(), 8, "ConfigSm::{} ( intfId = {}, {} = {} ) add: {}", op, intf, numName,
            num, add);
   TRACE_AT(configTracer(), 8, "{} {} = {}", add ? "Adding" : "Deleting", numName, num);
}

bool sharedShapingOnLagSubIntf() {
   return getToggleState("SharedShapingOnLagSubIntf");
}

}  // namespace

// This writes the output map only. getLagIntfId answers from the LAG input and does not read what
// is stored here.
void NumberingMaps::updateIntfToLagMap(Plexa::IntfId intfId, Plexa::IntfId lagIntfId) {
   TRACE_AT(configTracer(), 8, "ConfigSm::updateIntfToLagMap ( intfId = {}, lagIntfId = {} )",
            intfId, lagIntfId);
   if (!in_.intfToLagMap) return;
   // An empty LAG id says the port is in no LAG, so its entry is removed instead of being kept
   // with an empty value.
   if (lagIntfId.empty()) {
      TRACE_AT(configTracer(), 8, "Deleting intfId = {}", intfId);
      in_.intfToLagMap->portToLagDel(intfId);
   } else {
      TRACE_AT(configTracer(), 8, "Updating intfId = {}", intfId);
      in_.intfToLagMap->portToLagIs(intfId, lagIntfId);
   }
}

// The key is the parent port and the number is passed apart: for Ethernet1.20 the caller gives
// Ethernet1 and 20. The assertions hold callers to that.
void NumberingMaps::updateIntfToSubIntfNumMap(Plexa::IntfId intfId, U32 subIntfNum, bool add) {
   traceUpdate("updateIntfToSubIntfNumMap", intfId, "subIntfNum", subIntfNum, add);
   PELKO_ASSERT_MSG(Plexa::EthIntfId::isEthIntfId(intfId),
                    "Plexa::EthIntfId::isEthIntfId( intfId )");
   PELKO_ASSERT_MSG(!Plexa::EthIntfId::subIntf(intfId), "!Plexa::EthIntfId::subIntf( intfId )");
   if (!in_.intfToSubIntfNumMap) return;
   // These entries live in the map reached through in_, not in this object, so delAll leaves them
   // standing.
   auto& out = *in_.intfToSubIntfNumMap;
   numberIs(
       out.intfToSubIntfNumMap(intfId), subIntfNum, add,
       [&] { return out.intfToSubIntfNumMapIs(intfId); },
       [&] { out.intfToSubIntfNumMapDel(intfId); });
}

// An empty group names no scheduling group: nothing to record.
void NumberingMaps::updateIntfSchGroupToSubIntfNumMap(Plexa::IntfId intfId,
                                                      Pelko::String const& group, U32 subIntfNum,
                                                      bool add) {
   traceUpdate("updateIntfSchGroupToSubIntfNumMap", intfId, "subIntfNum", subIntfNum, add);
   PELKO_ASSERT_MSG(Plexa::EthIntfId::isEthIntfId(intfId),
                    "Plexa::EthIntfId::isEthIntfId( intfId )");
   PELKO_ASSERT_MSG(!Plexa::EthIntfId::subIntf(intfId), "!Plexa::EthIntfId::subIntf( intfId )");
   if (group.empty()) return;
   // Port and group together form the key, and one call touches one key. Moving a sub-interface to
   // another group therefore takes a removal under the old group and an addition under the new
   // one.
   IntfSchedulingGroup const key(intfId, group);
   numberIs(
       intfSchGroupToSubIntfNumMap(key), subIntfNum, add,
       [&] { return intfSchGroupToSubIntfNumMapIs(key); },
       [&] { intfSchGroupToSubIntfNumMapDel(key); });
}

// The entries are kept in this object, so there is no output map to test for. The key is taken as
// given, with no assertion on its kind.
void NumberingMaps::updateIntfToLagSubIntfNumMap(Plexa::IntfId intfId, U32 lagSubIntfNum,
                                                 bool add) {
   traceUpdate("updateIntfToLagSubIntfNumMap", intfId, "lagSubIntfNum", lagSubIntfNum, add);
   numberIs(
       intfToLagSubIntfNumMap(intfId), lagSubIntfNum, add,
       [&] { return intfToLagSubIntfNumMapIs(intfId); },
       [&] { intfToLagSubIntfNumMapDel(intfId); });
}

// intfId is the LAG itself here, not a member port: Port-Channel5.100 is recorded as 100 under
// Port-Channel5.
void NumberingMaps::updateLagToLagSubIntfNumMap(Plexa::IntfId intfId, U32 lagSubIntfNum, bool add) {
   traceUpdate("updateLagToLagSubIntfNumMap", intfId, "lagSubIntfNum", lagSubIntfNum, add);
   PELKO_ASSERT_MSG(Plexa::PortChannelIntfId::isPortChannelIntfId(intfId),
                    "Plexa::PortChannelIntfId::isPortChannelIntfId( intfId )");
   PELKO_ASSERT_MSG(!Plexa::PortChannelIntfId::subIntf(intfId),
                    "!Plexa::PortChannelIntfId::subIntf( intfId )");
   if (!in_.lagPortToLagSubIntfNumMap) return;
   auto& out = *in_.lagPortToLagSubIntfNumMap;
   numberIs(
       out.lagToLagSubIntfMap(intfId), lagSubIntfNum, add,
       [&] { return out.lagToLagSubIntfMapIs(intfId); },
       [&] { out.lagToLagSubIntfMapDel(intfId); });
}

void NumberingMaps::updateLagToSharedShapingLagSubIntfMap(Plexa::IntfId lagIntfId,
                                                          U32 lagSubIntfNum, bool add,
                                                          bool shapeRateShared) {
   // With the toggle off the call ends before the assertions and the trace, and an addition and a
   // removal alike change nothing.
   if (!sharedShapingOnLagSubIntf()) return;
   PELKO_ASSERT_MSG(Plexa::PortChannelIntfId::isPortChannelIntfId(lagIntfId),
                    "Plexa::PortChannelIntfId::isPortChannelIntfId( lagIntfId )");
   PELKO_ASSERT_MSG(!Plexa::PortChannelIntfId::subIntf(lagIntfId),
                    "!Plexa::PortChannelIntfId::subIntf( lagIntfId )");
   // A number belongs here only while its sub-interface exists and its shape rate is shared. For
   // number 30, add with shapeRateShared inserts it; add without shapeRateShared counts as a
   // removal, and takes the LAG's entry too if 30 was its last number.
   bool const adding = add && shapeRateShared;
   TRACE_AT(configTracer(), 8,
            "ConfigSm::updateLagToSharedShapingLagSubIntfMap {} lagSubIntfNum = "
            "{} on {}",
            adding ? " Adding" : " Deleting", lagSubIntfNum, lagIntfId);
   numberIs(
       lagToSharedShapingLagSubIntfMap(lagIntfId), lagSubIntfNum, adding,
       [&] { return lagToSharedShapingLagSubIntfMapIs(lagIntfId); },
       [&] { lagToSharedShapingLagSubIntfMapDel(lagIntfId); });
}

// Asked many times per interface a reaction resolves: answered from the
// index (hashed) while it follows the input, else from the input.
Plexa::IntfId NumberingMaps::getLagIntfId(Plexa::IntfId intfId) const {
   Plexa::IntfId lag;
   // The index is asked about the input that in_ holds now. When it does not follow that input,
   // the port's own entry is read directly.
   if (lagInputIndex_.follows(in_.lagInputConfig.ptr())) {
      lag = lagInputIndex_.lagOf(intfId);
   } else if (auto const entry = in_.lagInputConfig ? in_.lagInputConfig->phyIntf(intfId) : nullptr;
              entry && entry->lag()) {
      // No input, no entry for the port and an entry without a LAG all leave lag empty, which
      // callers read as "not a member".
      lag = entry->lag()->intfId();
   }
   configTracer().record(8, "getLagIntfId {}", intfId.shortName());
   if (lag.empty()) {
      TRACE_AT(configTracer(), 8, "ConfigSm::getLagIntfId {} is not a lagMember", intfId);
      return lag;
   }
   TRACE_AT(configTracer(), 8, "ConfigSm::getLagIntfId {} is a part of {}", intfId, lag);
   return lag;
}

// A sub-interface of a LAG member exists as the LAG's sub-interface of the
// same number.
bool NumberingMaps::isSubInterfacePresent(Plexa::SubIntfId subIntf) const {
   TRACE_AT(configTracer(), 8, "ConfigSm::isSubInterfacePresent IntfId : {}", subIntf);
   Plexa::IntfId key = subIntf;
   // LAG membership is recorded per port, so the parent is looked up rather than the
   // sub-interface.
   Plexa::IntfId const lag = getLagIntfId(Plexa::SubIntfId::parentIntfId(subIntf));
   // With Ethernet1 in Port-Channel5, Ethernet1.20 is looked for as Port-Channel5.20. With
   // Ethernet1 in no LAG the key stays Ethernet1.20.
   if (!lag.empty())
      key = Plexa::IntfId(lag.stringValue() + "." + std::to_string(subIntf.subIntfNum()));
   if (!in_.subIntfStatusDir) return false;
   bool const present = in_.subIntfStatusDir->intfStatus(key) != nullptr;
   TRACE_AT(configTracer(), 8, "subIntf : {}{}", key,
            present ? " is present in subinterface dir" : " is NOT present in subinterface dir");
   return present;
}

Pelko::Ptr<NumberingMaps::IntfSchGroupToSubIntfNumMap> NumberingMaps::intfSchGroupToSubIntfNumMapIs(
    IntfSchedulingGroup const& key) {
   // This key is a pair, so its text comes from Kiv::keyToText; the entities keyed by one
   // interface use the id's own string.
   return intfSchGroupToSubIntfNumMap_.is(key, [&] {
      return IntfSchGroupToSubIntfNumMap::IntfSchGroupToSubIntfNumMapIs(key, Kiv::keyToText(key));
   });
}

Pelko::Ptr<NumberingMaps::IntfToLagSubIntfNumMap> NumberingMaps::intfToLagSubIntfNumMapIs(
    Plexa::IntfId const& intfId) {
   return intfToLagSubIntfNumMap_.is(intfId, [&] {
      return IntfToLagSubIntfNumMap::IntfToLagSubIntfNumMapIs(intfId, intfId.stringValue());
   });
}

// This collection is separate from in_.lagPortToLagSubIntfNumMap: a LAG whose sub-interfaces share
// no shape rate can have an entry there and none here.
Pelko::Ptr<Qos::LagToLagSubIntfNumMap> NumberingMaps::lagToSharedShapingLagSubIntfMapIs(
    Plexa::IntfId const& lagIntfId) {
   return lagToSharedShapingLagSubIntfMap_.is(lagIntfId, [&] {
      return Qos::LagToLagSubIntfNumMap::LagToLagSubIntfNumMapIs(lagIntfId,
                                                                 lagIntfId.stringValue());
   });
}

// Without the index (the machine does not follow the input) each question
// walks the LAG input.
std::vector<Plexa::IntfId> NumberingMaps::lagInputPorts(Plexa::IntfId const& lag,
                                                        char const* peerCheck) const {
   if (lagInputIndex_.followed()) {
      if (peerCheck) PELKO_ASSERT_MSG(!lagInputIndex_.peerListed(), peerCheck);
      return lagInputIndex_.ports(lag);
   }
   std::vector<Plexa::IntfId> ports;
   if (!in_.lagInputConfig) return ports;
   in_.lagInputConfig->phyIntfForEach([&](Plexa::IntfId const& port, auto const& entry) {
      // The check stands before the LAG comparison, so a peer-Ethernet port listed under another
      // LAG, or under none, trips it as well.
      if (peerCheck) PELKO_ASSERT_MSG(!Qos::isPeerEthernet(port), peerCheck);
      // A listed port may have no LAG, so lag() is tested before its id is read. Ports are
      // appended as the walk meets them, which keeps the input's order.
      if (entry->lag() && entry->lag()->intfId() == lag) ports.push_back(port);
   });
   return ports;
}

// Only the three collections owned here are emptied. The maps reached through in_ keep their
// entries, and the LAG input index is left to lagInputFollowedIs.
void NumberingMaps::delAll() {
   intfSchGroupToSubIntfNumMap_.delAll();
   intfToLagSubIntfNumMap_.delAll();
   lagToSharedShapingLagSubIntfMap_.delAll();
}

}  // namespace Qos::Agent
