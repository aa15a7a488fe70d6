#pragma once
// The running class-map counters: beside each class counter of the QoS
// status a running counter that every poll's growth reaches as well but no
// clear resets. This tree of machines (map types, policy-maps, classes)
// keeps a running counter, and its per-interface and policer entries, for
// each class counter and entry that exists, so that the fold-in always
// finds one.
#include "Qos/Counters/RunningCmapCounterPmapTypeSm.h"
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/SmCollections.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "model/Qos/Enums.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

class RunningCmapCounterSm : public Agent::SmLifecycle<RunningCmapCounterSm> {
public:
   static constexpr char typeName[] = "Qos::RunningCmapCounterSm";
   using Children = Agent::KeyedChildren<Qos::MapType, RunningCmapCounterPmapTypeSm>;

   // Constructs the tree (which replays the whole status) and switches it
   // on.
   static Pelko::Ptr<RunningCmapCounterSm> RunningCmapCounterSmIs(
       Pelko::Ptr<Qos::Status> const& status) {
      return switchedOn(status);
   }

   explicit RunningCmapCounterSm(Pelko::Ptr<Qos::Status> const& status);
   ~RunningCmapCounterSm() override;

   Pelko::Ptr<Qos::Status> const& qosStatus() const { return qosStatus_.get(); }
   Pelko::Ptr<RunningCmapCounterPmapTypeSm> pmapTypeSm(Qos::MapType type) const {
      return pmapTypeSm_.find(type);
   }

   void handleAllPmapTypes();
   void handlePmapType(Qos::MapType type);

   Pelko::Ptr<RunningCmapCounterPmapTypeSm> pmapTypeSmIs(
       Qos::MapType type, Pelko::Ptr<Qos::PolicyMapTypeStatus> const& typeStatus);
   void pmapTypeSmDel(Qos::MapType type);

   void onPmapType(Qos::MapType const& type) { handlePmapType(type); }
   void onNotificationActive(bool active) { pmapTypeSm_.notificationActiveIs(active); }

private:
   Agent::SmInput<Qos::Status> qosStatus_;
   Children pmapTypeSm_;

public:
   using Rows = Agent::InputRows<Agent::InputRow<&RunningCmapCounterSm::qosStatus_>>;
};

}  // namespace Qos::Agent
