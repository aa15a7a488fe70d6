#pragma once
// The JSON form of the generator's test value types.
#include <nlohmann/json.hpp>

#include "tests/tools/KtValues.h"

namespace Kt {

inline void to_json(nlohmann::json& j, Mode m) {
   j = m.value();
}
inline void from_json(nlohmann::json const& j, Mode& m) {
   m = Mode(j.get<int>());
}

}  // namespace Kt
