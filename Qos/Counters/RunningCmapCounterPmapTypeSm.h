/*
 * Holds the child machines of one map type, keyed by policy-map name. A notification about a name
 * enters through onPmap and ends in pmapSmIs or pmapSmDel, depending on whether the type status
 * still has that name. Changes of the notification state are passed on to each child through the
 * collection.
 */
#pragma once
// The running counters of one map type: a machine per policy-map status.
#include "Qos/Counters/RunningCmapCounterPmapSm.h"
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/SmCollections.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "model/Qos/Enums.h"
#include "model/Qos/PolicyMapEntities.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"

namespace Qos::Agent {

class RunningCmapCounterPmapTypeSm : public Agent::SmLifecycle<RunningCmapCounterPmapTypeSm> {
public:
   static constexpr char typeName[] = "Qos::RunningCmapCounterPmapTypeSm";
   using Children = Agent::KeyedChildren<Pelko::String, RunningCmapCounterPmapSm>;

   // The children for existing policy-maps are made during construction, before the machine is
   // switched on.
   static Pelko::Ptr<RunningCmapCounterPmapTypeSm> RunningCmapCounterPmapTypeSmIs(
       Qos::MapType pmapType, Pelko::Ptr<Qos::PolicyMapTypeStatus> const& typeStatus) {
      return switchedOn(pmapType, typeStatus);
   }

   RunningCmapCounterPmapTypeSm(Qos::MapType pmapType,
                                Pelko::Ptr<Qos::PolicyMapTypeStatus> const& typeStatus);
   ~RunningCmapCounterPmapTypeSm() override;

   Qos::MapType pmapType() const { return pmapType_; }
   Pelko::Ptr<Qos::PolicyMapTypeStatus> const& typeStatus() const { return typeStatus_.get(); }
   // Tests false when no policy-map of that name is being followed.
   Pelko::Ptr<RunningCmapCounterPmapSm> pmapSm(Pelko::String const& name) const {
      return pmapSm_.find(name);
   }

   void handleAllPmaps();
   void handlePmap(Pelko::String const& name);

   // Returns the existing child if it follows this very entity; otherwise any old child is retired
   // and a new one is made, which replays the policy-map's classes.
   Pelko::Ptr<RunningCmapCounterPmapSm> pmapSmIs(
       Pelko::String const& name, Pelko::Ptr<Qos::PolicyMapStatus> const& pmapStatus);
   void pmapSmDel(Pelko::String const& name);

   void onPmap(Pelko::String const& name) { handlePmap(name); }
   // Without this step the children would not learn that their parent's notification state has
   // changed.
   void onNotificationActive(bool active) { pmapSm_.notificationActiveIs(active); }

private:
   Qos::MapType pmapType_;
   Agent::SmInput<Qos::PolicyMapTypeStatus> typeStatus_;
   // Holds at most one child for a name, since pmapSmIs retires an outdated child before it makes
   // the next.
   Children pmapSm_;

public:
   using Rows = Agent::InputRows<Agent::InputRow<&RunningCmapCounterPmapTypeSm::typeStatus_>>;
};

}  // namespace Qos::Agent
