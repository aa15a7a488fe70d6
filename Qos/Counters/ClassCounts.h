#pragma once
// The six counts of a class, by name, on every record that carries them
// (status and baseline classes, hardware classes, per-interface and running
// counters), and the orders in which the folds and the clears go through
// them.
#include <array>
#include <cstddef>

#include "platform/Pelko/Types.h"

namespace Qos::Agent {

enum class ClassCount : std::size_t {
   dropCount,
   outCount,
   yellowCount,
   outBytes,
   dropBytes,
   yellowBytes
};

// The growth of each count gathered over the slices (and the CoPP tables)
// in one fold, indexed by ClassCount.
struct ClassSums {
   std::array<Pelko::U64, 6> value{};
   Pelko::U64& operator[](ClassCount c) { return value[static_cast<std::size_t>(c)]; }
   Pelko::U64 operator[](ClassCount c) const { return value[static_cast<std::size_t>(c)]; }
};

namespace ClassCounts {
using enum ClassCount;
// A slice's packet counts, then its byte counts.
inline constexpr std::array<ClassCount, 3> packets{dropCount, outCount, yellowCount};
inline constexpr std::array<ClassCount, 3> bytes{dropBytes, outBytes, yellowBytes};
// How the sums reach a status class and its running counter.
inline constexpr std::array<ClassCount, 6> writeOrder{dropCount, outCount,  yellowCount,
                                                      outBytes,  dropBytes, yellowBytes};
// How a clear sets them.
inline constexpr std::array<ClassCount, 6> clearOrder{dropCount, dropBytes,   outCount,
                                                      outBytes,  yellowCount, yellowBytes};
}  // namespace ClassCounts

template <class E>
Pelko::U64 count(E const& e, ClassCount c) {
   switch (c) {
      case ClassCount::dropCount:
         return e.dropCount();
      case ClassCount::outCount:
         return e.outCount();
      case ClassCount::yellowCount:
         return e.yellowCount();
      case ClassCount::outBytes:
         return e.outBytes();
      case ClassCount::dropBytes:
         return e.dropBytes();
      case ClassCount::yellowBytes:
         return e.yellowBytes();
   }
   return 0;
}

template <class E>
void countIs(E& e, ClassCount c, Pelko::U64 v) {
   switch (c) {
      case ClassCount::dropCount:
         return e.dropCountIs(v);
      case ClassCount::outCount:
         return e.outCountIs(v);
      case ClassCount::yellowCount:
         return e.yellowCountIs(v);
      case ClassCount::outBytes:
         return e.outBytesIs(v);
      case ClassCount::dropBytes:
         return e.dropBytesIs(v);
      case ClassCount::yellowBytes:
         return e.yellowBytesIs(v);
   }
}

// A mirror's write: nothing when the count holds the value already, so that
// a poll in which nothing moved writes nothing.
template <class E>
void countChangedIs(E& e, ClassCount c, Pelko::U64 v) {
   if (count(e, c) != v) countIs(e, c, v);
}

}  // namespace Qos::Agent
