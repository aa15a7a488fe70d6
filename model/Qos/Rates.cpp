#include "model/Qos/Rates.h"

#include <fmt/format.h>

#include <ostream>

#include "model/Qos/ReadSupport.h"

namespace Qos {

std::string toString(ShapeRate const& v) {
   return fmt::format(
       "(rate: {}, unit: {}, secondValue: {}, secondUnit: {}, shared: {}, percent: {})", v.rate,
       v.unit, v.secondValue, v.secondUnit, v.shared, v.percent);
}
QOS_DEFINE_OSTREAM(ShapeRate)

void to_json(nlohmann::json& j, ShapeRate const& v) {
   j = {{"rate", v.rate},
        {"unit", v.unit},
        {"secondValue", v.secondValue},
        {"secondUnit", v.secondUnit},
        {"shared", v.shared},
        {"percent", v.percent}};
}

void from_json(nlohmann::json const& j, ShapeRate& v) {
   ShapeRate r;
   JsonFields(j, "Qos::ShapeRate")
       .field("rate", r.rate)
       .field("unit", r.unit)
       .field("secondValue", r.secondValue)
       .field("secondUnit", r.secondUnit)
       .field("shared", r.shared)
       .field("percent", r.percent)
       .done();
   v = r;
}

std::string toString(GuaranteedBw const& v) {
   return fmt::format("(bw: {}, unit: {})", v.bw, v.unit);
}
QOS_DEFINE_OSTREAM(GuaranteedBw)

void to_json(nlohmann::json& j, GuaranteedBw const& v) {
   j = {{"bw", v.bw}, {"unit", v.unit}};
}

void from_json(nlohmann::json const& j, GuaranteedBw& v) {
   GuaranteedBw r;
   JsonFields(j, "Qos::GuaranteedBw").field("bw", r.bw).field("unit", r.unit).done();
   v = r;
}

}  // namespace Qos
