#pragma once
// Keys of class-map counters and of the hardware's policy-map status.
#include <compare>
#include <tuple>
#include <utility>

#include "model/Qos/Enums.h"
#include "model/Qos/ValueSupport.h"
#include "platform/Pelko/String.h"
#include "platform/TypeLib/Record.h"

namespace Qos {

// A class-map's counters in one direction. Key text "direction:cmapName"
// ("0:class-default").
// A constructor rather than aggregate initialisation, as for IntfPairKey.
struct CounterKey {
   static constexpr char const typeName[] = "Qos::CounterKey";
   static constexpr auto fields() {
      return std::tuple{TypeLib::field("cmapName", &CounterKey::cmapName),
                        TypeLib::field("direction", &CounterKey::direction)};
   }

   CounterKey() = default;
   CounterKey(Pelko::String cmap, Direction dir) : cmapName(std::move(cmap)), direction(dir) {}

   Pelko::String cmapName;
   Direction direction = Direction::directionInput_;

   bool isEq(CounterKey const& o) const { return *this == o; }
   std::size_t hash() const noexcept { return hashOf(cmapName, direction); }
   friend bool operator==(CounterKey const&, CounterKey const&) = default;
   friend auto operator<=>(CounterKey const&, CounterKey const&) = default;
};

// A policy-map in a hardware slice: direction and name. Key text
// "direction:pmapName".
struct PolicyMapHwStatusKey {
   static constexpr char const typeName[] = "Qos::PolicyMapHwStatusKey";
   static constexpr auto fields() {
      return std::tuple{TypeLib::field("direction", &PolicyMapHwStatusKey::direction),
                        TypeLib::field("pmapName", &PolicyMapHwStatusKey::pmapName)};
   }

   Direction direction = Direction::directionInput_;
   Pelko::String pmapName{};

   bool isEq(PolicyMapHwStatusKey const& o) const { return *this == o; }
   std::size_t hash() const noexcept { return hashOf(direction, pmapName); }
   friend bool operator==(PolicyMapHwStatusKey const&, PolicyMapHwStatusKey const&) = default;
   friend auto operator<=>(PolicyMapHwStatusKey const&, PolicyMapHwStatusKey const&) = default;
};

QOS_VALUE_TEXT(CounterKey)
QOS_KEY_TEXT(CounterKey)
QOS_VALUE_TEXT(PolicyMapHwStatusKey)
QOS_KEY_TEXT(PolicyMapHwStatusKey)

}  // namespace Qos

QOS_VALUE_FORMATTER(Qos::CounterKey)
QOS_VALUE_HASH(Qos::CounterKey)
QOS_VALUE_FORMATTER(Qos::PolicyMapHwStatusKey)
QOS_VALUE_HASH(Qos::PolicyMapHwStatusKey)
