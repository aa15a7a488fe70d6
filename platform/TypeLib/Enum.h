#pragma once
// Shared codec of the enumerations of the non-QoS type libraries.
//
// An enumeration whose members run from 0 without gaps describes itself by
// an ADL function `kivEnumInfo(E)` returning an EnumInfo (its full name and
// the member names by value). It is then used as a key in its decimal text,
// printed by name in traces and written to JSON as the member's number
// (platform/TypeLib/EnumJson.h). TYPELIB_ENUM_HOOKS(E) declares the ADL
// functions that the key text looks for, next to the enumeration.
#include <fmt/core.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/Kiv/KeyText.h"
#include "platform/Pelko/Exception.h"

namespace TypeLib {

template <std::size_t N>
struct EnumInfo {
   char const* typeName;
   std::array<std::string_view, N> names;
};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
   kivEnumInfo(e);
};

template <NamedEnum E>
constexpr auto const& enumInfo() {
   return kivEnumInfo(E{});
}

template <NamedEnum E>
constexpr std::size_t enumCount() {
   return enumInfo<E>().names.size();
}

// The member of number v; a number that names no member is a range error.
template <NamedEnum E>
E enumFromNumber(long long v) {
   if (v < 0 || static_cast<unsigned long long>(v) >= enumCount<E>())
      Pelko::throwRange(enumInfo<E>().typeName);
   return static_cast<E>(v);
}

template <NamedEnum E>
constexpr std::string_view enumName(E e) {
   auto i = static_cast<std::size_t>(e);
   return i < enumCount<E>() ? enumInfo<E>().names[i] : std::string_view("unknown");
}

template <NamedEnum E>
std::string enumKeyText(E e) {
   return std::to_string(static_cast<unsigned long long>(e));
}

template <NamedEnum E>
E enumFromKeyText(std::string const& s) {
   return enumFromNumber<E>(Kiv::keyFromText<long long>(s));
}

}  // namespace TypeLib

// Non-template hooks, so that they win over the library's generic ones.
#define TYPELIB_ENUM_HOOKS(E)                               \
   inline std::string kivKeyToText(E const& e) {            \
      return ::TypeLib::enumKeyText(e);                     \
   }                                                        \
   inline void kivKeyFromText(std::string const& s, E& e) { \
      e = ::TypeLib::enumFromKeyText<E>(s);                 \
   }

// Traces print the member's name; only "{}" is taken, so that fmt/core.h
// serves.
template <TypeLib::NamedEnum E>
struct fmt::formatter<E> {
   constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }
   template <class FormatContext>
   auto format(E e, FormatContext& ctx) const {
      return fmt::format_to(ctx.out(), "{}", TypeLib::enumName(e));
   }
};
