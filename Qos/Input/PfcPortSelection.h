#pragma once
// Chooses each interface's PFC port configuration: the whole child of the
// input with the highest per-interface priority among those whose entry for
// the interface has one, copied into the resolved entry's child, which is
// named after the interface, whatever it holds. Without such an input the
// resolved entry has no PFC port configuration.
#include "Qos/Input/InputSet.h"
#include "Qos/Input/IntfConfigPruning.h"
#include "model/Qos/ConfigEntities.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Plexa/IntfId.h"

namespace Qos::Agent {

class PfcPortSelection {
public:
   PfcPortSelection(InputSet const& inputs, Pelko::Ptr<Qos::Config> const& config,
                    IntfConfigPruning& pruning)
       : inputs_(inputs), config_(config), pruning_(pruning) {}

   void doFindBestPfcPortConfig(Plexa::IntfId const& intf);
   // The same for every interface some input configures.
   void doFindBestPfcPortConfig();

private:
   InputSet const& inputs_;
   Pelko::Ptr<Qos::Config> const& config_;
   IntfConfigPruning& pruning_;
};

}  // namespace Qos::Agent
