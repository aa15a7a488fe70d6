#pragma once
// Shape rates and guaranteed bandwidths: plain values, compared field by
// field (the state machines decide from equality whether a value changed).
#include <cstdint>
#include <tuple>

#include "model/Qos/Enums.h"
#include "model/Qos/Numbers.h"
#include "model/Qos/ValueSupport.h"
#include "platform/TypeLib/Record.h"

namespace Qos {

struct ShapeRate {
   static constexpr char const typeName[] = "Qos::ShapeRate";
   static constexpr auto fields() {
      return std::tuple{TypeLib::field("rate", &ShapeRate::rate),
                        TypeLib::field("unit", &ShapeRate::unit),
                        TypeLib::field("secondValue", &ShapeRate::secondValue),
                        TypeLib::field("secondUnit", &ShapeRate::secondUnit),
                        TypeLib::field("shared", &ShapeRate::shared),
                        TypeLib::field("percent", &ShapeRate::percent)};
   }

   // 838,000,001: not shaped.
   ShapeRateVal rate{};
   ShapeRateUnit unit = ShapeRateUnit::shapeRateKbps_;
   // A second value with its own unit, carried unchanged by every conversion.
   std::uint32_t secondValue = 535'822'337;
   std::uint8_t secondUnit = 0;
   // A LAG's rate is one budget divided among its members.
   bool shared = false;
   // 101: the rate is absolute; 1 to 100: the rate is that share of the
   // parent's maximum.
   Percent percent{};

   static ShapeRate unset() { return ShapeRate(); }
   friend bool operator==(ShapeRate const&, ShapeRate const&) = default;
};

struct GuaranteedBw {
   static constexpr char const typeName[] = "Qos::GuaranteedBw";
   static constexpr auto fields() {
      return std::tuple{TypeLib::field("bw", &GuaranteedBw::bw),
                        TypeLib::field("unit", &GuaranteedBw::unit)};
   }

   // 800,000,001: no guarantee.
   GuaranteedBwVal bw{};
   GuaranteedBwUnit unit = GuaranteedBwUnit::guaranteedBwKbps_;

   static GuaranteedBw unset() { return GuaranteedBw(); }
   friend bool operator==(GuaranteedBw const&, GuaranteedBw const&) = default;
};

QOS_VALUE_TEXT(ShapeRate)
QOS_VALUE_TEXT(GuaranteedBw)

}  // namespace Qos

QOS_VALUE_FORMATTER(Qos::ShapeRate)
QOS_VALUE_FORMATTER(Qos::GuaranteedBw)
