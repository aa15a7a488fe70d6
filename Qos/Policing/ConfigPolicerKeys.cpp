#include "Qos/Policing/ConfigPolicerKeys.h"

#include "Qos/Policing/IntfPolicerKeys.h"

namespace Qos::Agent {

namespace {

Plexa::IntfId carrierOf(Qos::IntfPairKey const& key) {
   return IntfPolicerKeys::ownerOf(key.lagIntf.empty() ? key.memberIntf : key.lagIntf);
}

}  // namespace

ConfigPolicerKeys::~ConfigPolicerKeys() {
   tearDown();
}

void ConfigPolicerKeys::configIs(Pelko::Ptr<Qos::PolicingConfig const> const& config) {
   inputIs(config_, config);
   byCarrier_.clear();
   if (!config_) return;
   for (Dir const dir : IntfPolicerKeys::dirs)
      IntfPolicerKeys::forEachOf(*config_.get(), dir,
                                 [&](Qos::IntfPairKey const& key, auto const&) {
                                    byCarrier_[carrierOf(key)].emplace(dir, key);
                                 });
}

void ConfigPolicerKeys::forEachKeyOf(Plexa::IntfId const& intf,
                                     FunctionRef<void(Qos::IntfPairKey const&, Dir)> fn) const {
   auto const it = byCarrier_.find(intf);
   if (it == byCarrier_.end()) return;
   // A copy: fn may change the configuration.
   auto const keys = it->second;
   for (auto const& [dir, key] : keys) fn(key, dir);
}

void ConfigPolicerKeys::keyChanged(Dir dir, Qos::IntfPairKey const& key) {
   Plexa::IntfId const carrier = carrierOf(key);
   if (IntfPolicerKeys::entryOf(*config_.get(), dir, key)) {
      byCarrier_[carrier].emplace(dir, key);
      return;
   }
   auto const it = byCarrier_.find(carrier);
   if (it == byCarrier_.end()) return;
   it->second.erase({dir, key});
   if (it->second.empty()) byCarrier_.erase(it);
}

}  // namespace Qos::Agent
