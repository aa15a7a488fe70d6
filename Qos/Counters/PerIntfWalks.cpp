/*
 * Keeps, per hardware class, the entries a per-interface fold needs, already looked up. walkIs()
 * replaces the class's walk or leaves it without one; walk() returns the records only for the same
 * status, running and baseline objects and unchanged entry counts.
 */
#include "Qos/Counters/PerIntfWalks.h"

#include <iterator>

#include "model/Qos/StatusEntities.h"

namespace Qos::Agent {

std::vector<PerIntfWalks::Record> const* PerIntfWalks::walk(Qos::ClassMapHwStatus const& hw,
                                                            Qos::Counter const& status,
                                                            Qos::CmapRunningCounter const& running,
                                                            Qos::Counter const& base) {
   Walk* const w = walks_.find(&hw);
   if (!w) return nullptr;
   std::size_t const n = w->records.size();
   // The pointers are compared because a class entity may have been replaced by another with as
   // many interfaces, whose entries the records would not reach.
   if (w->status.ptr() != &status || w->running.ptr() != &running || w->base.ptr() != &base ||
       hw.counterIntfStatusSize() != n || base.counterIntfStatusSize() != n) {
      walkDel(hw);
      return nullptr;
   }
   return &w->records;
}

void PerIntfWalks::walkIs(Qos::ClassMapHwStatus const& hw, Qos::Counter& status,
                          Qos::CmapRunningCounter& running, Qos::Counter& base) {
   walkDel(hw);
   // walk() wants as many baseline entries as records: with 4 hardware and 5 baseline entries, a
   // walk made here would be dropped at its next lookup.
   if (base.counterIntfStatusSize() != hw.counterIntfStatusSize()) return;
   std::vector<Record> records;
   records.reserve(hw.counterIntfStatusSize());
   for (auto const [intf, hwIntf] : hw.counterIntfStatus()) {
      Record r{.hw = hwIntf,
               .status = status.counterIntfStatus(intf),
               .running = running.perIntfCounters(intf),
               .base = base.counterIntfStatus(intf)};
      if (!r.status || !r.running || !r.base) return;
      records.push_back(std::move(r));
   }
   walks_.is(&hw, 0,
             Walk{.hw = &hw,
                  .status = &status,
                  .running = &running,
                  .base = &base,
                  .records = std::move(records)});
}

}  // namespace Qos::Agent
