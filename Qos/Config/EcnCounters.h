#pragma once
// ECN counter requests: one child per ECN counter configuration entry, and
// the per-interface requests written into the counter configuration from
// the entry that applies to each port, its own or, where the hardware
// counts ECN on LAGs, its LAG's.
#include "Qos/Config/ConfigInputs.h"
#include "Qos/Config/ConfigOwner.h"
#include "Qos/Config/children/EcnIntfCounterConfigSm.h"
#include "Qos/Sm/SmCollections.h"

namespace Qos::Agent {

class Numbering;

class EcnCounters {
public:
   EcnCounters(ConfigInputs const& in, Numbering const& numbering, ConfigOwner& owner)
       : in_(in), numbering_(numbering), owner_(owner) {}
   EcnCounters(EcnCounters const&) = delete;
   EcnCounters& operator=(EcnCounters const&) = delete;

   // One child per configuration entry: made when the entry comes, prepared
   // and retired when it goes or is replaced.
   void handleEcnCounterIntfConfig(Plexa::IntfId intf);
   Pelko::Ptr<EcnIntfCounterConfigSm> ecnIntfCounterConfigSmIs(
       ConfigOwner* configSm,
       Pelko::Ptr<Qos::EcnIntfCounterConfig const> const& ecnIntfCounterConfig);
   Pelko::Ptr<EcnIntfCounterConfigSm> ecnIntfCounterConfigSmDel(Plexa::IntfId const& intf) {
      return ecnIntfCounterConfigSm_.del(intf);
   }
   Pelko::Ptr<EcnIntfCounterConfigSm> ecnIntfCounterConfigSm(Plexa::IntfId const& intf) const {
      return ecnIntfCounterConfigSm_.find(intf);
   }
   // Tear-down: no child calls back any more, and none prepares to die.
   void ecnIntfCounterConfigSmDelAll();
   void notificationActiveIs(bool on) { ecnIntfCounterConfigSm_.notificationActiveIs(on); }

   // The counter requests that depend on one interface, brought in line
   // with the configuration for all its queues: a LAG member takes its
   // LAG's configuration where the hardware counts ECN on LAGs, and a LAG
   // writes its members' requests, never its own.
   void updateEcnCounterIntfStatus(Plexa::IntfId intf);
   // The request of `intf` from one configuration entry (null: none).
   void populateEcnCounterIntfStatus(Pelko::Ptr<Qos::EcnIntfCounterConfig const> const& config,
                                     Plexa::IntfId intf);
   // One queue key of a request reconciled with the entry's.
   void handleEcnTxQueueCounterConfig(Pelko::Ptr<Qos::EcnIntfCounterConfig const> const& source,
                                      Pelko::Ptr<Qos::EcnIntfCounterConfig> const& target,
                                      Qos::TxQueue queue);

private:
   ConfigInputs const& in_;
   Numbering const& numbering_;
   ConfigOwner& owner_;
   KeyedChildren<Plexa::IntfId, EcnIntfCounterConfigSm> ecnIntfCounterConfigSm_;
};

}  // namespace Qos::Agent
