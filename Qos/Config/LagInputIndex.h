#pragma once
// The ports the LAG input configures into each LAG, kept in step with the
// input while followed: the configuration state machine reports entries
// added, replaced or removed, and each port's membership child the port's
// LAG changing, before either acts on the change.
#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/Lag/LagEntities.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

class LagInputIndex {
public:
   // Follows `input` (rebuilt from what it holds) or, with null, nothing.
   void inputIs(Pelko::Ptr<Lag::Input::Config const> const& input);
   bool followed() const { return input_ != nullptr; }
   bool follows(Lag::Input::Config const* input) const { return input_ && input_.ptr() == input; }
   // The entry of `port`, or its LAG, changed (or the entry went).
   void portChanged(Plexa::IntfId const& port);

   // The ports configured into `lag`, in the input's (key) order.
   std::vector<Plexa::IntfId> ports(Plexa::IntfId const& lag) const;
   // The LAG `port` is configured into; the empty id for none.
   Plexa::IntfId lagOf(Plexa::IntfId const& port) const {
      auto const it = lagOf_.find(port);
      return it == lagOf_.end() ? Plexa::IntfId() : it->second;
   }
   // Whether a peer-Ethernet port has an entry.
   bool peerListed() const { return peers_ != 0; }
   // Moves on with every port that changes its LAG and every rebuild.
   std::uint64_t generation() const { return generation_; }

private:
   void lagIs(Plexa::IntfId const& port, Plexa::IntfId const& lag);

   Pelko::Ptr<Lag::Input::Config const> input_;
   // Every port with an entry, with its LAG (empty: none).
   std::unordered_map<Plexa::IntfId, Plexa::IntfId> lagOf_;
   std::unordered_map<Plexa::IntfId, std::set<Plexa::IntfId>> members_;
   std::size_t peers_ = 0;
   std::uint64_t generation_ = 0;
};

}  // namespace Qos::Agent
