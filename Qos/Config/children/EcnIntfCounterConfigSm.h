#pragma once
// Follows one interface's ECN counter configuration: the interface's counter
// requests are recomputed as a whole when the entry comes, on every change
// of its queue entries and before the entry's machine goes.
#include <iosfwd>

#include "Qos/Config/ConfigOwner.h"
#include "Qos/Sm/ChildSm.h"
#include "model/Qos/ConfigEntities.h"

namespace Qos::Agent {

class EcnIntfCounterConfigSm
    : public ChildSm<EcnIntfCounterConfigSm, Qos::EcnIntfCounterConfig, ConfigOwner> {
public:
   static Pelko::Ptr<EcnIntfCounterConfigSm> EcnIntfCounterConfigSmIs(
       ConfigOwner* configSm,
       Pelko::Ptr<Qos::EcnIntfCounterConfig const> const& ecnIntfCounterConfig) {
      return switchedOn(configSm, ecnIntfCounterConfig);
   }

   // Follows the entry (when there is one) and recomputes the interface.
   EcnIntfCounterConfigSm(ConfigOwner* configSm,
                          Pelko::Ptr<Qos::EcnIntfCounterConfig const> const& ecnIntfCounterConfig);

   Pelko::Ptr<Qos::EcnIntfCounterConfig const> const& ecnCliIntfCounterConfig() const {
      return followed();
   }
   // The interface of the entry; empty without one.
   Plexa::IntfId intfId() const;
   bool initialized() const { return initialized_; }

   void onEcnTxQueueCounterConfig(Qos::TxQueue const& txQueue) {
      handleEcnTxQueueCounterConfig(txQueue);
   }
   void handleInitialized();
   // The queue only labels the trace: the whole interface is recomputed.
   void handleEcnTxQueueCounterConfig(Qos::TxQueue txQueue);
   // Run by the owner once the entry has left the configuration, before the
   // machine is removed; the entry is still held, so its interface is known.
   void doPrepareToDie();

private:
   void recompute();

   // Kept for the machines' common shape; nothing sets or reads it.
   bool initialized_ = false;
};

// "EcnIntfCounterConfigSm::".
std::ostream& operator<<(std::ostream& os, EcnIntfCounterConfigSm const& sm);

}  // namespace Qos::Agent
