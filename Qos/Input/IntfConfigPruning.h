#pragma once
// Removes from the resolved configuration the interface entries that no
// longer carry anything: tx-queue configurations holding only defaults,
// entries whose every attribute holds its default, and entries of
// interfaces that no input names any longer.
#include "Qos/Input/InputSet.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/ConfigEntities.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Plexa/IntfId.h"

namespace Qos::Agent {

class IntfConfigPruning {
public:
   IntfConfigPruning(InputSet const& inputs, Pelko::Ptr<Qos::Config> const& config)
       : inputs_(inputs), config_(config) {}

   // Drops the entry's default tx-queue configurations, then the entry when
   // it is default or no input names the interface.
   void doUpdateIntf(Plexa::IntfId const& intf);
   // The same for every output entry.
   void doUpdateIntf();

private:
   void prune(Plexa::IntfId const& intf, Qos::IntfConfig& entry);

   InputSet const& inputs_;
   Pelko::Ptr<Qos::Config> const& config_;
};

// The default test of one output entry; fabricPfcDlb is not part of it.
bool isDefaultIntfConfig(Qos::IntfConfig const& entry);
// The same of a PFC port configuration.
bool isDefaultPfcPortConfig(Pfc::PortConfig const& pfc);

}  // namespace Qos::Agent
