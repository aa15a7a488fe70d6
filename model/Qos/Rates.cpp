/*
 * Prints shape rates and guaranteed bandwidths field by field; the values that stand for "not
 * shaped" and "no guarantee" get no wording of their own here.
 */
#include "model/Qos/Rates.h"
#include "model/Qos/RatesJson.h"

#include <fmt/format.h>

#include <ostream>

#include "model/Qos/ReadSupport.h"
#include "model/Qos/TypesJson.h"

namespace Qos {

std::string toString(ShapeRate const& v) {
   return fmt::format(
       "(rate: {}, unit: {}, secondValue: {}, secondUnit: {}, shared: {}, percent: {})", v.rate,
       v.unit, v.secondValue, v.secondUnit, v.shared, v.percent);
}
QOS_DEFINE_OSTREAM(ShapeRate)

std::string toString(GuaranteedBw const& v) {
   return fmt::format("(bw: {}, unit: {})", v.bw, v.unit);
}
QOS_DEFINE_OSTREAM(GuaranteedBw)

}  // namespace Qos
