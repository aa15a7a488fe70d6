#include "Qos/ClassMap/ServicePolicyFound.h"

#include <fmt/format.h>

#include <exception>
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
   if (rest.substr(0, attr.size()) != attr || rest.substr(attr.size(), 1) != ":")
      badAttribute(attr.data());
   rest.remove_prefix(attr.size() + 1);
   if (last) return std::exchange(rest, {});
   auto const end = rest.find(' ');
   if (end == std::string_view::npos) badAttribute(attr.data());
   auto const value = rest.substr(0, end);
   rest.remove_prefix(end + 1);
   return value;
}

}  // namespace

ServicePolicyFound ServicePolicyFound::fromText(std::string_view text) {
   std::string_view rest = text;
   ServicePolicyFound v;
   auto const found = field(rest, "found", false);
   if (found != "true" && found != "false") badAttribute("found");
   v.found = found == "true";
   auto const key = field(rest, "spKey", true);
   try {
      v.spKey = Qos::ServicePolicyKey::fromText(key);
   } catch (std::exception const&) {
      badAttribute("spKey");
   }
   return v;
}

std::string toString(ServicePolicyFound const& v) {
   return fmt::format("found:{} spKey:{}", v.found, v.spKey);
}

std::ostream& operator<<(std::ostream& os, ServicePolicyFound const& v) {
   return os << toString(v);
}

}  // namespace Qos::Agent
