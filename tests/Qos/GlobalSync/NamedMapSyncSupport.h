#pragma once
// What the tests of the seven named-map families share: per family three
// keys within the hardware's eight traffic classes and three values, and
// reading an entry as its effect (an unset value says what an absent entry
// says).
#include <optional>
#include <string>

#include "Qos/GlobalSync/CliNamedMapFamilies.h"
#include "tests/Qos/GlobalSync/CliSyncTestSupport.h"

namespace CliSyncTest {

namespace NamedMaps = Qos::Agent::CliNamedMaps;

template <class K>
K sampleKey(int i);
template <>
inline Qos::TcDpPair sampleKey(int i) {
   return {Qos::TrafficClass(1 + 2 * i), Qos::DropPrecedence(i % 3)};
}
template <>
inline Qos::CosDeiPair sampleKey(int i) {
   return {Qos::Cos(2 + i), Qos::Dei(i % 2)};
}
template <>
inline Qos::Exp sampleKey(int i) {
   return Qos::Exp(1 + 3 * i);
}
template <>
inline Qos::Dscp sampleKey(int i) {
   return Qos::Dscp(8 + 20 * i);
}

template <class V>
V sampleValue(int i);
template <>
inline Qos::Dscp sampleValue(int i) {
   return Qos::Dscp(40 + i);
}
template <>
inline Qos::Exp sampleValue(int i) {
   return Qos::Exp(5 + i % 3);
}
template <>
inline Qos::TcDpPair sampleValue(int i) {
   return {Qos::TrafficClass(4 + i), Qos::DropPrecedence((i + 1) % 3)};
}
template <>
inline Qos::CosDeiPair sampleValue(int i) {
   return {Qos::Cos(6 - i), Qos::Dei((i + 1) % 2)};
}

// Whether the family's entries are table slots (never absent).
template <class F>
inline constexpr bool isTable = std::is_same_v<typename F::Walk, NamedMaps::AllSlots>;

// An entry of a map as what it does: none when absent or unset.
template <class F>
std::optional<typename F::Value> effective(typename F::Map const& m, typename F::Key k) {
   using V = typename F::Value;
   V v{};
   if constexpr (isTable<F>) {
      v = F::element(m, k);
   } else {
      auto const* p = F::element(m, k);
      if (!p) return std::nullopt;
      v = *p;
   }
   if (v == V{}) return std::nullopt;
   return v;
}

// Removes an entry from a map: a slot goes back to unset.
template <class F>
void entryDel(typename F::Map& m, typename F::Key k) {
   if constexpr (isTable<F>)
      F::elementIs(m, k, typename F::Value{});
   else
      F::elementDel(m, k);
}

}  // namespace CliSyncTest
