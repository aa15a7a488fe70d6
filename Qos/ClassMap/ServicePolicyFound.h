#pragma once
// The answer to which service policy holds an interface: found, with the
// key of the service policy; the default value (not found, the default key)
// otherwise. It is true when found. Text form "found:<true|false>
// spKey:<key text>".
#include <iosfwd>
#include <string>
#include <string_view>

#include "model/Qos/ServicePolicyKey.h"
#include "model/Qos/ValueSupport.h"

namespace Qos::Agent {

struct ServicePolicyFound {
   bool found = false;
   Qos::ServicePolicyKey spKey{};

   // Reads the text form; a key that does not parse is the range error
   // naming "spKey", any other malformed text the one naming "found".
   static ServicePolicyFound fromText(std::string_view text);

   bool isEq(ServicePolicyFound const& o) const { return this == &o || *this == o; }
   explicit operator bool() const { return found; }
   friend bool operator==(ServicePolicyFound const&, ServicePolicyFound const&) = default;
};

std::string toString(ServicePolicyFound const& v);
std::ostream& operator<<(std::ostream& os, ServicePolicyFound const& v);

}  // namespace Qos::Agent

QOS_VALUE_FORMATTER(Qos::Agent::ServicePolicyFound)
