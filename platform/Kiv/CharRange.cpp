/*
 * Parses by shrinking a view from the front, so the pieces returned refer to the original text and
 * are valid only as long as it is.
 */
#include "platform/Kiv/CharRange.h"

#include <string>

#include "platform/Kiv/Excerpt.h"
#include "platform/Kiv/KeyText.h"

namespace Kiv {

bool CharRange::take(std::string_view prefix) {
   if (!rest_.starts_with(prefix)) return false;
   rest_.remove_prefix(prefix.size());
   return true;
}

void CharRange::expect(std::string_view prefix) {
   if (!take(prefix))
      throw KeyTextError("expected \"" + std::string(prefix) + "\" at " + quoted(rest_));
}

std::string_view CharRange::take(std::size_t n) {
   if (n > rest_.size())
      throw KeyTextError("expected " + std::to_string(n) + " more characters at " + quoted(rest_));
   std::string_view const out = rest_.substr(0, n);
   rest_.remove_prefix(n);
   return out;
}

std::size_t CharRange::takeNumber() {
   std::size_t digits = 0;
   while (digits < rest_.size() && rest_[digits] >= '0' && rest_[digits] <= '9') ++digits;
   // Nine digits keep the value below 10^9, so the sum cannot overflow; leading zeros count as
   // digits too.
   if (digits == 0 || digits > 9) throw KeyTextError("expected a number at " + quoted(rest_));
   std::size_t n = 0;
   for (char const c : take(digits)) n = n * 10 + static_cast<std::size_t>(c - '0');
   return n;
}

std::string_view CharRange::takeSized() {
   // From "3:a:bc" this takes 3 and the first colon, returns "a:b" and leaves "c".
   std::size_t const n = takeNumber();
   expect(":");
   return take(n);
}

void CharRange::expectEnd() const {
   if (!rest_.empty()) throw KeyTextError("unexpected text " + quoted(rest_));
}

}  // namespace Kiv
