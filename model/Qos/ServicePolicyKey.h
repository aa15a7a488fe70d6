#pragma once
// The key of a service policy: map type, direction and policy-map name.
// Key text "type:direction:pmapName" with the numbers of the two
// enumerations ("1:0:pm1"); the name is the rest of the text, so it may
// hold ':' itself.
#include <compare>
#include <string_view>
#include <tuple>

#include "model/Qos/Enums.h"
#include "model/Qos/ValueSupport.h"
#include "platform/Pelko/String.h"
#include "platform/TypeLib/Record.h"

namespace Qos {

struct ServicePolicyKey {
   static constexpr char const typeName[] = "Qos::ServicePolicyKey";
   static constexpr auto fields() {
      return std::tuple{TypeLib::field("type", &ServicePolicyKey::type),
                        TypeLib::field("direction", &ServicePolicyKey::direction),
                        TypeLib::field("pmapName", &ServicePolicyKey::pmapName)};
   }

   MapType type = MapType::mapControlPlane_;
   Direction direction = Direction::directionInput_;
   Pelko::String pmapName{};

   // Parses the key text; bad text throws Kiv::KeyTextError, a number out of
   // range the enumeration's range error.
   static ServicePolicyKey fromText(std::string_view text);

   bool isEq(ServicePolicyKey const& o) const { return *this == o; }
   std::size_t hash() const noexcept { return hashOf(type, direction, pmapName); }
   friend bool operator==(ServicePolicyKey const&, ServicePolicyKey const&) = default;
   friend auto operator<=>(ServicePolicyKey const&, ServicePolicyKey const&) = default;
};

QOS_VALUE_TEXT(ServicePolicyKey)
QOS_KEY_TEXT(ServicePolicyKey)

}  // namespace Qos

QOS_VALUE_FORMATTER(Qos::ServicePolicyKey)
QOS_VALUE_HASH(Qos::ServicePolicyKey)
