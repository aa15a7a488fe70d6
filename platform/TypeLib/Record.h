#pragma once
// Records that describe their fields once, in order:
//   static constexpr auto fields() { return std::tuple{TypeLib::field("a", &R::a), ...}; }
// Their JSON form (platform/TypeLib/RecordJson.h) follows from it.
#include <concepts>
#include <tuple>

namespace TypeLib {

template <class R, class M>
struct Field {
   char const* name;
   M R::*member;
};

template <class R, class M>
constexpr Field<R, M> field(char const* name, M R::*member) {
   return {name, member};
}

template <class R>
concept Record = requires {
   R::fields();
};

// A record that names its type for its error texts (`typeName`) reads and
// writes through the codec of its own library, not through this one's.
template <class R>
concept NamedRecord = Record<R> && requires {
   { R::typeName } -> std::convertible_to<char const*>;
};

}  // namespace TypeLib
