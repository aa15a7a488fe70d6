#pragma once
// Keeps the resolved ECN counter configuration of each interface: a queue
// entry, enabled, for each queue some input with a priority above 0
// enables, no entry for any other queue, and no interface entry once no
// queue is left.
#include "Qos/Input/InputSet.h"
#include "model/Qos/ConfigEntities.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Plexa/IntfId.h"

namespace Qos::Agent {

class EcnCounterMerge {
public:
   EcnCounterMerge(InputSet const& inputs, Pelko::Ptr<Qos::Config> const& config)
       : inputs_(inputs), config_(config) {}

   void doFindBestEcnIntfQueueCounterConfig(Plexa::IntfId const& intf);
   // The same for every interface an input or the resolved configuration
   // has counters for, so that entries an earlier run left for interfaces
   // no input names go too.
   void doFindBestEcnIntfQueueCounterConfig();

private:
   InputSet const& inputs_;
   Pelko::Ptr<Qos::Config> const& config_;
};

}  // namespace Qos::Agent
