/*
 * Builds the trace text of the threshold records: each toString names its fields in parentheses,
 * and operator<< streams that same text. Units and other typed fields print through their own
 * formatters.
 */
#include "model/Qos/Thresholds.h"
#include "model/Qos/ThresholdsJson.h"

#include <fmt/format.h>

#include <ostream>

#include "model/Qos/ReadSupport.h"
#include "model/Qos/TypesJson.h"

namespace Qos {

std::string toString(DropThreshold const& v) {
   // An unset threshold gets no special wording; its value shows as 101.
   return fmt::format("(value: {}, unit: {}, scaleByBandwidthShare: {})", v.value, v.unit,
                      v.scaleByBandwidthShare);
}
QOS_DEFINE_OSTREAM(DropThreshold)

std::string toString(EcnDelayThreshold const& v) {
   // Prints both words raw, so an unconfigured threshold reads "(unit: 1, threshold: 100000001)".
   return fmt::format("(unit: {}, threshold: {})", v.unit, v.threshold);
}
QOS_DEFINE_OSTREAM(EcnDelayThreshold)

std::string toString(LatencyThreshold const& v) {
   // The number comes before the unit here, the reverse of EcnDelayThreshold, following each
   // record's field order.
   return fmt::format("(threshold: {}, unit: {})", v.threshold, v.unit);
}
QOS_DEFINE_OSTREAM(LatencyThreshold)

std::string toString(QueueThresholdConfig const& v) {
   return fmt::format("(minThreshold: {}, maxThreshold: {}, unit: {}, maxDropRate: {}, weight: {})",
                      v.minThreshold, v.maxThreshold, v.unit, v.maxDropRate, v.weight);
}
QOS_DEFINE_OSTREAM(QueueThresholdConfig)

std::string toString(BufferBasedDecnConfig const& v) {
   return fmt::format("(minThreshold: {}, maxThreshold: {}, unit: {})", v.minThreshold,
                      v.maxThreshold, v.unit);
}
QOS_DEFINE_OSTREAM(BufferBasedDecnConfig)

}  // namespace Qos
