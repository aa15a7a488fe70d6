// One LAG membership child per port listed in the LAG input configuration.
#include "Qos/Config/IntfChildren.h"

#include "Qos/Config/ConfigTrace.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

constexpr ChildAttr ethPhyIntfLagConfigSmAttr{"ethPhyIntfLagConfigSm", "Qos::Agent::ConfigSm"};

// The child is out of the collection before it cleans up, so that its
// clean-up sees the port in no LAG.
struct LagMembershipRules : FollowRules {
   static constexpr ChildAttr attr = ethPhyIntfLagConfigSmAttr;
   static Pelko::Ptr<EthPhyIntfLagConfigQosSm> make(
       Pelko::Ptr<Lag::EthPhyIntfLagConfig const> const& entry, ConfigOwner& owner) {
      return EthPhyIntfLagConfigQosSm::EthPhyIntfLagConfigQosSmIs(entry, &owner);
   }
   static void cleanup(EthPhyIntfLagConfigQosSm& c) {
      c.doCleanup();
      c.configSmIs(nullptr);
   }
};

}  // namespace

// The child of a removed entry is out of the collection before it cleans
// up, so that its clean-up sees the port in no LAG. An entry replaced
// under its key without a removal first retires the old child the same
// way before the new one comes.
void IntfChildren::handleEthPhyIntfLagConfig(Plexa::IntfId intfId) {
   TRACE_AT(configTracer(), 8, "ConfigSm::handleEthPhyIntfLagConfig ( {} )", intfId);
   if (configTracer().enabled(8))
      configTracer().record(8, "handleEthPhyIntfLagConfig {}", intfId.shortName());
   auto const entry = in_.lagInputConfig ? in_.lagInputConfig->phyIntf(intfId) : nullptr;
   ethPhyIntfLagConfigSm_.follow<LagMembershipRules>(intfId, entry, owner_);
}

Pelko::Ptr<EthPhyIntfLagConfigQosSm> IntfChildren::ethPhyIntfLagConfigSmIs(
    Pelko::Ptr<Lag::EthPhyIntfLagConfig const> const& ethPhyIntfLagConfig, ConfigOwner* configSm) {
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

void IntfChildren::handleMemberIntfPolicingCfg() {
   ethPhyIntfLagConfigSm_.forEach(
       [](Plexa::IntfId const&, EthPhyIntfLagConfigQosSm& c) { c.handleMemberIntfPolicingCfg(); });
}

void IntfChildren::lagMembershipDelAll() {
   ethPhyIntfLagConfigSm_.forEach(
       [](Plexa::IntfId const&, EthPhyIntfLagConfigQosSm& c) { c.configSmIs(nullptr); });
   ethPhyIntfLagConfigSm_.delAll();
}

}  // namespace Qos::Agent
