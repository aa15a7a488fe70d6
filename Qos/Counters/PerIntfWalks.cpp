#include "Qos/Counters/PerIntfWalks.h"

#include <iterator>

#include "model/Qos/StatusEntities.h"

namespace Qos::Agent {

std::vector<PerIntfWalks::Record> const* PerIntfWalks::walk(Qos::ClassMapHwStatus const& hw,
                                                            Qos::Counter const& status,
                                                            Qos::CmapRunningCounter const& running,
                                                            Qos::Counter const& base) {
   auto const it = walks_.find(&hw);
   if (it == walks_.end()) return nullptr;
   Walk& w = it->second;
   std::size_t const n = w.records.size();
   if (w.status.ptr() != &status || w.running.ptr() != &running || w.base.ptr() != &base ||
       hw.counterIntfStatusSize() != n || base.counterIntfStatusSize() != n) {
      walks_.erase(it);
      return nullptr;
   }
   w.used = true;
   return &w.records;
}

void PerIntfWalks::walkIs(Qos::ClassMapHwStatus const& hw, Qos::Counter& status,
                          Qos::CmapRunningCounter& running, Qos::Counter& base) {
   walks_.erase(&hw);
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
   walks_.emplace(&hw, Walk{.hw = &hw,
                            .status = &status,
                            .running = &running,
                            .base = &base,
                            .records = std::move(records)});
}

void PerIntfWalks::sweep() {
   for (auto it = walks_.begin(); it != walks_.end();) {
      if (!it->second.used) {
         it = walks_.erase(it);
         continue;
      }
      it->second.used = false;
      ++it;
   }
}

}  // namespace Qos::Agent
