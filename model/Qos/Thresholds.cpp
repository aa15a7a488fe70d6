#include "model/Qos/Thresholds.h"

#include <fmt/format.h>

#include <ostream>

#include "model/Qos/ReadSupport.h"

namespace Qos {

std::string toString(DropThreshold const& v) {
   return fmt::format("(value: {}, unit: {}, scaleByBandwidthShare: {})", v.value, v.unit,
                      v.scaleByBandwidthShare);
}
QOS_DEFINE_OSTREAM(DropThreshold)

void to_json(nlohmann::json& j, DropThreshold const& v) {
   j = {{"value", v.value}, {"unit", v.unit}, {"scaleByBandwidthShare", v.scaleByBandwidthShare}};
}

void from_json(nlohmann::json const& j, DropThreshold& v) {
   DropThreshold r;
   JsonFields(j, "Qos::DropThreshold")
       .field("value", r.value)
       .field("unit", r.unit)
       .field("scaleByBandwidthShare", r.scaleByBandwidthShare)
       .done();
   v = r;
}

std::string toString(EcnDelayThreshold const& v) {
   return fmt::format("(unit: {}, threshold: {})", v.unit, v.threshold);
}
QOS_DEFINE_OSTREAM(EcnDelayThreshold)

void to_json(nlohmann::json& j, EcnDelayThreshold const& v) {
   j = {{"unit", v.unit}, {"threshold", v.threshold}};
}

void from_json(nlohmann::json const& j, EcnDelayThreshold& v) {
   EcnDelayThreshold r;
   JsonFields(j, "Qos::EcnDelayThreshold")
       .field("unit", r.unit)
       .field("threshold", r.threshold)
       .done();
   v = r;
}

std::string toString(LatencyThreshold const& v) {
   return fmt::format("(threshold: {}, unit: {})", v.threshold, v.unit);
}
QOS_DEFINE_OSTREAM(LatencyThreshold)

void to_json(nlohmann::json& j, LatencyThreshold const& v) {
   j = {{"threshold", v.threshold}, {"unit", v.unit}};
}

void from_json(nlohmann::json const& j, LatencyThreshold& v) {
   LatencyThreshold r;
   JsonFields(j, "Qos::LatencyThreshold")
       .field("threshold", r.threshold)
       .field("unit", r.unit)
       .done();
   v = r;
}

std::string toString(QueueThresholdConfig const& v) {
   return fmt::format("(minThreshold: {}, maxThreshold: {}, unit: {}, maxDropRate: {}, weight: {})",
                      v.minThreshold, v.maxThreshold, v.unit, v.maxDropRate, v.weight);
}
QOS_DEFINE_OSTREAM(QueueThresholdConfig)

void to_json(nlohmann::json& j, QueueThresholdConfig const& v) {
   j = {{"minThreshold", v.minThreshold},
        {"maxThreshold", v.maxThreshold},
        {"unit", v.unit},
        {"maxDropRate", v.maxDropRate},
        {"weight", v.weight}};
}

void from_json(nlohmann::json const& j, QueueThresholdConfig& v) {
   QueueThresholdConfig r;
   JsonFields(j, "Qos::QueueThresholdConfig")
       .field("minThreshold", r.minThreshold)
       .field("maxThreshold", r.maxThreshold)
       .field("unit", r.unit)
       .field("maxDropRate", r.maxDropRate)
       .field("weight", r.weight)
       .done();
   v = r;
}

std::string toString(BufferBasedDecnConfig const& v) {
   return fmt::format("(minThreshold: {}, maxThreshold: {}, unit: {})", v.minThreshold,
                      v.maxThreshold, v.unit);
}
QOS_DEFINE_OSTREAM(BufferBasedDecnConfig)

void to_json(nlohmann::json& j, BufferBasedDecnConfig const& v) {
   j = {{"minThreshold", v.minThreshold}, {"maxThreshold", v.maxThreshold}, {"unit", v.unit}};
}

void from_json(nlohmann::json const& j, BufferBasedDecnConfig& v) {
   BufferBasedDecnConfig r;
   JsonFields(j, "Qos::BufferBasedDecnConfig")
       .field("minThreshold", r.minThreshold)
       .field("maxThreshold", r.maxThreshold)
       .field("unit", r.unit)
       .done();
   v = r;
}

}  // namespace Qos
