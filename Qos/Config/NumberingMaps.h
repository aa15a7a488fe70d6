#pragma once
// The LAG and sub-interface numbering: which port is in which LAG (from the
// LAG input, indexed by LAG while the machine follows it), and which
// sub-interface numbers exist under each port, scheduling group and LAG.
// A number is the part after the dot of a sub-interface's name; a key's
// entry exists exactly while its set holds a number.
#include <vector>

#include "Qos/Config/ConfigInputs.h"
#include "Qos/Config/LagInputIndex.h"
#include "Qos/Sm/SmCollections.h"
#include "model/Qos/NumberingEntities.h"
#include "platform/Pelko/String.h"

namespace Qos::Agent {

class NumberingMaps {
public:
   using IntfSchedulingGroup = Qos::SubIntf::IntfSchedulingGroup;
   using IntfSchGroupToSubIntfNumMap = Qos::SubIntf::IntfSchGroupToSubIntfNumMap;
   using IntfToLagSubIntfNumMap = Qos::LagSubIntf::IntfToLagSubIntfNumMap;

   explicit NumberingMaps(ConfigInputs const& in) : in_(in) {}

   void updateIntfToLagMap(Plexa::IntfId intfId, Plexa::IntfId lagIntfId);
   void updateIntfToSubIntfNumMap(Plexa::IntfId intfId, Pelko::U32 subIntfNum, bool add);
   void updateIntfSchGroupToSubIntfNumMap(Plexa::IntfId intfId, Pelko::String const& group,
                                          Pelko::U32 subIntfNum, bool add);
   void updateIntfToLagSubIntfNumMap(Plexa::IntfId intfId, Pelko::U32 lagSubIntfNum, bool add);
   void updateLagToLagSubIntfNumMap(Plexa::IntfId intfId, Pelko::U32 lagSubIntfNum, bool add);
   void updateLagToSharedShapingLagSubIntfMap(Plexa::IntfId lagIntfId, Pelko::U32 lagSubIntfNum,
                                              bool add, bool shapeRateShared);

   // The LAG the LAG input configures the port into; the empty id for none.
   Plexa::IntfId getLagIntfId(Plexa::IntfId intfId) const;
   // The ports the LAG input configures into `lag`, in its order; with a
   // `peerCheck`, a peer-Ethernet port listed there is a fatal assertion
   // with that text.
   std::vector<Plexa::IntfId> lagInputPorts(Plexa::IntfId const& lag, char const* peerCheck) const;
   // While the LAG input is followed an index kept in step with it answers
   // lagInputPorts; every change of its entries is reported first.
   void lagInputFollowedIs(bool on) { lagInputIndex_.inputIs(on ? in_.lagInputConfig : nullptr); }
   void lagInputPortChanged(Plexa::IntfId const& port) { lagInputIndex_.portChanged(port); }
   bool isSubInterfacePresent(Plexa::SubIntfId subIntf) const;

   // The numbering entities kept here.
   Pelko::Ptr<IntfSchGroupToSubIntfNumMap> intfSchGroupToSubIntfNumMapIs(
       IntfSchedulingGroup const& key);
   Pelko::Ptr<IntfSchGroupToSubIntfNumMap> intfSchGroupToSubIntfNumMapDel(
       IntfSchedulingGroup const& key) {
      return intfSchGroupToSubIntfNumMap_.del(key);
   }
   bool intfSchGroupToSubIntfNumMapHas(IntfSchedulingGroup const& key) const {
      return intfSchGroupToSubIntfNumMap_.has(key);
   }
   Pelko::Ptr<IntfSchGroupToSubIntfNumMap> intfSchGroupToSubIntfNumMap(
       IntfSchedulingGroup const& key) const {
      return intfSchGroupToSubIntfNumMap_.find(key);
   }
   template <class Fn>
   void intfSchGroupToSubIntfNumMapForEach(Fn&& fn) const {
      intfSchGroupToSubIntfNumMap_.forEach(fn);
   }
   Pelko::Ptr<IntfToLagSubIntfNumMap> intfToLagSubIntfNumMapIs(Plexa::IntfId const& intfId);
   Pelko::Ptr<IntfToLagSubIntfNumMap> intfToLagSubIntfNumMapDel(Plexa::IntfId const& intfId) {
      return intfToLagSubIntfNumMap_.del(intfId);
   }
   Pelko::Ptr<IntfToLagSubIntfNumMap> intfToLagSubIntfNumMap(Plexa::IntfId const& intfId) const {
      return intfToLagSubIntfNumMap_.find(intfId);
   }
   Pelko::Ptr<Qos::LagToLagSubIntfNumMap> lagToSharedShapingLagSubIntfMapIs(
       Plexa::IntfId const& lagIntfId);
   Pelko::Ptr<Qos::LagToLagSubIntfNumMap> lagToSharedShapingLagSubIntfMapDel(
       Plexa::IntfId const& lagIntfId) {
      return lagToSharedShapingLagSubIntfMap_.del(lagIntfId);
   }
   Pelko::Ptr<Qos::LagToLagSubIntfNumMap> lagToSharedShapingLagSubIntfMap(
       Plexa::IntfId const& lagIntfId) const {
      return lagToSharedShapingLagSubIntfMap_.find(lagIntfId);
   }
   template <class Fn>
   void lagToSharedShapingLagSubIntfMapForEach(Fn&& fn) const {
      lagToSharedShapingLagSubIntfMap_.forEach(fn);
   }
   // Tear-down: every entity kept here goes.
   void delAll();

private:
   ConfigInputs const& in_;
   KeyedEntities<IntfSchedulingGroup, IntfSchGroupToSubIntfNumMap> intfSchGroupToSubIntfNumMap_;
   KeyedEntities<Plexa::IntfId, IntfToLagSubIntfNumMap> intfToLagSubIntfNumMap_;
   KeyedEntities<Plexa::IntfId, Qos::LagToLagSubIntfNumMap> lagToSharedShapingLagSubIntfMap_;
   LagInputIndex lagInputIndex_;
};

}  // namespace Qos::Agent
