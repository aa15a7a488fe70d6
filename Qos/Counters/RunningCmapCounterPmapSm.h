/*
 * Binds one policy-map status to a keyed set of child machines, one for each class and direction.
 * A change of a class counter comes in through onCmapCounters and takes the same path as the
 * replay at construction. Changes of the notification state are handed on to the children, so that
 * they follow their parent.
 */
#pragma once
// The running counters of one policy-map status: each class counter has
// its running counter, made (or kept) when the class counter comes and
// removed when it goes, and a machine that follows the class counter's
// entries.
#include "Qos/Counters/RunningCmapCounterCmapCounterSm.h"
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/SmCollections.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "model/Qos/PolicyMapEntities.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"

namespace Qos::Agent {

class RunningCmapCounterPmapSm : public Agent::SmLifecycle<RunningCmapCounterPmapSm> {
public:
   static constexpr char typeName[] = "Qos::RunningCmapCounterPmapSm";
   using Children = Agent::KeyedChildren<Qos::CounterKey, RunningCmapCounterCmapCounterSm>;

   // The constructor's replay has already built the children when the machine is switched on.
   static Pelko::Ptr<RunningCmapCounterPmapSm> RunningCmapCounterPmapSmIs(
       Pelko::String const& pmapName, Pelko::Ptr<Qos::PolicyMapStatus> const& pmapStatus) {
      return switchedOn(pmapName, pmapStatus);
   }

   RunningCmapCounterPmapSm(Pelko::String const& pmapName,
                            Pelko::Ptr<Qos::PolicyMapStatus> const& pmapStatus);
   ~RunningCmapCounterPmapSm() override;

   Pelko::String const& pmapName() const { return pmapName_; }
   Pelko::Ptr<Qos::PolicyMapStatus> const& pmapStatus() const { return pmapStatus_.get(); }
   Children const& cmapCounterSms() const { return cmapCounterSm_; }
   // Tests false when the key has no child.
   Pelko::Ptr<RunningCmapCounterCmapCounterSm> cmapCounterSm(Qos::CounterKey const& key) const {
      return cmapCounterSm_.find(key);
   }

   void handleAllCmapCounters();
   // Can be repeated for a key: while the entities are the same, both the running totals and the
   // child are kept.
   void handleCmapCounters(Qos::CounterKey const& key);

   Pelko::Ptr<RunningCmapCounterCmapCounterSm> cmapCounterSmIs(
       Qos::CounterKey const& key, Pelko::Ptr<Qos::Counter const> const& cmapCounter,
       Pelko::Ptr<Qos::CmapRunningCounter> const& runningCmapCounter);
   // Retires the machine only; handleCmapCounters deletes the running counter itself as a separate
   // step.
   void cmapCounterSmDel(Qos::CounterKey const& key);

   void onCmapCounters(Qos::CounterKey const& key) { handleCmapCounters(key); }
   void onNotificationActive(bool active) { cmapCounterSm_.notificationActiveIs(active); }

private:
   Pelko::String pmapName_;
   Agent::SmInput<Qos::PolicyMapStatus> pmapStatus_;
   // The key carries the class name and the direction, so a class counted on input and on output
   // has two children, each with its own running counter.
   Children cmapCounterSm_;

public:
   using Rows = Agent::InputRows<Agent::InputRow<&RunningCmapCounterPmapSm::pmapStatus_>>;
};

}  // namespace Qos::Agent
