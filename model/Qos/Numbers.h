#pragma once
// The bounded numbers of the QoS data model, and the plain numbers that are
// passed through unchanged.
#include <cstdint>

#include "model/Qos/Bounded.h"

namespace Qos {

#define QOS_BOUNDED_TAG(T)                             \
   struct T##Tag {                                     \
      static constexpr char const name[] = "Qos::" #T; \
   };

QOS_BOUNDED_TAG(Dscp)
QOS_BOUNDED_TAG(Cos)
QOS_BOUNDED_TAG(Exp)
QOS_BOUNDED_TAG(Dei)
QOS_BOUNDED_TAG(TrafficClass)
QOS_BOUNDED_TAG(TxQueueId)
QOS_BOUNDED_TAG(Percent)
QOS_BOUNDED_TAG(PercentAllowedZero)
QOS_BOUNDED_TAG(SchedulerCompensation)
QOS_BOUNDED_TAG(ShapeRateVal)
QOS_BOUNDED_TAG(GuaranteedBwVal)
QOS_BOUNDED_TAG(DropPrecedence)
QOS_BOUNDED_TAG(PriorityGroup)

#undef QOS_BOUNDED_TAG

//                                    representation  min   max        invalid (= default)
using Dscp = Bounded<DscpTag, std::uint8_t, 0, 63, 64>;
using Cos = Bounded<CosTag, std::uint8_t, 0, 7, 8>;
using Exp = Bounded<ExpTag, std::uint8_t, 0, 7, 8>;
using Dei = Bounded<DeiTag, std::uint8_t, 0, 1, 2>;
using TrafficClass = Bounded<TrafficClassTag, std::uint8_t, 0, 15, 16>;
using TxQueueId = Bounded<TxQueueIdTag, std::uint8_t, 0, 15, 16>;
// 101: no percent (a shape rate given as an absolute rate, a bandwidth not set).
using Percent = Bounded<PercentTag, std::uint8_t, 1, 100, 101>;
// A percentage that may be 0 (per-drop-precedence drop thresholds); 101 is
// its unset value, as for Percent.
using PercentAllowedZero = Bounded<PercentAllowedZeroTag, std::uint8_t, 0, 100, 101>;
using SchedulerCompensation = Bounded<SchedulerCompensationTag, std::int8_t, -100, 100, 101>;
// 838,000,001: not shaped.
using ShapeRateVal = Bounded<ShapeRateValTag, std::uint32_t, 1, 838'000'000, 838'000'001>;
// 800,000,001: no guarantee.
using GuaranteedBwVal = Bounded<GuaranteedBwValTag, std::uint32_t, 1, 800'000'000, 800'000'001>;
// Drop precedences 0 to 3 (the collections use 0, 1 and 2); 4 is unset.
using DropPrecedence = Bounded<DropPrecedenceTag, std::uint8_t, 0, 3, 4>;
// Priority groups 0 to 7; 8 is unset (the value of a default-made group).
using PriorityGroup = Bounded<PriorityGroupTag, std::uint8_t, 0, 7, 8>;

// Plain numbers, passed through unchanged.
using QueueThreshold = std::uint32_t;  // a queue threshold in its record's unit
using Weight = std::uint32_t;          // averaging weight of a threshold record
using BwWeight = std::uint16_t;        // bandwidth weight of a tx-queue
inline constexpr BwWeight bwWeightUnset = 256;
using QueueWeight = std::uint32_t;     // scheduling weight of a tx-queue
using ActionRateType = std::uint32_t;  // the value of an action rate

}  // namespace Qos
