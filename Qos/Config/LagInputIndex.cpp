// The LAG input indexed by LAG.
#include "Qos/Config/LagInputIndex.h"

#include "model/Qos/IntfClassification.h"

namespace Qos::Agent {

// The input must be set before the loop, since portChanged looks each port up in it. The
// generation moves even for null, so a reader comparing generations notices that the index was
// emptied.
void LagInputIndex::inputIs(Pelko::Ptr<Lag::Input::Config const> const& input) {
   lagOf_.clear();
   members_.clear();
   peers_ = 0;
   ++generation_;
   input_ = input;
   if (!input_) return;
   input_->phyIntfForEach([&](Plexa::IntfId const& port, auto const&) { portChanged(port); });
}

void LagInputIndex::portChanged(Plexa::IntfId const& port) {
   if (!input_) return;
   auto const entry = input_->phyIntf(port);
   auto const it = lagOf_.find(port);
   if (!entry) {
      if (it == lagOf_.end()) return;
      // Leaving the LAG must precede the erase: lagIs learns the old LAG from lagOf_, and would
      // otherwise leave the port in members_.
      lagIs(port, Plexa::IntfId());
      lagOf_.erase(port);
      if (Qos::isPeerEthernet(port)) --peers_;
      return;
   }
   if (it == lagOf_.end()) {
      lagOf_.emplace(port, Plexa::IntfId());
      if (Qos::isPeerEthernet(port)) ++peers_;
   }
   auto const lag = entry->lag();
   lagIs(port, lag ? lag->intfId() : Plexa::IntfId());
}

void LagInputIndex::lagIs(Plexa::IntfId const& port, Plexa::IntfId const& lag) {
   auto& held = lagOf_[port];
   if (held == lag) return;
   // A new port without a LAG returns above, leaving the generation unchanged.
   ++generation_;
   if (!held.empty()) {
      // The lookup is unchecked because a port holding a LAG is always in that LAG's set.
      auto const m = members_.find(held);
      m->second.erase(port);
      if (m->second.empty()) members_.erase(m);
   }
   held = lag;
   if (!lag.empty()) members_[lag].insert(port);
}

std::vector<Plexa::IntfId> LagInputIndex::ports(Plexa::IntfId const& lag) const {
   auto const m = members_.find(lag);
   if (m == members_.end()) return {};
   return {m->second.begin(), m->second.end()};
}

}  // namespace Qos::Agent
