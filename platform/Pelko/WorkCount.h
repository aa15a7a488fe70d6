#pragma once
// Counts of work by name, so that a test or a benchmark can check that a
// change costs what it changes: a unit counts its steps (entries merged,
// dispatches, interfaces visited) on a counter it defines once, with
// static storage, and a check reads how much the counter grew across one
// change, at two sizes of the switch. Counting is one addition; nothing
// reads the counts in the agent itself.
#include <cstdint>
#include <string_view>
#include <vector>

namespace Pelko {

class WorkCount {
public:
   // `name` names the unit and what it counts ("Kiv::ConfigMergeSm entries
   // merged"); it must outlive the counter and be unique.
   explicit WorkCount(char const* name);
   ~WorkCount();
   WorkCount(WorkCount const&) = delete;
   WorkCount& operator=(WorkCount const&) = delete;

   void add(std::uint64_t n = 1) noexcept { count_ += n; }
   std::uint64_t count() const noexcept { return count_; }
   char const* name() const noexcept { return name_; }

   // The counter of that name; null when no loaded unit defines it.
   static WorkCount const* find(std::string_view name);
   // Every counter, in the order they were defined.
   static std::vector<WorkCount const*> const& all();

private:
   char const* name_;
   std::uint64_t count_ = 0;
};

// How much `counter` grows while fn runs.
template <class Fn>
std::uint64_t workOf(WorkCount const& counter, Fn&& fn) {
   auto const before = counter.count();
   fn();
   return counter.count() - before;
}

}  // namespace Pelko
