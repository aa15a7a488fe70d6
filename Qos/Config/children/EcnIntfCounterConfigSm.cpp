// An interface's ECN counter requests follow its ECN counter configuration.
#include "Qos/Config/children/EcnIntfCounterConfigSm.h"

#include <ostream>

#include "Qos/Config/ConfigTrace.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

// Has the owner recompute an interface's ECN counter requests when their configuration appears,
// changes or goes. The constructor, the queue handler and doPrepareToDie all end in recompute(),
// which passes on just the interface id. The ChildSm base receives the entry and the owner before
// the constructor body runs, so handleInitialized can already use both.
EcnIntfCounterConfigSm::EcnIntfCounterConfigSm(
    ConfigOwner* configSm, Pelko::Ptr<Qos::EcnIntfCounterConfig const> const& ecnIntfCounterConfig)
    : ChildSm(ecnIntfCounterConfig, configSm) {
   handleInitialized();
}

Plexa::IntfId EcnIntfCounterConfigSm::intfId() const {
   return ecnCliIntfCounterConfig() ? ecnCliIntfCounterConfig()->intfId() : Plexa::IntfId();
}

void EcnIntfCounterConfigSm::handleInitialized() {
   TRACE_AT(configTracer(), 6, "EcnIntfCounterConfigSm::handleInitialized");
   configTracer().record(6, "EcnIntfCounterConfigSm handleInitialized {}", intfId().shortName());
   recompute();
}

// Changes to queue 3 and to queue 5 lead to the same owner call; only the trace tells them apart.
void EcnIntfCounterConfigSm::handleEcnTxQueueCounterConfig(Qos::TxQueue txQueue) {
   TRACE_AT(configTracer(), 6, "EcnIntfCounterConfigSm::handleEcnTxQueueCounterConfig queue: {}",
            txQueue);
   configTracer().record(6, "EcnIntfCounterConfigSm handleEcnTxQueueCounterConfig {} {}",
                         intfId().shortName(), txQueue);
   recompute();
}

void EcnIntfCounterConfigSm::doPrepareToDie() {
   TRACE_AT(configTracer(), 6, "EcnIntfCounterConfigSm::doPrepareToDie");
   configTracer().record(6, "EcnIntfCounterConfigSm doPrepareToDie {}", intfId().shortName());
   recompute();
}

// Does nothing without an owner, which spares the three callers that check.
void EcnIntfCounterConfigSm::recompute() {
   if (configSm()) configSm()->updateEcnCounterIntfStatus(intfId());
}

std::ostream& operator<<(std::ostream& os, EcnIntfCounterConfigSm const&) {
   return os << "EcnIntfCounterConfigSm::";
}

}  // namespace Qos::Agent
