#pragma once
// The follower of the interface-policing machine's configuration: one
// subscription to the configuration's seven collections and one follower
// per entry of each. It tells the machine of an entry committed (its
// `uniqueId` written; for a packet-size adjustment profile, its value) and
// applies the collection rule to a collection change: an entry added waits
// for its commit, one replaced by another object under its key is a change
// with the new entry's `uniqueId`, one removed is a deletion. It follows
// from attach() to detach() (or its end), whether or not the machine is
// switched on, and calls nothing while the machine is being destroyed.
#include <cstddef>
#include <memory>

#include "model/Qos/PolicingEntities.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

class InterfacePolicingEvents;

class PolicingConfigFollower {
public:
   // Tells `events` of the changes; `anchor` (the machine) is kept alive
   // for each call, and nothing is told once it is being destroyed.
   PolicingConfigFollower(InterfacePolicingEvents& events, Pelko::Node const& anchor);
   ~PolicingConfigFollower();
   PolicingConfigFollower(PolicingConfigFollower const&) = delete;
   PolicingConfigFollower& operator=(PolicingConfigFollower const&) = delete;

   // Follows the configuration and every entry it holds; no handler runs
   // for what it finds.
   void attach(Pelko::Ptr<Qos::PolicingConfig const> const& config);
   // Leaves the configuration, then every entry, collection by collection.
   void detach();

   // The entries followed, over every collection.
   std::size_t entriesFollowed() const;

private:
   struct Impl;
   InterfacePolicingEvents& events_;
   Pelko::Node const& anchor_;
   std::unique_ptr<Impl> impl_;
};

}  // namespace Qos::Agent
