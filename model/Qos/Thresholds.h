#pragma once
// Queue and drop thresholds.
#include <cstdint>

#include "model/Qos/Enums.h"
#include "model/Qos/Numbers.h"
#include "model/Qos/ValueSupport.h"

namespace Qos {

// A tail-drop threshold: a value in its unit. (101, percent) is unset.
struct DropThreshold {
   std::uint32_t value = 101;
   DropThresholdUnit unit = DropThresholdUnit::percent_;
   // A time-based threshold of a round-robin queue is recomputed with the
   // queue's bandwidth share.
   bool scaleByBandwidthShare = false;

   static DropThreshold unset() { return DropThreshold(); }
   // Set when value and unit differ from the unset (101, percent); the flag
   // alone sets nothing.
   explicit operator bool() const { return value != 101 || unit != DropThresholdUnit::percent_; }
   friend bool operator==(DropThreshold const&, DropThreshold const&) = default;
};

// The ECN delay threshold: two words; (1, 100000001) means none is
// configured.
struct EcnDelayThreshold {
   std::uint32_t unit = 1;
   std::uint32_t threshold = 100'000'001;

   static EcnDelayThreshold unset() { return EcnDelayThreshold(); }
   friend bool operator==(EcnDelayThreshold const&, EcnDelayThreshold const&) = default;
};

// A latency threshold of a tx-queue; (0, bytes) is none. The latency units
// are milliseconds and microseconds.
struct LatencyThreshold {
   std::uint32_t threshold = 0;
   QueueThresholdUnit unit = QueueThresholdUnit::bytes_;

   bool valid() const { return threshold != 0; }
   friend bool operator==(LatencyThreshold const&, LatencyThreshold const&) = default;
};

// The thresholds of ECN marking, WRED and non-ECT dropping, and of each
// drop precedence's WRED entry. Attributes holding one are optional: absent,
// or all five fields.
struct QueueThresholdConfig {
   QueueThreshold minThreshold = 0;
   QueueThreshold maxThreshold = 0;
   QueueThresholdUnit unit = QueueThresholdUnit::bytes_;
   // The maximum marking or drop probability.
   Percent maxDropRate{};
   // The averaging weight.
   Weight weight = 0;

   friend bool operator==(QueueThresholdConfig const&, QueueThresholdConfig const&) = default;
};

// The thresholds of buffer-based delay ECN; optional like the above.
struct BufferBasedDecnConfig {
   QueueThreshold minThreshold = 0;
   QueueThreshold maxThreshold = 0;
   QueueThresholdUnit unit = QueueThresholdUnit::bytes_;

   friend bool operator==(BufferBasedDecnConfig const&, BufferBasedDecnConfig const&) = default;
};

QOS_VALUE_TEXT(DropThreshold)
QOS_VALUE_JSON(DropThreshold)
QOS_VALUE_TEXT(EcnDelayThreshold)
QOS_VALUE_JSON(EcnDelayThreshold)
QOS_VALUE_TEXT(LatencyThreshold)
QOS_VALUE_JSON(LatencyThreshold)
QOS_VALUE_TEXT(QueueThresholdConfig)
QOS_VALUE_JSON(QueueThresholdConfig)
QOS_VALUE_TEXT(BufferBasedDecnConfig)
QOS_VALUE_JSON(BufferBasedDecnConfig)

}  // namespace Qos

QOS_VALUE_FORMATTER(Qos::DropThreshold)
QOS_VALUE_FORMATTER(Qos::EcnDelayThreshold)
QOS_VALUE_FORMATTER(Qos::LatencyThreshold)
QOS_VALUE_FORMATTER(Qos::QueueThresholdConfig)
QOS_VALUE_FORMATTER(Qos::BufferBasedDecnConfig)
