// What a service-policy machine asks of its owner, where an owner without
// an index of its own can answer from the entities.
#include "Qos/ClassMap/ServicePolicyOwner.h"

#include "model/Qos/IntfClassification.h"
#include "platform/Pelko/Assert.h"

namespace Qos::Agent {

std::vector<Plexa::IntfId> ServicePolicyOwner::lagPorts(Plexa::IntfId const& lag) const {
   std::vector<Plexa::IntfId> ports;
   auto const& lagInput = servicePolicyInputs().lagInputConfig;
   if (!lagInput) return ports;
   lagInput->phyIntfForEach([&](Plexa::IntfId const& port, auto const& member) {
      PELKO_ASSERT_MSG(!Qos::isPeerEthernet(port), "!isPeerEthernet( i.key() )");
      auto const configured = member->lag();
      if (configured && configured->intfId() == lag) ports.push_back(port);
   });
   return ports;
}

}  // namespace Qos::Agent
