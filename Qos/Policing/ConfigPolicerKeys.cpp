/*
 * Maintains an index from a carrying interface to its configured policer keys. configIs() fills it
 * from the whole configuration, and dispatch() then passes each change of a policer collection to
 * keyChanged(). Both file a key under carrierOf(), so a removal finds the set the insertion used.
 */
#include "Qos/Policing/ConfigPolicerKeys.h"

#include "Qos/Policing/IntfPolicerKeys.h"
#include "Qos/Sm/SmDispatch.h"
#include "Qos/Sm/Subscription.h"

namespace Qos::Agent {

namespace {

// The LAG wins when the key names one; the member interface decides only when the LAG name is
// empty.
Plexa::IntfId carrierOf(Qos::IntfPairKey const& key) {
   return IntfPolicerKeys::ownerOf(key.lagIntf.empty() ? key.memberIntf : key.lagIntf);
}

}  // namespace

ConfigPolicerKeys::~ConfigPolicerKeys() {
   subscriptionIs(sub_, config_, &dispatch, false);
}

void ConfigPolicerKeys::configIs(Pelko::Ptr<Qos::PolicingConfig const> const& config) {
   // The old configuration has to be unsubscribed while config_ still refers to it.
   subscriptionIs(sub_, config_, &dispatch, false);
   byCarrier_.clear();
   config_ = config;
   if (!config_) return;
   subscriptionIs(sub_, config_, &dispatch, true);
   for (Dir const dir : IntfPolicerKeys::dirs)
      IntfPolicerKeys::forEachOf(*config_, dir, [&](Qos::IntfPairKey const& key, auto const&) {
         byCarrier_[carrierOf(key)].emplace(dir, key);
      });
}

void ConfigPolicerKeys::forEachKeyOf(Plexa::IntfId const& intf,
                                     FunctionRef<void(Qos::IntfPairKey const&, Dir)> fn) const {
   auto const it = byCarrier_.find(intf);
   if (it == byCarrier_.end()) return;
   // A copy: fn may change the configuration.
   auto const keys = it->second;
   // The set sorts by direction before key, which gives the promised order.
   for (auto const& [dir, key] : keys) fn(key, dir);
}

void ConfigPolicerKeys::keyChanged(Dir dir, Qos::IntfPairKey const& key) {
   Plexa::IntfId const carrier = carrierOf(key);
   // The configuration's present content decides between adding and removing, so a repeated
   // notification does no harm.
   if (IntfPolicerKeys::entryOf(*config_, dir, key)) {
      byCarrier_[carrier].emplace(dir, key);
      return;
   }
   auto const it = byCarrier_.find(carrier);
   if (it == byCarrier_.end()) return;
   it->second.erase({dir, key});
   // Empty sets are dropped, so carriers without keys do not pile up.
   if (it->second.empty()) byCarrier_.erase(it);
}

void ConfigPolicerKeys::dispatch(Pelko::Publisher const*, Pelko::Subscriber* subscriber,
                                 Pelko::FieldId attr, void const* key, void const*) {
   // The callback is static; the object comes back through the owner given to sub_.
   auto* const self = static_cast<ConfigPolicerKeys*>(subscriber->owner());
   using A = Qos::PolicingConfig::Attr;
   if (attr == A::intfPolicer)
      self->keyChanged(Dir::policerDirInput_, keyOf<Qos::IntfPairKey>(key));
   else if (attr == A::intfPolicerOutput)
      self->keyChanged(Dir::policerDirOutput_, keyOf<Qos::IntfPairKey>(key));
   else if (attr == A::intfPolicerCpu)
      self->keyChanged(Dir::policerDirCpu_, keyOf<Qos::IntfPairKey>(key));
}

}  // namespace Qos::Agent
