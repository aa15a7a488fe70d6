// The per-interface ECN counter requests: one child per configuration entry,
// and the requests written from the configuration that applies to each
// port, its own or, on hardware that counts ECN on LAGs, its LAG's.
#include "Qos/Config/EcnCounters.h"

#include "Qos/Config/ConfigTrace.h"
#include "Qos/Config/Numbering.h"
#include "model/Qos/IntfClassification.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

constexpr ChildAttr ecnIntfCounterConfigSmAttr{"ecnIntfCounterConfigSm", "Qos::Agent::ConfigSm"};

// The child of a removed entry withdraws the interface's requests.
struct EcnCounterRules : FollowRules {
   static constexpr ChildAttr attr = ecnIntfCounterConfigSmAttr;
   static Pelko::Ptr<EcnIntfCounterConfigSm> make(
       Pelko::Ptr<Qos::EcnIntfCounterConfig const> const& entry, ConfigOwner& owner) {
      return EcnIntfCounterConfigSm::EcnIntfCounterConfigSmIs(&owner, entry);
   }
   static void prepare(EcnIntfCounterConfigSm& c) { c.doPrepareToDie(); }
};

}  // namespace

// The child of a removed entry withdraws the interface's requests while it
// still holds the entry; one of a replaced entry is retired the same way
// before the new one comes.
void EcnCounters::handleEcnCounterIntfConfig(Plexa::IntfId intf) {
   TRACE_AT(configTracer(), 8, "ConfigSm::handleEcnCounterIntfConfig ( {} )", intf);
   configTracer().record(8, "handleEcnCounterIntfConfig {}", intf.shortName());
   auto const entry = in_.config ? in_.config->ecnIntfCounterConfig(intf) : nullptr;
   ecnIntfCounterConfigSm_.follow<EcnCounterRules>(intf, entry, owner_);
}

Pelko::Ptr<EcnIntfCounterConfigSm> EcnCounters::ecnIntfCounterConfigSmIs(
    ConfigOwner* configSm,
    Pelko::Ptr<Qos::EcnIntfCounterConfig const> const& ecnIntfCounterConfig) {
   nonNullArg(ecnIntfCounterConfig, ecnIntfCounterConfigSmAttr);
   return ecnIntfCounterConfigSm_.is(
       ecnIntfCounterConfig->intfId(),
       [&](EcnIntfCounterConfigSm const& c) {
          return c.configSm() == configSm && c.ecnCliIntfCounterConfig() == ecnIntfCounterConfig;
       },
       [&] {
          return EcnIntfCounterConfigSm::EcnIntfCounterConfigSmIs(configSm, ecnIntfCounterConfig);
       },
       ecnIntfCounterConfigSmAttr);
}

// Tear-down: no child calls back any more, and none prepares to die.
void EcnCounters::ecnIntfCounterConfigSmDelAll() {
   ecnIntfCounterConfigSm_.forEach(
       [](Plexa::IntfId const&, EcnIntfCounterConfigSm& c) { c.configSmIs(nullptr); });
   ecnIntfCounterConfigSm_.delAll();
}

void EcnCounters::updateEcnCounterIntfStatus(Plexa::IntfId intf) {
   TRACE_AT(configTracer(), 8, "ConfigSm::updateEcnCounterIntfStatus ( {} )", intf);
   configTracer().record(8, "updateEcnCounterIntfStatus {}", intf.shortName());
   if (!in_.config || !in_.qosCounterConfig) return;
   bool const onLag = in_.hwStatus && in_.hwStatus->ecnCountersOnLagSupported();
   auto const refuse = [] {
      TRACE_AT(configTracer(), 8,
               "ConfigSm::updateEcnCounterIntfStatus Ecn counters on LAG not supported on this "
               "platform ");
   };
   if (Qos::isLagPort(intf)) {
      if (Plexa::SubIntfId::isSubIntfId(intf)) return;
      if (!onLag) return refuse();
      auto const lagEntry = in_.config->ecnIntfCounterConfig(intf);
      for (auto const& port : numbering_.lagInputPorts(intf, nullptr))
         populateEcnCounterIntfStatus(lagEntry, port);
      return;
   }
   Plexa::IntfId const lag = numbering_.getLagIntfId(intf);
   if (lag.empty())
      return populateEcnCounterIntfStatus(in_.config->ecnIntfCounterConfig(intf), intf);
   // Without the capability a member counts nothing: a request it had
   // before it joined goes, as a fresh start would never make one.
   if (!onLag) {
      refuse();
      return populateEcnCounterIntfStatus(nullptr, intf);
   }
   populateEcnCounterIntfStatus(in_.config->ecnIntfCounterConfig(lag), intf);
}

void EcnCounters::populateEcnCounterIntfStatus(
    Pelko::Ptr<Qos::EcnIntfCounterConfig const> const& config, Plexa::IntfId intf) {
   TRACE_AT(configTracer(), 8, "ConfigSm::populateEcnCounterIntfStatus ( {} )", intf);
   configTracer().record(8, "populateEcnCounterIntfStatus {}", intf.shortName());
   if (!config) {
      if (auto const target = in_.qosCounterConfig->ecnIntfCounterConfig(intf))
         target->ecnTxQueueCounterConfigDelAll();
      in_.qosCounterConfig->ecnIntfCounterConfigDel(intf);
      return;
   }
   TRACE_AT(configTracer(), 8, "ConfigSm::populateEcnCounterIntfStatus ( {} , {} )",
            config->intfId(), intf);
   auto const target = in_.qosCounterConfig->ecnIntfCounterConfigIs(intf);
   config->ecnTxQueueCounterConfigForEach([&](Qos::TxQueue const& q, auto const&) {
      handleEcnTxQueueCounterConfig(config, target, q);
   });
   target->ecnTxQueueCounterConfigForEach([&](Qos::TxQueue const& q, auto const&) {
      handleEcnTxQueueCounterConfig(config, target, q);
   });
}

// The request only says "count": the configured enable flag is not
// consulted, and an existing queue entry is left as it is.
void EcnCounters::handleEcnTxQueueCounterConfig(
    Pelko::Ptr<Qos::EcnIntfCounterConfig const> const& source,
    Pelko::Ptr<Qos::EcnIntfCounterConfig> const& target, Qos::TxQueue queue) {
   TRACE_AT(configTracer(), 6, "ConfigSm::handleEcnTxQueueCounterConfig queue: {}", queue);
   bool const configured = source->ecnTxQueueCounterConfig(queue) != nullptr;
   bool const requested = target->ecnTxQueueCounterConfig(queue) != nullptr;
   if (configured && !requested)
      target->ecnTxQueueCounterConfigIs(queue)->counterEnableIs(true);
   else if (!configured && requested)
      target->ecnTxQueueCounterConfigDel(queue);
}

}  // namespace Qos::Agent
