#pragma once
// What the collaborators that write interface statuses ask of the tx-queue
// resolution (TxQueueResolution answers): an interface's queue statuses
// built again from its configuration.
#include "model/Qos/ConfigEntities.h"

namespace Qos::Agent {

class TxQueuePopulation {
public:
   virtual void populateTxQueues(Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                                 Plexa::IntfId intf) = 0;
   // The interface's status is being written again: a population put off
   // for it is no longer wanted (the new writing asks again if it is).
   virtual void populatedTxQueuesDrop(Plexa::IntfId const& /*intf*/) {}

protected:
   ~TxQueuePopulation() = default;
};

}  // namespace Qos::Agent
