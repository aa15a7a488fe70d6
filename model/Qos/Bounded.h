#pragma once
// A number with a range and an invalid value that means "unset" or "none".
//
// Construction checks the range: below `min` or above `invalid` throws
// Pelko::RangeException with the text that names the type three times
// ("Qos::Dscp::value < Qos::Dscp::min or > Qos::Dscp::invalid not allowed");
// the invalid value itself is accepted (JSON: model/Qos/BoundedJson.h). A
// table indexed by the type has
// `slots` entries, one more than the valid range, so that the invalid value
// is an index too.
//
// Tag supplies the type's name: `static constexpr char const name[]`.
#include <compare>
#include <concepts>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/core.h>

#include "model/Qos/ValueSupport.h"
#include "platform/Pelko/Exception.h"

namespace Qos {

namespace BoundedSupport {
long long fromKeyText(std::string const& text, char const* typeName, long long lo, long long hi);
std::ostream& print(std::ostream& os, long long v);
}  // namespace BoundedSupport

template <class Tag, class R, long long Min, long long Max, long long Invalid,
          long long Default = Invalid>
class Bounded {
   static_assert(Min <= Max && Max <= Invalid && Min <= Default && Default <= Invalid);

public:
   using Rep = R;
   static constexpr Rep min = static_cast<Rep>(Min);
   static constexpr Rep max = static_cast<Rep>(Max);
   static constexpr Rep invalid = static_cast<Rep>(Invalid);
   static constexpr std::size_t slots = Min >= 0 ? static_cast<std::size_t>(Invalid) + 1 : 0;
   static constexpr char const* typeName() { return Tag::name; }

   constexpr Bounded() : value_(static_cast<Rep>(Default)) {}
   template <std::integral I>
   constexpr Bounded(I v) : value_(check(v)) {}

   constexpr Rep value() const { return value_; }
   constexpr bool isValid() const { return value_ != invalid; }
   std::size_t hash() const noexcept { return std::hash<Rep>()(value_); }

   friend constexpr bool operator==(Bounded, Bounded) = default;
   friend constexpr auto operator<=>(Bounded, Bounded) = default;

   friend std::string toString(Bounded v) { return std::to_string(+v.value_); }
   friend std::ostream& operator<<(std::ostream& os, Bounded v) {
      return BoundedSupport::print(os, v.value_);
   }
   friend std::string kivKeyToText(Bounded v) { return std::to_string(+v.value_); }
   friend void kivKeyFromText(std::string const& text, Bounded& v) {
      v.value_ = static_cast<Rep>(BoundedSupport::fromKeyText(text, Tag::name, Min, Invalid));
   }

private:
   template <class I>
   static constexpr Rep check(I v) {
      if (std::cmp_less(v, Min) || std::cmp_greater(v, Invalid)) Pelko::throwRange(Tag::name);
      return static_cast<Rep>(v);
   }

   Rep value_;
};

}  // namespace Qos

template <class Tag, class R, long long Min, long long Max, long long Invalid, long long Default>
struct std::hash<Qos::Bounded<Tag, R, Min, Max, Invalid, Default>> {
   std::size_t operator()(Qos::Bounded<Tag, R, Min, Max, Invalid, Default> v) const noexcept {
      return v.hash();
   }
};

template <class Tag, class R, long long Min, long long Max, long long Invalid, long long Default>
struct fmt::formatter<Qos::Bounded<Tag, R, Min, Max, Invalid, Default>> : Qos::TextFormatter {};
