#pragma once
// The LAG and sub-interface numbering as the other collaborators use it:
// which port is in which LAG, and which sub-interface numbers exist under
// each port, scheduling group and LAG (NumberingMaps keeps them). A number
// is the part after the dot of a sub-interface's name; a key's entry exists
// exactly while its set holds a number.
#include <vector>

#include "Qos/Sm/FunctionRef.h"
#include "model/Qos/NumberingEntities.h"
#include "platform/Pelko/String.h"

namespace Qos::Agent {

class Numbering {
public:
   using IntfSchedulingGroup = Qos::SubIntf::IntfSchedulingGroup;
   using IntfSchGroupToSubIntfNumMap = Qos::SubIntf::IntfSchGroupToSubIntfNumMap;
   using IntfToLagSubIntfNumMap = Qos::LagSubIntf::IntfToLagSubIntfNumMap;
   using LagToLagSubIntfNumMap = Qos::LagToLagSubIntfNumMap;

   virtual void updateIntfToLagMap(Plexa::IntfId intfId, Plexa::IntfId lagIntfId) = 0;
   virtual void updateIntfToSubIntfNumMap(Plexa::IntfId intfId, Pelko::U32 subIntfNum,
                                          bool add) = 0;
   virtual void updateIntfSchGroupToSubIntfNumMap(Plexa::IntfId intfId, Pelko::String const& group,
                                                  Pelko::U32 subIntfNum, bool add) = 0;
   virtual void updateIntfToLagSubIntfNumMap(Plexa::IntfId intfId, Pelko::U32 lagSubIntfNum,
                                             bool add) = 0;
   virtual void updateLagToLagSubIntfNumMap(Plexa::IntfId intfId, Pelko::U32 lagSubIntfNum,
                                            bool add) = 0;
   virtual void updateLagToSharedShapingLagSubIntfMap(Plexa::IntfId lagIntfId,
                                                      Pelko::U32 lagSubIntfNum, bool add,
                                                      bool shapeRateShared) = 0;

   // The LAG the LAG input configures the port into; the empty id for none.
   virtual Plexa::IntfId getLagIntfId(Plexa::IntfId intfId) const = 0;
   // The ports the LAG input configures into `lag`, in its order; with a
   // `peerCheck`, a peer-Ethernet port listed there is a fatal assertion
   // with that text.
   virtual std::vector<Plexa::IntfId> lagInputPorts(Plexa::IntfId const& lag,
                                                    char const* peerCheck) const = 0;
   virtual bool isSubInterfacePresent(Plexa::SubIntfId subIntf) const = 0;

   virtual Pelko::Ptr<IntfToLagSubIntfNumMap> intfToLagSubIntfNumMap(
       Plexa::IntfId const& intfId) const = 0;
   virtual Pelko::Ptr<LagToLagSubIntfNumMap> lagToSharedShapingLagSubIntfMap(
       Plexa::IntfId const& lagIntfId) const = 0;
   virtual void lagToSharedShapingLagSubIntfMapForEach(
       FunctionRef<void(Plexa::IntfId const&, Pelko::Ptr<LagToLagSubIntfNumMap> const&)> fn)
       const = 0;
   virtual Pelko::Ptr<IntfSchGroupToSubIntfNumMap> intfSchGroupToSubIntfNumMap(
       IntfSchedulingGroup const& key) const = 0;
   virtual Pelko::Ptr<IntfSchGroupToSubIntfNumMap> intfSchGroupToSubIntfNumMapDel(
       IntfSchedulingGroup const& key) = 0;

protected:
   ~Numbering() = default;
};

}  // namespace Qos::Agent
