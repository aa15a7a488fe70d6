/*
 * Keeps the JSON and stream work on a name's string in ordinary functions, so the headers need
 * only forward declarations of those types.
 */
#include "model/Qos/BoundedName.h"
#include "model/Qos/BoundedNameJson.h"

#include <nlohmann/json.hpp>
#include <ostream>

namespace Qos::BoundedNameSupport {

void toJson(nlohmann::json& j, std::string const& s) {
   j = s;
}

// The result refers to the string inside j, so it is valid only while j lives unchanged; a value
// that is not a JSON string makes get_ref throw.
std::string const& fromJson(nlohmann::json const& j) {
   return j.get_ref<std::string const&>();
}

std::ostream& print(std::ostream& os, std::string const& s) {
   return os << s;
}

}  // namespace Qos::BoundedNameSupport
