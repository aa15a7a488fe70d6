#pragma once
// Value types of the ACL library.
#include <tuple>

#include "platform/Pelko/Types.h"
#include "platform/TypeLib/Enum.h"
#include "platform/TypeLib/Record.h"

namespace Acl {

enum class AclType : Pelko::U8 {
   ip = 0,
   ipv6 = 1,
   mac = 2,
};
inline constexpr TypeLib::EnumInfo<3> aclTypeInfo{"Acl::AclType", {"ip", "ipv6", "mac"}};
constexpr auto const& kivEnumInfo(AclType) {
   return aclTypeInfo;
}
TYPELIB_ENUM_HOOKS(AclType)

// The ECN bits an access-list or class-map clause matches.
enum class Ecn : Pelko::U8 {
   dontCare = 0,
   notEct = 1,
   ect1 = 2,
   ect0 = 3,
   ce = 4,
   ect = 5,
};
inline constexpr TypeLib::EnumInfo<6> ecnInfo{"Acl::Ecn",
                                              {"dontCare", "notEct", "ect1", "ect0", "ce", "ect"}};
constexpr auto const& kivEnumInfo(Ecn) {
   return ecnInfo;
}
TYPELIB_ENUM_HOOKS(Ecn)

// The version of an ACL's current configuration, in significance order.
struct AclVersion {
   Pelko::U32 epoch = 0;
   Pelko::U16 revision = 0;
   Pelko::U16 step = 0;

   static constexpr auto fields() {
      return std::tuple{TypeLib::field("epoch", &AclVersion::epoch),
                        TypeLib::field("revision", &AclVersion::revision),
                        TypeLib::field("step", &AclVersion::step)};
   }
   friend bool operator==(AclVersion const&, AclVersion const&) = default;
};

}  // namespace Acl
