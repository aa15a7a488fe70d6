#pragma once
// The rules by which one entry of a named map is copied from a source map
// to the target map of the same name, and which keys a copy of the whole
// map visits. A family combines one entry rule with one key walk; both
// work on any pair of maps of the family's type, whoever owns them.
#include <algorithm>
#include <cstddef>

#include "model/Qos/Numbers.h"
#include "model/Qos/Pairs.h"

namespace Qos::Agent::CliNamedMaps {

// Entry rules, for a family F with element(map, key), elementIs(map, key,
// value) and, for keyed maps, elementDel(map, key).

// A fixed table: the slot is copied as it stands, the unset value too.
struct CopySlot {
   template <class F>
   static void copy(typename F::Map const& from, typename F::Map& to, typename F::Key key) {
      F::elementIs(to, key, F::element(from, key));
   }
};

// A keyed map: an entry the source lacks, or one holding the value type's
// unset value where that counts as absent, is removed; any other is copied.
template <bool UnsetCountsAsAbsent>
struct CopyOrRemove {
   template <class F>
   static void copy(typename F::Map const& from, typename F::Map& to, typename F::Key key) {
      auto const* value = F::element(from, key);
      if (value && (!UnsetCountsAsAbsent || value->isValid()))
         F::elementIs(to, key, *value);
      else
         F::elementDel(to, key);
   }
};

// A keyed map whose entries are never removed: one the source lacks is
// written with the value type's unset value.
struct CopyOrUnset {
   template <class F>
   static void copy(typename F::Map const& from, typename F::Map& to, typename F::Key key) {
      auto const* value = F::element(from, key);
      F::elementIs(to, key, value ? *value : typename F::Value{});
   }
};

// Key walks of a whole-map copy: fn(key) for every key to copy. A walk
// that depends on the hardware's traffic classes says so, so that its
// maps are copied again when the count changes.

// Every slot of a fixed table, the unset index included.
struct AllSlots {
   static constexpr bool followsTrafficClasses = false;
   template <class F, class Fn>
   static void walk(typename F::Map const&, typename F::Map const&, unsigned, Fn&& fn) {
      for (std::size_t i = 0; i < F::Key::slots; ++i) fn(typename F::Key(i));
   }
};

// The traffic classes the hardware has, bounded by the type's range: a
// count beyond it walks every traffic class the type holds, its unset 16
// included, as a count of 17 does.
inline unsigned walkedTrafficClasses(unsigned reported) {
   return std::min<unsigned>(reported, Qos::TrafficClass::slots);
}

// Every (traffic class, drop precedence 0 to 2) pair of the hardware's
// traffic classes, then the target's other keys, so that a key the source
// lacks does not stay behind in the target.
struct HardwareTcDpPairs {
   static constexpr bool followsTrafficClasses = true;
   static bool walked(Qos::TcDpPair key, unsigned trafficClasses) {
      return key.tc.value() < trafficClasses && key.dp.value() <= 2;
   }
   template <class F, class Fn>
   static void walk(typename F::Map const&, typename F::Map const& to, unsigned reported, Fn&& fn) {
      unsigned const tcs = walkedTrafficClasses(reported);
      for (unsigned tc = 0; tc < tcs; ++tc)
         for (unsigned dp = 0; dp <= 2; ++dp)
            fn(Qos::TcDpPair{Qos::TrafficClass(tc), Qos::DropPrecedence(dp)});
      F::forEachElement(to, [&](Qos::TcDpPair key) {
         if (!walked(key, tcs)) fn(key);
      });
   }
};

// The source's keys, then the target's keys the source lacks.
struct SourceAndTargetKeys {
   static constexpr bool followsTrafficClasses = false;
   template <class F, class Fn>
   static void walk(typename F::Map const& from, typename F::Map const& to, unsigned, Fn&& fn) {
      F::forEachElement(from, fn);
      F::forEachElement(to, [&](typename F::Key key) {
         if (!F::element(from, key)) fn(key);
      });
   }
};

}  // namespace Qos::Agent::CliNamedMaps
