#pragma once
// Pairs that key and fill the CoS, DSCP, EXP and traffic-class maps.
// Key text: the two numbers joined by ':' ("3:1").
#include <compare>
#include <tuple>

#include "model/Qos/Numbers.h"
#include "model/Qos/ValueSupport.h"
#include "platform/TypeLib/Record.h"

namespace Qos {

// (8, 2) is the invalid pair.
struct CosDeiPair {
   static constexpr char const typeName[] = "Qos::CosDeiPair";
   static constexpr auto fields() {
      return std::tuple{TypeLib::field("cos", &CosDeiPair::cos),
                        TypeLib::field("dei", &CosDeiPair::dei)};
   }

   Cos cos{};
   Dei dei{};

   bool isEq(CosDeiPair const& o) const { return *this == o; }

   std::size_t hash() const noexcept { return hashOf(cos, dei); }
   friend bool operator==(CosDeiPair const&, CosDeiPair const&) = default;
   friend auto operator<=>(CosDeiPair const&, CosDeiPair const&) = default;
};

// (16, 4) is unset: a default-made pair and every never-set table slot.
struct TcDpPair {
   static constexpr char const typeName[] = "Qos::TcDpPair";
   static constexpr auto fields() {
      return std::tuple{TypeLib::field("tc", &TcDpPair::tc), TypeLib::field("dp", &TcDpPair::dp)};
   }

   TrafficClass tc{};
   DropPrecedence dp{};

   bool isEq(TcDpPair const& o) const { return *this == o; }

   std::size_t hash() const noexcept { return hashOf(tc, dp); }
   friend bool operator==(TcDpPair const&, TcDpPair const&) = default;
   friend auto operator<=>(TcDpPair const&, TcDpPair const&) = default;
};

QOS_VALUE_TEXT(CosDeiPair)
QOS_KEY_TEXT(CosDeiPair)
QOS_VALUE_TEXT(TcDpPair)
QOS_KEY_TEXT(TcDpPair)

}  // namespace Qos

QOS_VALUE_FORMATTER(Qos::CosDeiPair)
QOS_VALUE_HASH(Qos::CosDeiPair)
QOS_VALUE_FORMATTER(Qos::TcDpPair)
QOS_VALUE_HASH(Qos::TcDpPair)
