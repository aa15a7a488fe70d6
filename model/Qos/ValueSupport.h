#pragma once
// Declarations every hand-written value type of the data model carries, as
// macros so that each type's header states its support in one line and the
// definitions live in the type's .cpp.
//
//   toString / operator<<     text form for traces and test output
//   to_json / from_json       JSON form (nlohmann, found by ADL), declared
//                             in the type's …Json.h header
//   kivKeyToText / kivKeyFromText   collection-key text (Kiv/KeyText.h)
//   fmt::formatter            traces format through toString
//   std::hash                 through the type's hash()
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include <fmt/core.h>

// In the type's namespace.
#define QOS_VALUE_TEXT(T)            \
   std::string toString(T const& v); \
   std::ostream& operator<<(std::ostream& os, T const& v);

// In the type's …Json.h header, which includes <nlohmann/json_fwd.hpp>.
#define QOS_VALUE_JSON(T)                       \
   void to_json(nlohmann::json& j, T const& v); \
   void from_json(nlohmann::json const& j, T& v);

#define QOS_KEY_TEXT(T)                  \
   std::string kivKeyToText(T const& k); \
   void kivKeyFromText(std::string const& text, T& k);

// At global scope.
#define QOS_VALUE_FORMATTER(T) \
   template <>                 \
   struct fmt::formatter<T> : Qos::TextFormatter {};

#define QOS_VALUE_HASH(T)                                                    \
   template <>                                                               \
   struct std::hash<T> {                                                     \
      std::size_t operator()(T const& v) const noexcept { return v.hash(); } \
   };

// The operator<< of a type with toString, in the type's .cpp.
#define QOS_DEFINE_OSTREAM(T)                               \
   std::ostream& operator<<(std::ostream& os, T const& v) { \
      return os << toString(v);                             \
   }

namespace Qos {

// Formats a value through its toString (found by ADL); takes no format
// options, traces use "{}". Only fmt/core.h is needed.
struct TextFormatter {
   constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }
   template <class T, class Ctx>
   auto format(T const& v, Ctx& ctx) const {
      return fmt::format_to(ctx.out(), "{}", toString(v));
   }
};

// Mixes the hash of one more field into a running hash.
inline std::size_t hashMix(std::size_t seed, std::size_t h) {
   return seed ^ (h + static_cast<std::size_t>(0x9e3779b97f4a7c15ull) + (seed << 6) + (seed >> 2));
}

template <class... Fields>
std::size_t hashOf(Fields const&... fields) {
   auto seed = static_cast<std::size_t>(0x51ed270b27f3a5c1ull);
   ((seed = hashMix(seed, std::hash<Fields>()(fields))), ...);
   return seed;
}

}  // namespace Qos
