/*
 * Turns the lookup answer into one line of text and back. Reading works on a view that shrinks
 * from the front: the flag is cut off at the next space, what remains is the key, and the key is
 * split at its first two colons. Text that does not fit ends in a range error naming the attribute
 * being read, so a caller gets a complete value or an exception, not a half-filled one.
 */
#include "Qos/ClassMap/ServicePolicyFound.h"

#include <fmt/format.h>

#include <charconv>
#include <optional>
#include <ostream>
#include <utility>

#include "platform/Pelko/Exception.h"

namespace Qos::Agent {

namespace {

[[noreturn]] void badAttribute(char const* attr) {
   throw Pelko::RangeException(
       fmt::format("Qos::Agent::ServicePolicyFound::{} does not parse", attr));
}

// The text after "<attr>:" up to the next space (to the end for the last).
std::string_view field(std::string_view& rest, std::string_view attr, bool last) {
   // A rest shorter than the name already fails the first test, so the second substr does not
   // start past the end, which would throw std::out_of_range instead.
   if (rest.substr(0, attr.size()) != attr || rest.substr(attr.size(), 1) != ":")
      badAttribute(attr.data());
   rest.remove_prefix(attr.size() + 1);
   // The last field takes all that is left, spaces included, so a policy name may contain them.
   if (last) return std::exchange(rest, {});
   auto const end = rest.find(' ');
   if (end == std::string_view::npos) badAttribute(attr.data());
   auto const value = rest.substr(0, end);
   rest.remove_prefix(end + 1);
   return value;
}

// A service-policy key's text, "type:direction:name" with the numbers of a
// map type and a direction, read without throwing; none for other text.
std::optional<Qos::ServicePolicyKey> readKey(std::string_view text) {
   auto number = [&](unsigned last) -> std::optional<unsigned> {
      auto const colon = text.find(':');
      if (colon == std::string_view::npos) return std::nullopt;
      long long v = 0;
      auto const end = text.data() + colon;
      auto const [p, ec] = std::from_chars(text.data(), end, v);
      // The p != end test rejects digits followed by other characters, such as "1x"; the range is
      // checked before the number is cast to an enum.
      if (ec != std::errc() || p != end || v < 0 || v > last) return std::nullopt;
      text.remove_prefix(colon + 1);
      return static_cast<unsigned>(v);
   };
   auto const type = number(static_cast<unsigned>(Qos::MapType::mapPdp_));
   if (!type) return std::nullopt;
   auto const direction = number(static_cast<unsigned>(Qos::Direction::directionOutput_));
   if (!direction) return std::nullopt;
   // What follows the second colon is the name, further colons included: "0:0:a:b" gives the name
   // "a:b".
   return Qos::ServicePolicyKey{static_cast<Qos::MapType>(*type),
                                static_cast<Qos::Direction>(*direction), std::string(text)};
}

}  // namespace

ServicePolicyFound ServicePolicyFound::fromText(std::string_view text) {
   std::string_view rest = text;
   ServicePolicyFound v;
   auto const found = field(rest, "found", false);
   if (found != "true" && found != "false") badAttribute("found");
   v.found = found == "true";
   auto const key = field(rest, "spKey", true);
   auto const spKey = readKey(key);
   if (!spKey) badAttribute("spKey");
   v.spKey = *spKey;
   return v;
}

std::string toString(ServicePolicyFound const& v) {
   return fmt::format("found:{} spKey:{}", v.found, v.spKey);
}

std::ostream& operator<<(std::ostream& os, ServicePolicyFound const& v) {
   return os << toString(v);
}

}  // namespace Qos::Agent
