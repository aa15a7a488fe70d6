#pragma once
// The priority of a policer profile within a priority-group instance, 8
// bits. 0 is the invalid value: never a key of an instance's profiles, it
// stands for "every priority" where a priority is asked for.
#include <compare>
#include <cstdint>

#include "model/Qos/ValueSupport.h"

namespace Qos {

class ProfilePriority {
public:
   constexpr ProfilePriority() = default;
   constexpr ProfilePriority(std::uint8_t v) : value_(v) {}

   static constexpr ProfilePriority invalid() { return ProfilePriority(); }
   constexpr std::uint8_t value() const { return value_; }
   std::size_t hash() const noexcept { return value_; }

   friend constexpr bool operator==(ProfilePriority, ProfilePriority) = default;
   friend constexpr auto operator<=>(ProfilePriority, ProfilePriority) = default;

private:
   std::uint8_t value_ = 0;
};

QOS_VALUE_TEXT(ProfilePriority)
QOS_KEY_TEXT(ProfilePriority)

}  // namespace Qos

QOS_VALUE_FORMATTER(Qos::ProfilePriority)
QOS_VALUE_HASH(Qos::ProfilePriority)
