#pragma once
// A fixed table of values indexed by a bounded type (`table` attributes).
#include <array>
#include <cstddef>

#include "platform/Pelko/Exception.h"

namespace Kiv {

// A fixed table indexed by a bounded type: Slots is one more than the valid
// range so that the invalid value is an index too.
template <class V, std::size_t Slots>
class Table {
public:
   static constexpr std::size_t slots() { return Slots; }
   Table() { values_.fill(V{}); }
   explicit Table(V const& init) { values_.fill(init); }

   V const& at(std::size_t i) const { return values_[check(i)]; }
   V& at(std::size_t i) { return values_[check(i)]; }
   auto begin() const { return values_.begin(); }
   auto end() const { return values_.end(); }

private:
   static std::size_t check(std::size_t i) {
      if (i >= Slots) throw Pelko::IndexException(static_cast<long>(i), static_cast<long>(Slots));
      return i;
   }
   std::array<V, Slots> values_;
};

}  // namespace Kiv
