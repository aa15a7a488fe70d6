/*
 * Length-capped strings, one distinct type for each Tag and limit. The converting constructors
 * pass their text through check before the member string is built, and the accessors give only
 * const access to it. Comparison and hashing both use that text alone, so equal values hash alike.
 */
#pragma once
#include <compare>
#include <string>
#include <string_view>

#include "platform/Pelko/Exception.h"

namespace Pelko {

using String = std::string;

// A string of at most MaxLength bytes; making one from a longer string
// throws. Tag keeps the name kinds apart.
template <class Tag, std::size_t MaxLength = 64>
class BoundedString {
public:
   BoundedString() = default;
   BoundedString(std::string_view s) : s_(check(s)) {}
   BoundedString(char const* s) : BoundedString(std::string_view(s)) {}
   BoundedString(std::string const& s) : BoundedString(std::string_view(s)) {}

   static constexpr std::size_t maxLength() { return MaxLength; }
   std::string const& value() const { return s_; }
   std::string const& str() const { return s_; }
   char const* c_str() const { return s_.c_str(); }
   bool empty() const { return s_.empty(); }
   operator std::string const&() const { return s_; }

   friend bool operator==(BoundedString const&, BoundedString const&) = default;
   friend auto operator<=>(BoundedString const&, BoundedString const&) = default;

private:
   // The limit counts bytes and is itself allowed: with the default of 64, 64 bytes pass and 65
   // throw. Returning the view lets the test run inside the initializer of s_, before the text is
   // copied.
   static std::string_view check(std::string_view s) {
      if (s.size() > MaxLength) throw NameLengthException();
      return s;
   }
   std::string s_;
};

}  // namespace Pelko

template <class Tag, std::size_t N>
struct std::hash<Pelko::BoundedString<Tag, N>> {
   std::size_t operator()(Pelko::BoundedString<Tag, N> const& s) const noexcept {
      return std::hash<std::string>()(s.value());
   }
};
