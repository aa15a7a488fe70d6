#pragma once
// The JSON form of interface-policing request records: an object of the
// record's fields; reading makes a new record of the kind its configType
// names.
#include <nlohmann/json_fwd.hpp>

#include "model/InterfacePolicing/CodefRequests.h"

namespace InterfacePolicing {

void to_json(nlohmann::json& j, CodefRequestPtr const& r);
void from_json(nlohmann::json const& j, CodefRequestPtr& r);

}  // namespace InterfacePolicing
