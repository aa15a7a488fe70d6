#pragma once
// The changes the interface-policing machine reacts to, as its owner and
// the follower of its configuration tell them; answered by the
// collaborator that makes each family's requests.
#include "Qos/Sm/FunctionRef.h"
#include "model/InterfacePolicing/Enums.h"
#include "model/InterfacePolicing/Names.h"
#include "model/Qos/IntfPairKey.h"
#include "model/Qos/PolicingEntities.h"
#include "platform/Kiv/Optional.h"
#include "platform/Plexa/IntfId.h"

namespace Qos::Agent {

class InterfacePolicingEvents {
public:
   using Dir = InterfacePolicing::PolicerDir;
   using CurrId = Kiv::Optional<Qos::UniqueId>;
   using Name = InterfacePolicing::PolicerName;
   using PktSizeAdjName = InterfacePolicing::PolicerPktSizeAdjProfileName;

   // The interface policer configured for `key` in direction `dir` applied
   // by the LAG rules; withdrawn, exactly as the status holds it, an input
   // policer's counter baseline with it.
   virtual void handleIntfPolicerChange(Qos::IntfPairKey const& key, Dir dir) = 0;
   virtual void handleIntfPolicerDeletion(Qos::IntfPairKey const& key, Dir dir) = 0;
   virtual void handleIntfPolicingShadowDeletion(Qos::IntfPairKey const& key, Dir dir) = 0;

   // The collection rules: an entry replaced (currId: the new entry's
   // uniqueId) or removed (none); an entry committed.
   virtual void handleProfileConfig(Name const& name, CurrId currId) = 0;
   virtual void handlePolicerInstance(Name const& name, CurrId currId) = 0;
   virtual void handlePriorityGroupInstance(Name const& name, CurrId currId) = 0;
   virtual void handleIntfPolicer(Qos::IntfPairKey const& key, Dir dir, CurrId currId) = 0;
   virtual void handleProfileConfigChange(Name const& name) = 0;
   virtual void handlePolicerInstanceChange(Name const& name) = 0;
   virtual void handlePriorityGroupInstanceChange(Name const& name) = 0;
   // A delete request for what the status holds of the name; nothing (not
   // even a trace) while it holds nothing.
   virtual void handleProfileDeletion(Name const& name) = 0;
   virtual void handlePolicerInstanceDeletion(Name const& name) = 0;
   virtual void handlePriorityGroupInstanceDeletion(Name const& name) = 0;
   // A packet-size adjustment profile's value copied into the status; one
   // profile, or at start-up every profile, reconciled.
   virtual void handlePolicerPktSizeAdjChange(PktSizeAdjName const& name) = 0;
   virtual void handlePolicerPktSizeAdjProfile(PktSizeAdjName const& name) = 0;
   virtual void handlePolicerPktSizeAdjProfile() = 0;

   // fn(key, direction) for every configured interface-policer key carried
   // by `intf` (a port, or a LAG), the input direction's first.
   virtual void configuredKeysOf(Plexa::IntfId const& intf,
                                 FunctionRef<void(Qos::IntfPairKey const&, Dir)> fn) const = 0;

protected:
   ~InterfacePolicingEvents() = default;
};

}  // namespace Qos::Agent
