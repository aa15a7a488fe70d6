/*
 * Lets folds and clears loop over a policer's counts instead of naming each field. A PolicerCount
 * value picks the matching getter in count() or setter in countIs(), for whatever entity type has
 * members of these names; countChangedIs() combines the two.
 */
#pragma once
// The eight counts of a policer record (Qos::PolicerCounter and the
// hardware's Qos::PolicerHwStatus), by name and in the order every fold
// and clear goes through them: the six counted ones, then the two green
// ones.
#include <array>
#include <cstddef>

#include "platform/Pelko/Types.h"

namespace Qos::Agent {

// A new count needs its enumerator, its place in the arrays below and a case in both switches; the
// arrays' sizes are written out and must grow too.
enum class PolicerCount : std::size_t {
   pktDropCount,
   pktInCount,
   byteDropCount,
   byteInCount,
   yellowPktInCount,
   yellowByteInCount,
   greenPktCount,
   greenByteCount,
};

namespace PolicerCounts {
using enum PolicerCount;
// Leaves out the two green counts, so a loop over this array neither reads nor writes them; a loop
// that must reach them goes over the array below.
inline constexpr std::array<PolicerCount, 6> counted{
    pktDropCount, pktInCount, byteDropCount, byteInCount, yellowPktInCount, yellowByteInCount};
inline constexpr std::array<PolicerCount, 8> all{pktDropCount,  pktInCount,       byteDropCount,
                                                 byteInCount,   yellowPktInCount, yellowByteInCount,
                                                 greenPktCount, greenByteCount};
}  // namespace PolicerCounts

template <class E>
Pelko::U64 count(E const& e, PolicerCount c) {
   switch (c) {
      case PolicerCount::pktDropCount:
         return e.pktDropCount();
      case PolicerCount::pktInCount:
         return e.pktInCount();
      case PolicerCount::byteDropCount:
         return e.byteDropCount();
      case PolicerCount::byteInCount:
         return e.byteInCount();
      case PolicerCount::yellowPktInCount:
         return e.yellowPktInCount();
      case PolicerCount::yellowByteInCount:
         return e.yellowByteInCount();
      case PolicerCount::greenPktCount:
         return e.greenPktCount();
      case PolicerCount::greenByteCount:
         return e.greenByteCount();
   }
   // Reached only by a value that is none of the enumerators; the switch has no default, so a
   // compiler can warn of a missing case.
   return 0;
}

// Returning the setter's result from a void function compiles only when the setter itself returns
// void, which every entity type used here must respect.
template <class E>
void countIs(E& e, PolicerCount c, Pelko::U64 v) {
   switch (c) {
      case PolicerCount::pktDropCount:
         return e.pktDropCountIs(v);
      case PolicerCount::pktInCount:
         return e.pktInCountIs(v);
      case PolicerCount::byteDropCount:
         return e.byteDropCountIs(v);
      case PolicerCount::byteInCount:
         return e.byteInCountIs(v);
      case PolicerCount::yellowPktInCount:
         return e.yellowPktInCountIs(v);
      case PolicerCount::yellowByteInCount:
         return e.yellowByteInCountIs(v);
      case PolicerCount::greenPktCount:
         return e.greenPktCountIs(v);
      case PolicerCount::greenByteCount:
         return e.greenByteCountIs(v);
   }
}

// Reads before writing, so a count that already holds the value gets no setter call: with 7
// stored, setting 7 does nothing and setting 0 writes once.
template <class E>
void countChangedIs(E& e, PolicerCount c, Pelko::U64 v) {
   if (count(e, c) != v) countIs(e, c, v);
}

}  // namespace Qos::Agent
