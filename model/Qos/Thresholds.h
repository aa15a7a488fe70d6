#pragma once
// Queue and drop thresholds.
#include <cstdint>
#include <tuple>

#include "model/Qos/Enums.h"
#include "model/Qos/Numbers.h"
#include "model/Qos/ValueSupport.h"
#include "platform/TypeLib/Record.h"

namespace Qos {

// A tail-drop threshold: a value in its unit. (101, percent) is unset.
struct DropThreshold {
   static constexpr char const typeName[] = "Qos::DropThreshold";
   static constexpr auto fields() {
      return std::tuple{
          TypeLib::field("value", &DropThreshold::value),
          TypeLib::field("unit", &DropThreshold::unit),
          TypeLib::field("scaleByBandwidthShare", &DropThreshold::scaleByBandwidthShare)};
   }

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
   static constexpr char const typeName[] = "Qos::EcnDelayThreshold";
   static constexpr auto fields() {
      return std::tuple{TypeLib::field("unit", &EcnDelayThreshold::unit),
                        TypeLib::field("threshold", &EcnDelayThreshold::threshold)};
   }

   std::uint32_t unit = 1;
   std::uint32_t threshold = 100'000'001;

   static EcnDelayThreshold unset() { return EcnDelayThreshold(); }
   friend bool operator==(EcnDelayThreshold const&, EcnDelayThreshold const&) = default;
};

// A latency threshold of a tx-queue; (0, bytes) is none. The latency units
// are milliseconds and microseconds.
struct LatencyThreshold {
   static constexpr char const typeName[] = "Qos::LatencyThreshold";
   static constexpr auto fields() {
      return std::tuple{TypeLib::field("threshold", &LatencyThreshold::threshold),
                        TypeLib::field("unit", &LatencyThreshold::unit)};
   }

   std::uint32_t threshold = 0;
   QueueThresholdUnit unit = QueueThresholdUnit::bytes_;

   bool valid() const { return threshold != 0; }
   friend bool operator==(LatencyThreshold const&, LatencyThreshold const&) = default;
};

// The thresholds of ECN marking, WRED and non-ECT dropping, and of each
// drop precedence's WRED entry. Attributes holding one are optional: absent,
// or all five fields.
struct QueueThresholdConfig {
   static constexpr char const typeName[] = "Qos::QueueThresholdConfig";
   static constexpr auto fields() {
      return std::tuple{TypeLib::field("minThreshold", &QueueThresholdConfig::minThreshold),
                        TypeLib::field("maxThreshold", &QueueThresholdConfig::maxThreshold),
                        TypeLib::field("unit", &QueueThresholdConfig::unit),
                        TypeLib::field("maxDropRate", &QueueThresholdConfig::maxDropRate),
                        TypeLib::field("weight", &QueueThresholdConfig::weight)};
   }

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
   static constexpr char const typeName[] = "Qos::BufferBasedDecnConfig";
   static constexpr auto fields() {
      return std::tuple{TypeLib::field("minThreshold", &BufferBasedDecnConfig::minThreshold),
                        TypeLib::field("maxThreshold", &BufferBasedDecnConfig::maxThreshold),
                        TypeLib::field("unit", &BufferBasedDecnConfig::unit)};
   }

   QueueThreshold minThreshold = 0;
   QueueThreshold maxThreshold = 0;
   QueueThresholdUnit unit = QueueThresholdUnit::bytes_;

   friend bool operator==(BufferBasedDecnConfig const&, BufferBasedDecnConfig const&) = default;
};

QOS_VALUE_TEXT(DropThreshold)
QOS_VALUE_TEXT(EcnDelayThreshold)
QOS_VALUE_TEXT(LatencyThreshold)
QOS_VALUE_TEXT(QueueThresholdConfig)
QOS_VALUE_TEXT(BufferBasedDecnConfig)

}  // namespace Qos

QOS_VALUE_FORMATTER(Qos::DropThreshold)
QOS_VALUE_FORMATTER(Qos::EcnDelayThreshold)
QOS_VALUE_FORMATTER(Qos::LatencyThreshold)
QOS_VALUE_FORMATTER(Qos::QueueThresholdConfig)
QOS_VALUE_FORMATTER(Qos::BufferBasedDecnConfig)
