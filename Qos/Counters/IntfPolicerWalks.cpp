/*
 * Builds and looks up the walks that the interface-policer fold reuses. walkIs() resolves each
 * policer the hardware lists to its counters and baseline; walk() hands those records back later
 * if the status, the shadow slice and the number of policers still match, and otherwise drops the
 * walk.
 */
#include "Qos/Counters/IntfPolicerWalks.h"

#include "Qos/Counters/IntfPolicerDirections.h"
#include "model/Qos/IntfClassification.h"

namespace Qos::Agent {

namespace Dirs = IntfPolicerDirections;

std::vector<IntfPolicerWalks::Record> const* IntfPolicerWalks::walk(
    Qos::InterfacePolicingHwStatus const& hwSlice, Dir dir, Qos::PolicingStatus const& policing,
    Qos::SliceStatusBase const& shadowSlice) {
   Walk* const w = walks_.find(&hwSlice, static_cast<int>(dir));
   if (!w) return nullptr;
   // An equal size does not prove the same policers: one gone and one added leave it unchanged, so
   // each record still needs its attached() check.
   if (w->policing.ptr() != &policing || w->shadowSlice.ptr() != &shadowSlice ||
       hwSlice.intfPolicerHwStatus(dir).size() != w->records.size()) {
      walkDel(hwSlice, dir);
      return nullptr;
   }
   return &w->records;
}

void IntfPolicerWalks::walkIs(Qos::InterfacePolicingHwStatus const& hwSlice, Dir dir,
                              Qos::PolicingStatus& policing, Qos::SliceStatusBase& shadowSlice) {
   walkDel(hwSlice, dir);
   Walk w{.hwSlice = &hwSlice, .policing = &policing, .shadowSlice = &shadowSlice, .records = {}};
   w.records.reserve(hwSlice.intfPolicerHwStatus(dir).size());
   for (auto const [pair, entry] : hwSlice.intfPolicerHwStatus(dir)) {
      auto const status = policing.intfPolicer(dir, pair);
      Record r{.entry = entry,
               .hw = entry->counter(),
               .status = status,
               .counter = status ? status->counter("counter") : nullptr,
               .baseline = shadowSlice.intfPolicerCounter(dir, Qos::getIntfNameFromIntfPair(pair))};
      // Skipping the policer instead would leave fewer records than the hardware lists, and walk()
      // would drop them at its size check.
      if (!r.hw || !r.counter || !r.baseline) return;
      w.records.push_back(std::move(r));
   }
   walks_.is(&hwSlice, static_cast<int>(dir), std::move(w));
}

}  // namespace Qos::Agent
