// The ports the LAG input configures into one LAG. Outside start-up each
// question walks the LAG input; during start-up, when every LAG is asked
// about and nothing can change the input, one index serves all questions.
#include "Qos/Config/ConfigSm.h"
#include "model/Qos/IntfClassification.h"
#include "platform/Pelko/Assert.h"

namespace Qos::Agent {

std::vector<Plexa::IntfId> ConfigSm::lagInputPorts(Plexa::IntfId const& lag,
                                                   char const* peerCheck) const {
   if (heldLagInputPorts_) {
      if (peerCheck) PELKO_ASSERT_MSG(!heldLagInputPorts_->peerListed, peerCheck);
      auto const it = heldLagInputPorts_->ports.find(lag);
      return it == heldLagInputPorts_->ports.end() ? std::vector<Plexa::IntfId>() : it->second;
   }
   std::vector<Plexa::IntfId> ports;
   if (!in_.lagInputConfig) return ports;
   in_.lagInputConfig->phyIntfForEach([&](Plexa::IntfId const& port, auto const& entry) {
      if (peerCheck) PELKO_ASSERT_MSG(!Qos::isPeerEthernet(port), peerCheck);
      if (entry->lag() && entry->lag()->intfId() == lag) ports.push_back(port);
   });
   return ports;
}

void ConfigSm::lagInputPortsHeldIs(bool held) {
   heldLagInputPorts_.reset();
   if (!held || !in_.lagInputConfig) return;
   auto& index = heldLagInputPorts_.emplace();
   in_.lagInputConfig->phyIntfForEach([&](Plexa::IntfId const& port, auto const& entry) {
      index.peerListed = index.peerListed || Qos::isPeerEthernet(port);
      if (entry->lag()) index.ports[entry->lag()->intfId()].push_back(port);
   });
}

}  // namespace Qos::Agent
