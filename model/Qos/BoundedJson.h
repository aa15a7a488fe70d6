#pragma once
// The JSON form of bounded numbers: a JSON number within the type's range.
#include <nlohmann/json_fwd.hpp>

#include "model/Qos/Bounded.h"

namespace Qos {

namespace BoundedSupport {
// Out of line so that this header needs no more than nlohmann/json_fwd.hpp.
void toJson(nlohmann::json& j, long long v);
long long fromJson(nlohmann::json const& j, char const* typeName, long long lo, long long hi);
}  // namespace BoundedSupport

template <class Tag, class R, long long Min, long long Max, long long Invalid, long long Default>
void to_json(nlohmann::json& j, Bounded<Tag, R, Min, Max, Invalid, Default> v) {
   BoundedSupport::toJson(j, v.value());
}

template <class Tag, class R, long long Min, long long Max, long long Invalid, long long Default>
void from_json(nlohmann::json const& j, Bounded<Tag, R, Min, Max, Invalid, Default>& v) {
   v = Bounded<Tag, R, Min, Max, Invalid, Default>(
       BoundedSupport::fromJson(j, Tag::name, Min, Invalid));
}

}  // namespace Qos
