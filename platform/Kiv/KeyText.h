#pragma once
// Text form of collection keys and table indexes, used for entity names and
// for the JSON form (collections are objects keyed by the key's text).
//
// Numbers and strings are handled here; any other key type K supplies, in
// its own namespace, `std::string kivKeyToText(K const&)` and
// `void kivKeyFromText(std::string const&, K&)` (throwing on bad text).
#include <charconv>
#include <concepts>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/Pelko/String.h"

namespace Kiv {

// A key type's own text form, found by ADL, wins over the generic ones: an
// aggregate whose first field takes a string must not be read as that field.
template <class K>
concept HasOwnKeyText = requires(K const& k, K& out, std::string const& s) {
   { kivKeyToText(k) } -> std::convertible_to<std::string>;
   kivKeyFromText(s, out);
};

class KeyTextError : public std::runtime_error {
public:
   using std::runtime_error::runtime_error;
};

template <class K>
std::string keyToText(K const& k) {
   if constexpr (HasOwnKeyText<K>) {
      return kivKeyToText(k);
   } else if constexpr (std::is_same_v<K, bool>) {
      return k ? "true" : "false";
   } else if constexpr (std::is_arithmetic_v<K>) {
      if constexpr (std::is_floating_point_v<K>) {
         return std::to_string(k);
      } else {
         return std::to_string(+k);
      }
   } else if constexpr (std::is_convertible_v<K const&, std::string const&>) {
      return static_cast<std::string const&>(k);
   } else {
      return kivKeyToText(k);
   }
}

template <class K>
K keyFromText(std::string const& s) {
   if constexpr (HasOwnKeyText<K>) {
      K k{};
      kivKeyFromText(s, k);
      return k;
   } else if constexpr (std::is_same_v<K, bool>) {
      if (s == "true") return true;
      if (s == "false") return false;
      throw KeyTextError("not a boolean: " + s);
   } else if constexpr (std::is_integral_v<K>) {
      long long v = 0;
      auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
      if (ec != std::errc() || p != s.data() + s.size() ||
          std::cmp_less(v, std::numeric_limits<K>::min()) ||
          std::cmp_greater(v, std::numeric_limits<K>::max()))
         throw KeyTextError("not a number in range: " + s);
      return static_cast<K>(v);
   } else if constexpr (std::is_floating_point_v<K>) {
      try {
         std::size_t used = 0;
         double v = std::stod(s, &used);
         if (used != s.size()) throw KeyTextError("not a number: " + s);
         return static_cast<K>(v);
      } catch (std::logic_error const&) {
         throw KeyTextError("not a number: " + s);
      }
   } else if constexpr (std::is_constructible_v<K, std::string const&>) {
      return K(s);
   } else {
      K k{};
      kivKeyFromText(s, k);
      return k;
   }
}

}  // namespace Kiv
