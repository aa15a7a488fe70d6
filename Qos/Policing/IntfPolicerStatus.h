#pragma once
// The interface-policer status and its two reverse maps (per profile and
// per policer instance, the status keys that name it, by direction). A
// status key has status exactly while the configuration entry under its
// configuration key exists, every policer it names (a profile, an
// instance) has status, and the key fits the LAG membership and mode now:
// a port key while its port is in no LAG, a member key while its member is
// a port of the LAG and members are policed one by one, a LAG key while
// the LAG is policed as a whole. An update checks all of that when it is
// applied, so that one made before a port moved does not outlive the move.
#include <vector>

#include "model/InterfacePolicing/Enums.h"
#include "model/InterfacePolicing/Names.h"
#include "model/Qos/IntfPairKey.h"
#include "model/Qos/Stamps.h"
#include "platform/Pelko/WorkCount.h"

namespace Qos::Agent {

class PolicingStatusWriters;

class IntfPolicerStatus {
public:
   using Dir = InterfacePolicing::PolicerDir;

   explicit IntfPolicerStatus(PolicingStatusWriters& w) : w_(w) {}

   // The status of the key brought up to date from the configuration: kept
   // when it carries `uniqueId`, otherwise replaced, or removed when it no
   // longer applies or cannot be resolved.
   void updateIntfPolicerStatus(Qos::IntfPairKey const& key, Dir dir, Qos::UniqueId uniqueId);
   // The status of exactly that key removed, its reverse-map entries first.
   void deleteIntfPolicerStatus(Qos::IntfPairKey const& key, Dir dir);
   void copyIntfPolicerConfigToStatus(Qos::IntfPairKey const& key, Dir dir);
   // For the cascades: the action for every status key the key stands for
   // (a LAG key without aggregation: one member key per port of the LAG).
   void addOrRemoveIntfPolicerStatus(Qos::IntfPairKey const& key, Dir dir, Qos::UniqueId uniqueId,
                                     bool add);

   // The cascades' removal of every status naming `name` as its policer of
   // `type` (a profile's dedicated users, an instance's group users),
   // direction by direction, found through the reverse map; each user is
   // taken first, then removed, so that the removals disturb no walk.
   void removeUsers(InterfacePolicing::PolicerType type,
                    InterfacePolicing::PolicerName const& name);

   // Work count: the status keys updated, removed or looked at in a LAG's
   // expansion.
   static Pelko::WorkCount const& keysVisited();

private:
   bool applies(Qos::IntfPairKey const& key) const;
   // The ports of the LAG input in `lag`.
   std::vector<Plexa::IntfId> portsOf(Plexa::IntfId const& lag) const;
   Plexa::IntfId lagOf(Plexa::IntfId const& port) const;

   PolicingStatusWriters& w_;
};

}  // namespace Qos::Agent
