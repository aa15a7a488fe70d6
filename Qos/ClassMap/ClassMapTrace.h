#pragma once
// The trace facility of the class-map machines ("QosSm"), and the two
// mappings of a match option every one of them relies on.
#include <optional>

#include "model/Qos/Enums.h"
#include "platform/Acl/Types.h"

namespace Trace {
class Facility;
}

namespace Qos::Agent {

Trace::Facility& classMapTracer();

// One of the seven options a clause may be keyed by; any other key comes
// from a writer this agent does not understand.
constexpr bool isKnownMatchOption(Qos::ClassMapMatchOption option) {
   auto const v = static_cast<unsigned>(option);
   return v >= 1 && v <= 7;
}

// The access-list type whose ACL an access-group clause names; none for
// the other options.
constexpr std::optional<Acl::AclType> aclTypeOf(Qos::ClassMapMatchOption option) {
   switch (option) {
      case Qos::ClassMapMatchOption::matchIpAccessGroup_:
         return Acl::AclType::ip;
      case Qos::ClassMapMatchOption::matchIpv6AccessGroup_:
         return Acl::AclType::ipv6;
      case Qos::ClassMapMatchOption::matchMacAccessGroup_:
         return Acl::AclType::mac;
      default:
         return std::nullopt;
   }
}

}  // namespace Qos::Agent
