// One LAG membership child per port listed in the LAG input configuration.
#include "ConfigSm.h"
#include "Trace/Trace.h"

namespace Qos::Agent {

namespace {

ChildAttr const ethPhyIntfLagConfigSmAttr{"ethPhyIntfLagConfigSm", "Qos::Agent::ConfigSm"};

}  // namespace

// The child of a removed entry is out of the collection before it cleans
// up, so that its clean-up sees the port in no LAG. An entry replaced
// under its key without a removal first retires the old child the same
// way before the new one comes.
void ConfigSm::handleEthPhyIntfLagConfig(Plexa::IntfId intfId) {
   TRACE_AT(tracer(), 8, "ConfigSm::handleEthPhyIntfLagConfig ( {} )", intfId);
   tracer().record(8, "handleEthPhyIntfLagConfig {}", intfId.shortName());
   auto const entry = lagInputConfig_ ? lagInputConfig_->phyIntf(intfId) : nullptr;
   auto const cleanup = [](EthPhyIntfLagConfigQosSm& sm) {
      sm.doCleanup();
      sm.configSmIs(nullptr);
   };
   if (auto const old = ethPhyIntfLagConfigSm_.find(intfId);
       old && (!entry || old->ethPhyIntfLagConfig() != entry))
      ethPhyIntfLagConfigSm_.retire(intfId, noHook, cleanup);
   if (entry) ethPhyIntfLagConfigSmIs(entry, this);
}

Pelko::Ptr<EthPhyIntfLagConfigQosSm> ConfigSm::ethPhyIntfLagConfigSmIs(
    Pelko::Ptr<Lag::EthPhyIntfLagConfig const> const& ethPhyIntfLagConfig, ConfigSm* configSm) {
   nonNullArg(ethPhyIntfLagConfig, ethPhyIntfLagConfigSmAttr);
   return ethPhyIntfLagConfigSm_.is(
       ethPhyIntfLagConfig->intfId(),
       [&](EthPhyIntfLagConfigQosSm const& c) {
          return c.ethPhyIntfLagConfig() == ethPhyIntfLagConfig && c.configSm() == configSm;
       },
       [&] {
          return EthPhyIntfLagConfigQosSm::EthPhyIntfLagConfigQosSmIs(ethPhyIntfLagConfig,
                                                                      configSm);
       },
       ethPhyIntfLagConfigSmAttr);
}

}  // namespace Qos::Agent
