#pragma once
// The merges of whole collections and child configurations that the input
// selector runs besides the per-attribute selections: tx queues, scheduler
// groups, ECN counters, the PFC port configuration and the global
// cos-to-traffic-class map.
#include "Qos/Input/CosToTcMapSelection.h"
#include "Qos/Input/EcnCounterMerge.h"
#include "Qos/Input/InputSet.h"
#include "Qos/Input/IntfConfigPruning.h"
#include "Qos/Input/PfcPortSelection.h"
#include "Qos/Input/SchedulerGroupMerge.h"
#include "Qos/Input/TxQueueMerge.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/InputEntities.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Plexa/IntfId.h"

namespace Qos::Agent {

struct InputMerges {
   InputMerges(InputSet const& inputs, Pelko::Ptr<Qos::Config> const& config,
               Pelko::Ptr<Qos::Input::Config const> const& cliConfig,
               Pelko::Ptr<Qos::HwStatus const> const& hwStatus, IntfConfigPruning& pruning)
       : txQueue(inputs, config, hwStatus, pruning),
         schedulerGroup(inputs, config, pruning),
         ecnCounter(inputs, config),
         pfcPort(inputs, config, pruning),
         cosToTcMap(inputs, config, cliConfig, hwStatus) {}

   // The merges of the interface's own configuration entry: tx queues,
   // scheduler groups, PFC port configuration.
   void mergeIntf(Plexa::IntfId const& intf) {
      txQueue.doFindBestIntfTxQueueConfig(intf);
      schedulerGroup.doFindBestIntfSchedulerGroupConfig(intf);
      pfcPort.doFindBestPfcPortConfig(intf);
   }

   TxQueueMerge txQueue;
   SchedulerGroupMerge schedulerGroup;
   EcnCounterMerge ecnCounter;
   PfcPortSelection pfcPort;
   CosToTcMapSelection cosToTcMap;
};

}  // namespace Qos::Agent
