#pragma once
// Chooses, group name by group name, the scheduler groups of each interface
// from the input with the highest per-interface priority and writes their
// shape rate and guaranteed bandwidth into the resolved configuration. The
// resolved interface holds exactly the names some input with a priority
// above 0 holds for it.
#include "Qos/Input/InputSet.h"
#include "Qos/Input/IntfConfigPruning.h"
#include "model/Qos/ConfigEntities.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Plexa/IntfId.h"

namespace Qos::Agent {

class SchedulerGroupMerge {
public:
   SchedulerGroupMerge(InputSet const& inputs, Pelko::Ptr<Qos::Config> const& config,
                       IntfConfigPruning& pruning)
       : inputs_(inputs), config_(config), pruning_(pruning) {}

   void doFindBestIntfSchedulerGroupConfig(Plexa::IntfId const& intf);
   // The same for every interface some input configures.
   void doFindBestIntfSchedulerGroupConfig();

private:
   InputSet const& inputs_;
   Pelko::Ptr<Qos::Config> const& config_;
   IntfConfigPruning& pruning_;
};

}  // namespace Qos::Agent
