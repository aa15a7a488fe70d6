/*
 * Keeps one collection of reactors per direction in step with the policing configuration. The full
 * pass of follow() and the single-key change of handleEntry() end in the same two steps:
 * intfPolicerInfoConfigIs for an entry that exists, intfPolicerInfoConfigDel for a key without
 * one. ownerClearAndDelAll ends this for good, since it also nulls the owner that new reactors are
 * made with.
 */
#include "Qos/Counters/IntfPolicerReactors.h"

#include "Qos/Counters/IntfPolicerDirections.h"

namespace Qos::Agent {

namespace {

namespace Dirs = IntfPolicerDirections;

Pelko::Ptr<Qos::IntfPolicerInfoConfig const> configEntry(Qos::PolicingConfig const& config,
                                                         InterfacePolicing::PolicerDir dir,
                                                         Qos::IntfPairKey const& key) {
   return config.intfPolicer(dir, key);
}

template <class Fn>
void configForEach(Qos::PolicingConfig const& config, InterfacePolicing::PolicerDir dir, Fn&& fn) {
   config.intfPolicerForEach(dir, fn);
}

}  // namespace

void IntfPolicerReactors::follow(Qos::PolicingConfig const& config, bool zombie) {
   for (auto const dir : Dirs::all) {
      configForEach(config, dir, [&](Qos::IntfPairKey const&, auto const& entry) {
         intfPolicerInfoConfigIs(dir, entry, zombie);
      });
      // The pass above only adds or re-points, so a key that left the configuration keeps its
      // reactor until this pass takes it out.
      reactors(dir).forEach([&](Qos::IntfPairKey const& key, auto&) {
         if (!configEntry(config, dir, key)) intfPolicerInfoConfigDel(dir, key);
      });
   }
}

void IntfPolicerReactors::handleEntry(Qos::PolicingConfig const& config, PolicerDir dir,
                                      Qos::IntfPairKey const& key, bool zombie) {
   // The caller names only the key, so the lookup decides: an entry that came and one that was
   // replaced go the same way, and a missing one loses its reactor.
   if (auto const entry = configEntry(config, dir, key))
      intfPolicerInfoConfigIs(dir, entry, zombie);
   else
      intfPolicerInfoConfigDel(dir, key);
}

Pelko::Ptr<IntfPolicerInfoConfigReactor> IntfPolicerReactors::intfPolicerInfoConfigIs(
    PolicerDir dir, Pelko::Ptr<Qos::IntfPolicerInfoConfig const> const& entry, bool zombie) {
   nonNullArg(entry, {"intfPolicerInfoConfig", "Qos::Agent::CounterPollSm"});
   auto reactor = reactors(dir).is(entry->key(), entry, zombie, [&] {
      return Pelko::make<IntfPolicerInfoConfigReactor>(entry, owner_, dir);
   });
   reactor->kivDoZombieReactors(zombie);
   return reactor;
}

Pelko::Ptr<Qos::IntfPolicerInfoConfig const> IntfPolicerReactors::intfPolicerInfoConfigDel(
    PolicerDir dir, Qos::IntfPairKey const& key) {
   return reactors(dir).take(key);
}

void IntfPolicerReactors::notificationActiveIs(bool on) {
   for (auto& c : coll_) c.notificationActiveIs(on);
}

void IntfPolicerReactors::zombieIs(bool zombie) {
   for (auto& c : coll_) c.zombieIs(zombie);
}

void IntfPolicerReactors::ownerClearAndDelAll() {
   owner_ = nullptr;
   for (auto& c : coll_) {
      // A reactor that someone still holds outlives delAll, so its way to the owner is cut first.
      c.ownerClear();
      c.delAll();
   }
}

}  // namespace Qos::Agent
