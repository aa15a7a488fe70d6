#pragma once
// Inputs the queue and LAG benchmarks share: hardware with 16 queues in one
// configurable scheduling group, and the queue configuration a port or a
// LAG gets (the lower half round-robin with shares, the upper half strict
// priority with a rate and ECN in time).
#include <string>

#include "tests/support/ConfigSmInputs.h"

namespace QosBench {

inline Qos::TxQueue txq(int id) {
   return Qos::TxQueue{Qos::TxQueueId(id), Qos::QueueType::unicast_};
}

inline Plexa::IntfId port(int p) {
   return Plexa::IntfId("Ethernet" + std::to_string(p));
}

inline void hardwareIs(ConfigSmTest::ConfigSmInputs& in) {
   in.hwStatus->maxQueueThresholdBytesIs(10'000'000);
   in.hwStatus->isSchGroupConfigurableIs(0, true);
   for (int i = 0; i < 16; ++i) {
      Qos::HwTxQueue const h{static_cast<Pelko::U8>(i), txq(i), 0};
      in.hwStatus->hwTxQueueIs(Qos::TxQueueId(i), h);
      in.hwStatus->cliTxQueueToHwTxQueueIs(txq(i), h);
   }
   in.hwStatus->numHwTxQueuesIs(16);
   in.hwStatus->hwInitializedIs(true);
}

inline void queuesIs(Qos::IntfConfig& intf, int queues) {
   for (int q = 0; q < queues; ++q) {
      auto const c = intf.txQueueConfigIs(txq(q));
      if (q < queues / 2) {
         c->priorityIs(Qos::TxQueuePriority::priorityRoundRobin_);
         c->bandwidthIs(Qos::Percent(10));
      } else {
         c->priorityIs(Qos::TxQueuePriority::priorityStrict_);
         c->shapeRateIs(ConfigSmTest::kbpsRate(1'000'000));
         c->ecnConfigIs({10, 100, Qos::QueueThresholdUnit::microseconds_, Qos::Percent(5), 1});
      }
   }
}

// The highest queue of `queues` whose status the agent publishes (the
// hardware's first 15 slots).
inline int lastPublishedQueue(int queues) {
   return queues < 15 ? queues - 1 : 14;
}

}  // namespace QosBench
