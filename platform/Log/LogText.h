#pragma once
// Turns the typed arguments of a log message into values and fills the
// descriptor's printf-style format with them. The format is the only text
// ever read for conversions; arguments are copied, never interpreted.
#include <fmt/format.h>

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "platform/Kiv/KeyText.h"

namespace Kiv {

using LogArg = std::variant<std::int64_t, std::uint64_t, double, std::string>;

template <class T>
LogArg toLogArg(T const& v) {
   if constexpr (std::is_same_v<T, bool>) {
      return std::uint64_t{v};
   } else if constexpr (std::is_enum_v<T>) {
      return toLogArg(static_cast<std::underlying_type_t<T>>(v));
   } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
      return std::int64_t{v};
   } else if constexpr (std::is_integral_v<T>) {
      return std::uint64_t{v};
   } else if constexpr (std::is_floating_point_v<T>) {
      return double{v};
   } else if constexpr (std::is_convertible_v<T const&, char const*>) {
      char const* s = v;
      return std::string(s ? s : "(null)");
   } else if constexpr (std::is_convertible_v<T const&, std::string_view>) {
      return std::string(std::string_view(v));
   } else if constexpr (fmt::is_formattable<T>::value) {
      return fmt::format("{}", v);
   } else {
      return keyToText(v);
   }
}

// Conversions d i u o x X e E f F g G a A c s %; a conversion whose argument
// is of another kind prints the argument's own form; one without an argument
// is kept as it stands.
std::string formatLogText(std::string_view format, std::span<LogArg const> args);

}  // namespace Kiv
