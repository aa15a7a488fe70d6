#pragma once
// The JSON form of interface identifiers: the full name as a string.
#include <nlohmann/json_fwd.hpp>

#include "platform/Plexa/IntfId.h"

namespace Plexa {

void to_json(nlohmann::json& j, IntfId const& id);
void from_json(nlohmann::json const& j, IntfId& id);

}  // namespace Plexa
