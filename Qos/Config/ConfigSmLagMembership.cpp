// One LAG membership child per port listed in the LAG input configuration.
#include "Qos/Config/ConfigSm.h"
#include "platform/Trace/Trace.h"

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
   auto const entry = in_.lagInputConfig ? in_.lagInputConfig->phyIntf(intfId) : nullptr;
   ethPhyIntfLagConfigSm_.follow(
       intfId, entry != nullptr,
       [&](EthPhyIntfLagConfigQosSm const& c) {
          return c.ethPhyIntfLagConfig() == entry && c.configSm() == this;
       },
       [&] { return EthPhyIntfLagConfigQosSm::EthPhyIntfLagConfigQosSmIs(entry, this); }, noHook,
       [](EthPhyIntfLagConfigQosSm& sm) {
          sm.doCleanup();
          sm.configSmIs(nullptr);
       },
       ethPhyIntfLagConfigSmAttr);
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
