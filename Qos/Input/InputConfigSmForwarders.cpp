// The per-input machine's forwarders of the merges: each traces in the
// machine's printed form and runs the selector's routine of the same name.
#include "Qos/Input/InputConfigSm.h"
#include "Qos/Input/InputSelectorSm.h"
#include "Qos/Input/InputTrace.h"

namespace Qos::Agent {

// The trace comes before the selector is tested, so a machine without a selector still logs the
// request and then does nothing. Only the interface is handed on, no value of this input.
void InputConfigSm::doFindBestIntfTxQueueConfig(Plexa::IntfId intf) {
   InputTrace::colon(6, printedForm_, "doFindBestIntfTxQueueConfig", intf);
   if (inputSelectorSm_) inputSelectorSm_->merges().txQueue.doFindBestIntfTxQueueConfig(intf);
}

// Without an interface, the choice of which interfaces to merge is left to the merge itself; this
// machine does not loop over its own entries.
void InputConfigSm::doFindBestIntfTxQueueConfig() {
   InputTrace::named(6, printedForm_, "doFindBestIntfTxQueueConfig");
   if (inputSelectorSm_) inputSelectorSm_->merges().txQueue.doFindBestIntfTxQueueConfig();
}

void InputConfigSm::doFindBestIntfSchedulerGroupConfig(Plexa::IntfId intf) {
   InputTrace::colon(6, printedForm_, "doFindBestIntfSchedulerGroupConfig", intf);
   if (inputSelectorSm_)
      inputSelectorSm_->merges().schedulerGroup.doFindBestIntfSchedulerGroupConfig(intf);
}

void InputConfigSm::doFindBestIntfSchedulerGroupConfig() {
   InputTrace::named(6, printedForm_, "doFindBestIntfSchedulerGroupConfig");
   if (inputSelectorSm_)
      inputSelectorSm_->merges().schedulerGroup.doFindBestIntfSchedulerGroupConfig();
}

void InputConfigSm::doFindBestPfcPortConfig(Plexa::IntfId intf) {
   InputTrace::colon(6, printedForm_, "doFindBestPfcPortConfig", intf);
   if (inputSelectorSm_) inputSelectorSm_->merges().pfcPort.doFindBestPfcPortConfig(intf);
}

void InputConfigSm::doFindBestPfcPortConfig() {
   InputTrace::named(6, printedForm_, "doFindBestPfcPortConfig");
   if (inputSelectorSm_) inputSelectorSm_->merges().pfcPort.doFindBestPfcPortConfig();
}

// Traced at level 8 where the other merges here use 6, so a trace at level 6 does not show it.
// InputMerges::mergeIntf leaves this merge out, so the ECN counters of an interface have to be
// asked for separately.
void InputConfigSm::doFindBestEcnIntfQueueCounterConfig(Plexa::IntfId intf) {
   InputTrace::colon(8, printedForm_, "doFindBestEcnIntfQueueCounterConfig", intf);
   if (inputSelectorSm_)
      inputSelectorSm_->merges().ecnCounter.doFindBestEcnIntfQueueCounterConfig(intf);
}

void InputConfigSm::doFindBestEcnIntfQueueCounterConfig() {
   InputTrace::named(8, printedForm_, "doFindBestEcnIntfQueueCounterConfig");
   if (inputSelectorSm_)
      inputSelectorSm_->merges().ecnCounter.doFindBestEcnIntfQueueCounterConfig();
}

// The one forwarder here whose target has another name: the trace says doFindBestCosToTcMap, the
// routine run is doFindBestInputConfig. The map is global, hence no overload for an interface.
void InputConfigSm::doFindBestCosToTcMap() {
   InputTrace::named(6, printedForm_, "doFindBestCosToTcMap");
   if (inputSelectorSm_) inputSelectorSm_->merges().cosToTcMap.doFindBestInputConfig();
}

}  // namespace Qos::Agent
