#pragma once
// The ports the LAG input configures into each LAG, kept in step with the
// input while followed: entries added, replaced or removed reach it through
// the configuration state machine's dispatch, a port's LAG changing through
// a subscription to the port's entry made before any child follows it.
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/Lag/LagEntities.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Publisher.h"

namespace Qos::Agent {

class LagInputIndex {
public:
   LagInputIndex() = default;
   LagInputIndex(LagInputIndex const&) = delete;
   LagInputIndex& operator=(LagInputIndex const&) = delete;
   ~LagInputIndex();

   // Follows `input` (rebuilt from what it holds) or, with null, nothing.
   void inputIs(Pelko::Ptr<Lag::Input::Config const> const& input);
   bool followed() const { return input_ != nullptr; }
   // The entry of `port` was added, replaced or removed.
   void portChanged(Plexa::IntfId const& port);

   // The ports configured into `lag`, in the input's order.
   std::vector<Plexa::IntfId> ports(Plexa::IntfId const& lag) const;
   // Whether a peer-Ethernet port has an entry.
   bool peerListed() const { return peers_ != 0; }

private:
   // One entry of the input, followed for its LAG.
   struct Port : Pelko::Node {
      LagInputIndex* index = nullptr;
      Plexa::IntfId intf;
      Plexa::IntfId lag;
      Pelko::Ptr<Lag::EthPhyIntfLagConfig const> entry;
      Pelko::Subscriber sub{this, nullptr};
   };
   static void entryDispatch(Pelko::Publisher const* publisher, Pelko::Subscriber* subscriber,
                             Pelko::FieldId attr, void const* key, void const* value);
   void lagIs(Port& p, Plexa::IntfId const& lag);
   void clear();

   Pelko::Ptr<Lag::Input::Config const> input_;
   std::map<Plexa::IntfId, std::unique_ptr<Port>> ports_;
   std::unordered_map<Plexa::IntfId, std::set<Plexa::IntfId>> members_;
   std::size_t peers_ = 0;
};

}  // namespace Qos::Agent
