/*
 * Turns a changed clear time, or a move to another entry, into one clear request to the owner,
 * with the followed entry's key and the reactor's fixed direction; callbacks on a zombie ask for
 * nothing.
 */
#include "Qos/Counters/IntfPolicerInfoConfigReactor.h"

#include "Qos/Sm/SmDispatch.h"

namespace Qos::Agent {

void IntfPolicerInfoConfigReactor::onAttribute(Pelko::FieldId attr, void const*) {
   if (attr != Qos::IntfPolicerInfoConfig::Attr::clearCountersTime || zombie()) return;
   kiv_handleClearCountersTime();
}

void IntfPolicerInfoConfigReactor::onNotifier() {
   // Losing the entry with none in its place clears nothing.
   if (notifier() && !zombie()) kiv_handleClearCountersTime();
}

void IntfPolicerInfoConfigReactor::kiv_handleClearCountersTime() {
   auto const entry = followed();
   Qos::IntfPairKey const key = entry ? entry->key() : Qos::IntfPairKey();
   runGuarded(owner(), [&](IntfPolicerClearOwner& o) {
      o.handleClearIntfPolicingCountersForIntf(key, dir_);
   });
}

}  // namespace Qos::Agent
