/*
 * Counters enter one shared vector when constructed and leave it when destroyed, so find scans
 * live ones only.
 */
#include "platform/Pelko/WorkCount.h"

#include <algorithm>

namespace Pelko {

namespace {

// Built on first use, so a counter with static storage can register whatever the initialization
// order across units.
std::vector<WorkCount const*>& registry() {
   static std::vector<WorkCount const*> counters;
   return counters;
}

}  // namespace

WorkCount::WorkCount(char const* name) : name_(name) {
   registry().push_back(this);
}

WorkCount::~WorkCount() {
   std::erase(registry(), this);
}

WorkCount const* WorkCount::find(std::string_view name) {
   auto const& all = registry();
   auto it = std::find_if(all.begin(), all.end(), [&](auto const* c) { return c->name() == name; });
   return it == all.end() ? nullptr : *it;
}

std::vector<WorkCount const*> const& WorkCount::all() {
   return registry();
}

}  // namespace Pelko
