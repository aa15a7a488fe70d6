#pragma once
// The JSON form of match ranges: {"minimum": a, "maximum": b}; the text
// form "a-b" is read too.
#include <nlohmann/json_fwd.hpp>

#include "model/Qos/Ranges.h"

namespace Qos {

namespace RangeSupport {
void toJson(nlohmann::json& j, unsigned minimum, unsigned maximum);
void fromJson(nlohmann::json const& j, unsigned lo, unsigned hi, char const* typeName,
              unsigned& minimum, unsigned& maximum);
}  // namespace RangeSupport

template <class Tag, class Rep>
void to_json(nlohmann::json& j, Range<Tag, Rep> const& r) {
   RangeSupport::toJson(j, r.minimum, r.maximum);
}
template <class Tag, class Rep>
void from_json(nlohmann::json const& j, Range<Tag, Rep>& r) {
   unsigned lo = 0, hi = 0;
   RangeSupport::fromJson(j, Tag::lo, Tag::hi, Tag::name, lo, hi);
   r = {static_cast<Rep>(lo), static_cast<Rep>(hi)};
}

}  // namespace Qos
