/*
 * Finds or makes counters and their writers on demand, so that callers using the same name and
 * numbers share one count.
 */
#include "platform/Vesk/Vesk.h"

namespace Vesk::Detail {

Counter& Writer::counter(unsigned number, Pelko::String const& name) {
   // Each counter has its own heap allocation, so references handed out earlier stay valid as the
   // map grows.
   auto& slot = counters_[number];
   if (!slot) slot = std::make_unique<Counter>(name);
   return *slot;
}

Counter const* Writer::counterOf(unsigned number) const {
   auto const it = counters_.find(number);
   return it == counters_.end() ? nullptr : it->second.get();
}

Pelko::String defaultVeskNameHelper() {
   return "default";
}

Pelko::Ptr<Writer> writerStandard(Pelko::String const& name, unsigned id) {
   // Kept for the process: the counters outlive every table that counts.
   static auto* writers = new std::map<std::pair<Pelko::String, unsigned>, Pelko::Ptr<Writer>>;
   auto& w = (*writers)[{name, id}];
   if (!w) w = Pelko::make<Writer>(name, id);
   return w;
}

}  // namespace Vesk::Detail
