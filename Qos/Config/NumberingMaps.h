#pragma once
// The LAG and sub-interface numbering kept by the configuration state
// machine: the LAG input indexed by LAG while the machine follows it, and
// the numbering entities. Other collaborators see it as Numbering.
#include <cstdint>
#include <optional>
#include <vector>

#include "Qos/Config/ConfigInputs.h"
#include "Qos/Config/LagInputIndex.h"
#include "Qos/Config/Numbering.h"
#include "Qos/Sm/SmCollections.h"

namespace Qos::Agent {

class NumberingMaps final : public Numbering {
public:
   explicit NumberingMaps(ConfigInputs const& in) : in_(in) {}

   void updateIntfToLagMap(Plexa::IntfId intfId, Plexa::IntfId lagIntfId) override;
   void updateIntfToSubIntfNumMap(Plexa::IntfId intfId, Pelko::U32 subIntfNum, bool add) override;
   void updateIntfSchGroupToSubIntfNumMap(Plexa::IntfId intfId, Pelko::String const& group,
                                          Pelko::U32 subIntfNum, bool add) override;
   void updateIntfToLagSubIntfNumMap(Plexa::IntfId intfId, Pelko::U32 lagSubIntfNum,
                                     bool add) override;
   void updateLagToLagSubIntfNumMap(Plexa::IntfId intfId, Pelko::U32 lagSubIntfNum,
                                    bool add) override;
   void updateLagToSharedShapingLagSubIntfMap(Plexa::IntfId lagIntfId, Pelko::U32 lagSubIntfNum,
                                              bool add, bool shapeRateShared) override;

   Plexa::IntfId getLagIntfId(Plexa::IntfId intfId) const override;
   std::vector<Plexa::IntfId> lagInputPorts(Plexa::IntfId const& lag,
                                            char const* peerCheck) const override;
   // While the LAG input is followed an index kept in step with it answers
   // lagInputPorts; every change of its entries is reported first.
   void lagInputFollowedIs(bool on) { lagInputIndex_.inputIs(on ? in_.lagInputConfig : nullptr); }
   void lagInputPortChanged(Plexa::IntfId const& port) { lagInputIndex_.portChanged(port); }
   // Moves on with every change of a port's LAG; none while not followed.
   std::optional<std::uint64_t> lagInputGeneration() const {
      if (!lagInputIndex_.followed()) return std::nullopt;
      return lagInputIndex_.generation();
   }
   bool isSubInterfacePresent(Plexa::SubIntfId subIntf) const override;

   // The numbering entities kept here.
   Pelko::Ptr<IntfSchGroupToSubIntfNumMap> intfSchGroupToSubIntfNumMapIs(
       IntfSchedulingGroup const& key);
   Pelko::Ptr<IntfSchGroupToSubIntfNumMap> intfSchGroupToSubIntfNumMapDel(
       IntfSchedulingGroup const& key) override {
      return intfSchGroupToSubIntfNumMap_.del(key);
   }
   bool intfSchGroupToSubIntfNumMapHas(IntfSchedulingGroup const& key) const {
      return intfSchGroupToSubIntfNumMap_.has(key);
   }
   Pelko::Ptr<IntfSchGroupToSubIntfNumMap> intfSchGroupToSubIntfNumMap(
       IntfSchedulingGroup const& key) const override {
      return intfSchGroupToSubIntfNumMap_.find(key);
   }
   Pelko::Ptr<IntfToLagSubIntfNumMap> intfToLagSubIntfNumMapIs(Plexa::IntfId const& intfId);
   Pelko::Ptr<IntfToLagSubIntfNumMap> intfToLagSubIntfNumMapDel(Plexa::IntfId const& intfId) {
      return intfToLagSubIntfNumMap_.del(intfId);
   }
   Pelko::Ptr<IntfToLagSubIntfNumMap> intfToLagSubIntfNumMap(
       Plexa::IntfId const& intfId) const override {
      return intfToLagSubIntfNumMap_.find(intfId);
   }
   Pelko::Ptr<LagToLagSubIntfNumMap> lagToSharedShapingLagSubIntfMapIs(
       Plexa::IntfId const& lagIntfId);
   Pelko::Ptr<LagToLagSubIntfNumMap> lagToSharedShapingLagSubIntfMapDel(
       Plexa::IntfId const& lagIntfId) {
      return lagToSharedShapingLagSubIntfMap_.del(lagIntfId);
   }
   Pelko::Ptr<LagToLagSubIntfNumMap> lagToSharedShapingLagSubIntfMap(
       Plexa::IntfId const& lagIntfId) const override {
      return lagToSharedShapingLagSubIntfMap_.find(lagIntfId);
   }
   void lagToSharedShapingLagSubIntfMapForEach(
       FunctionRef<void(Plexa::IntfId const&, Pelko::Ptr<LagToLagSubIntfNumMap> const&)> fn)
       const override {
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
