#pragma once
// The JSON form of bounded names: a JSON string.
#include <nlohmann/json_fwd.hpp>

#include <string>

#include "model/Qos/BoundedName.h"

namespace Qos {

namespace BoundedNameSupport {
void toJson(nlohmann::json& j, std::string const& s);
std::string const& fromJson(nlohmann::json const& j);
}  // namespace BoundedNameSupport

template <class Tag>
void to_json(nlohmann::json& j, BoundedName<Tag> const& n) {
   BoundedNameSupport::toJson(j, n.value());
}

template <class Tag>
void from_json(nlohmann::json const& j, BoundedName<Tag>& n) {
   n = BoundedName<Tag>(BoundedNameSupport::fromJson(j));
}

}  // namespace Qos
