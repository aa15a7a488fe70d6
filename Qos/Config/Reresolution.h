#pragma once
// Re-resolution on inputs other than the configuration: sub-interfaces
// appearing, the slices' hardware status, the traffic-manager mapping and
// the global PFC switch. The reactors of the traffic-manager mapping, of the
// slice hardware status directory and of each slice's status in it run
// while the machine lives, whatever its zombie mark or notification state.
#include <string>

#include "Qos/Config/ConfigInputs.h"
#include "Qos/Config/ConfigOwner.h"
#include "Qos/Sm/SmCollections.h"
#include "model/Qos/HardwareEntities.h"
#include "platform/Kiv/Dir.h"

namespace Qos::Agent {

class Numbering;
class TxQueuePopulation;

class Reresolution {
public:
   class TmMappingReactor : public NestedSm<Reresolution, Qos::TmMapping> {
   public:
      using NestedSm::NestedSm;
      void onAttribute(Pelko::FieldId attr, void const* key) override;
   };
   class SliceHwStatusDirReactor : public NestedSm<Reresolution, Kiv::Dir> {
   public:
      using NestedSm::NestedSm;
      void onAttribute(Pelko::FieldId attr, void const* key) override;
   };
   class SliceHwStatusReactor : public NestedSm<Reresolution, Qos::SliceHwStatus> {
   public:
      using NestedSm::NestedSm;
      void onAttribute(Pelko::FieldId attr, void const* key) override;
   };

   Reresolution(ConfigInputs const& in, Numbering const& numbering, TxQueuePopulation& txQueues,
                ConfigOwner& owner)
       : in_(in), numbering_(numbering), txQueues_(txQueues), owner_(owner) {}
   Reresolution(Reresolution const&) = delete;
   Reresolution& operator=(Reresolution const&) = delete;

   // Sub-interfaces without configuration get a status with their default
   // shaping while subIntfTxQueueAllocationAlways is set: all that have
   // none, or one that appeared.
   void handleSubIntStatusDir();
   void handleSubIntfAllocationForDefaultShape();
   void handleSubIntfAllocationForDefaultShape(Plexa::IntfId const& subIntf);
   // LAG sub-interfaces sharing their LAG's shaping, re-resolved on a
   // change of the slices' hardware status.
   void handleShapedLagSubIntfLoadbalance();
   // An interface's tx-queues on a change of its traffic-manager mode.
   void handleQosTmMappingSchedulerMode(Plexa::IntfId const& intf);
   // Every configured interface, on a change of the global PFC switch.
   void handlePfcGlobalEnabled();

   // Binds the reactors (running them once for what they find) or unbinds
   // them for tear-down.
   void inputReactorsBind();
   void inputReactorsUnbind();
   // The slice reactor of a directory entry follows the entry now there.
   void sliceHwStatusReactorIs(std::string const& name);

private:
   // Whether every present sub-interface gets a status (a default-shaped
   // one when it has no configuration).
   bool allocatesEverySubIntf() const;

   ConfigInputs const& in_;
   Numbering const& numbering_;
   TxQueuePopulation& txQueues_;
   ConfigOwner& owner_;
   Pelko::Ptr<TmMappingReactor> tmMappingReactor_;
   Pelko::Ptr<SliceHwStatusDirReactor> sliceHwStatusDirReactor_;
   NestedColl<std::string, SliceHwStatusReactor> sliceHwStatusReactor_;
};

}  // namespace Qos::Agent
