// The global tx-queue to scheduler-profile table turned into status.
#include "Qos/Config/GlobalMirrors.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

// Hardware without the capability keeps the status table as it is.
void GlobalMirrors::handleGlobalTxQueueToSchedulerProfile(Qos::TxQueueId txq) {
   TRACE_AT(tracer(), 8, "ConfigSm::handleGlobalTxQueueToSchedulerProfile ( txqId:{} )",
            unsigned(txq.value()));
   if (!in_.config || !in_.status || !in_.hwStatus ||
       !in_.hwStatus->txQueueSchedulerProfileSupported())
      return;
   in_.status->globalTxQueueToSchedulerProfileIs(txq,
                                                 in_.config->globalTxQueueToSchedulerProfile(txq));
}

void GlobalMirrors::initializeTxQueueToSchedulerProfile() {
   TRACE_AT(tracer(), 8, "ConfigSm::initializeTxQueueToSchedulerProfile");
   if (!in_.hwStatus || !in_.hwStatus->txQueueSchedulerProfileSupported()) return;
   for (std::size_t i = 0; i < Qos::TxQueueId::slots; ++i)
      handleGlobalTxQueueToSchedulerProfile(Qos::TxQueueId(i));
}

}  // namespace Qos::Agent
