#pragma once
// Follows one interface's ECN counter configuration: the interface's counter
// requests are recomputed as a whole when the entry comes, on every change
// of its queue entries and before the entry's machine goes.
#include <iosfwd>

#include "model/QosEntities.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Publisher.h"

namespace Qos::Agent {

class ConfigSm;

class EcnIntfCounterConfigSm : public Pelko::Node {
public:
   // Constructs the machine and switches it on.
   static Pelko::Ptr<EcnIntfCounterConfigSm> EcnIntfCounterConfigSmIs(
       ConfigSm* configSm, Pelko::Ptr<Qos::EcnIntfCounterConfig const> const& ecnIntfCounterConfig);

   // Follows the entry (when there is one) and recomputes the interface.
   EcnIntfCounterConfigSm(ConfigSm* configSm,
                          Pelko::Ptr<Qos::EcnIntfCounterConfig const> const& ecnIntfCounterConfig);
   ~EcnIntfCounterConfigSm() override;

   ConfigSm* configSm() const { return configSm_; }
   void configSmIs(ConfigSm* configSm) { configSm_ = configSm; }
   Pelko::Ptr<Qos::EcnIntfCounterConfig const> const& ecnCliIntfCounterConfig() const {
      return ecnCliIntfCounterConfig_;
   }
   // The interface of the entry; empty without one.
   Plexa::IntfId intfId() const;
   bool initialized() const { return initialized_; }

   void hasNotificationActiveIs(bool active);
   void kivDoZombieReactors(bool zombie) override;

   void handleInitialized();
   // The queue only labels the trace: the whole interface is recomputed.
   void handleEcnTxQueueCounterConfig(Qos::TxQueue txQueue);
   // Run by the owner once the entry has left the configuration, before the
   // machine is removed; the entry is still held, so its interface is known.
   void doPrepareToDie();

   static void ecnCliIntfCounterConfigDispatch(Pelko::Publisher const* publisher,
                                               Pelko::Subscriber* subscriber, Pelko::FieldId attr,
                                               void const* key, void const* value);

private:
   void recompute();

   ConfigSm* configSm_;
   Pelko::Ptr<Qos::EcnIntfCounterConfig const> ecnCliIntfCounterConfig_;
   Pelko::Subscriber ecnCliIntfCounterConfigSub_{this, nullptr};
   // Kept for the machines' common shape; nothing sets or reads it.
   bool initialized_ = false;
};

// "EcnIntfCounterConfigSm::".
std::ostream& operator<<(std::ostream& os, EcnIntfCounterConfigSm const& sm);

}  // namespace Qos::Agent
