#pragma once
// The running counter of one class: the per-interface and policer entries
// of the running counter follow those of the class counter, each new one
// starting from the class counter's entry.
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/PolicyMapKeys.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"

namespace Qos::Agent {

class RunningCmapCounterCmapCounterSm : public Agent::SmLifecycle<RunningCmapCounterCmapCounterSm> {
public:
   static constexpr char typeName[] = "Qos::RunningCmapCounterCmapCounterSm";

   // Constructs the machine (which replays the class counter's entries) and
   // switches it on.
   static Pelko::Ptr<RunningCmapCounterCmapCounterSm> RunningCmapCounterCmapCounterSmIs(
       Qos::CounterKey const& key, Pelko::Ptr<Qos::Counter const> const& cmapCounter,
       Pelko::Ptr<Qos::CmapRunningCounter> const& runningCmapCounter) {
      return switchedOn(key, cmapCounter, runningCmapCounter);
   }

   RunningCmapCounterCmapCounterSm(Qos::CounterKey const& key,
                                   Pelko::Ptr<Qos::Counter const> const& cmapCounter,
                                   Pelko::Ptr<Qos::CmapRunningCounter> const& runningCmapCounter);
   ~RunningCmapCounterCmapCounterSm() override;

   Qos::CounterKey const& key() const { return key_; }
   Pelko::Ptr<Qos::Counter const> const& cmapCounter() const { return cmapCounter_.get(); }
   Pelko::Ptr<Qos::CmapRunningCounter> const& runningCmapCounter() const {
      return runningCmapCounter_;
   }

   void handleAllCounterIntfPolicerStatuses();
   void handleCounterIntfStatus(Pelko::String const& intfName);
   void handlePolicerStatus(Pelko::String const& name);

   void onCounterIntfStatus(Pelko::String const& intfName) { handleCounterIntfStatus(intfName); }
   void onPolicerStatus(Pelko::String const& name) { handlePolicerStatus(name); }

private:
   Qos::CounterKey key_;
   Agent::SmInput<Qos::Counter const> cmapCounter_;
   Pelko::Ptr<Qos::CmapRunningCounter> runningCmapCounter_;

public:
   using Rows = Agent::InputRows<Agent::InputRow<&RunningCmapCounterCmapCounterSm::cmapCounter_>>;
};

}  // namespace Qos::Agent
