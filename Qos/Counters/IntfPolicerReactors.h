#pragma once
// The counter poller's reactors of the interface-policer configuration: one
// per entry of each of its three collections (input, output, cpu), so that
// a clear time that changes reaches the poller.
#include <array>

#include "Qos/Counters/IntfPolicerInfoConfigReactor.h"
#include "Qos/Sm/SmCollections.h"
#include "model/InterfacePolicing/Enums.h"
#include "model/Qos/IntfPairKey.h"
#include "model/Qos/PolicingEntities.h"

namespace Qos::Agent {

class IntfPolicerReactors {
public:
   using PolicerDir = InterfacePolicing::PolicerDir;
   using Reactors = NestedColl<Qos::IntfPairKey, IntfPolicerInfoConfigReactor>;

   explicit IntfPolicerReactors(IntfPolicerClearOwner& owner) : owner_(&owner) {}

   // Every entry of the configuration has its reactor, direction by
   // direction, and a key that no entry has loses its own.
   void follow(Qos::PolicingConfig const& config, bool zombie);
   // The entry of `key` in the direction's collection came, went or was
   // replaced.
   void handleEntry(Qos::PolicingConfig const& config, PolicerDir dir, Qos::IntfPairKey const& key,
                    bool zombie);

   // The reactor of the entry's key follows the entry: kept, re-pointed
   // (which clears) or made; it then takes the owner's zombie mark. A null
   // entry is refused.
   Pelko::Ptr<IntfPolicerInfoConfigReactor> intfPolicerInfoConfigIs(
       PolicerDir dir, Pelko::Ptr<Qos::IntfPolicerInfoConfig const> const& entry, bool zombie);
   // Takes the reactor out; the entry it followed, null when there was none.
   Pelko::Ptr<Qos::IntfPolicerInfoConfig const> intfPolicerInfoConfigDel(
       PolicerDir dir, Qos::IntfPairKey const& key);
   void intfPolicerInfoConfigDelAll(PolicerDir dir) { reactors(dir).delAll(); }
   bool intfPolicerInfoConfigHas(PolicerDir dir, Qos::IntfPairKey const& key) const {
      return reactors(dir).find(key) != nullptr;
   }
   IntfPolicerInfoConfigReactor* intfPolicerInfoConfig(PolicerDir dir,
                                                       Qos::IntfPairKey const& key) const {
      return reactors(dir).find(key);
   }
   Reactors const& reactors(PolicerDir dir) const { return coll_[static_cast<std::size_t>(dir)]; }

   void notificationActiveIs(bool on);
   void zombieIs(bool zombie);
   // From here on no reactor reaches the owner; then every reactor goes.
   void ownerClearAndDelAll();

private:
   Reactors& reactors(PolicerDir dir) { return coll_[static_cast<std::size_t>(dir)]; }

   IntfPolicerClearOwner* owner_;
   std::array<Reactors, 3> coll_;
};

}  // namespace Qos::Agent
