/*
 * Gives the identity stamp and the counter-rate interval their trace text and JSON forms. A stamp
 * is a bare JSON number, an interval an object with one member.
 */
#include "model/Qos/Stamps.h"
#include "model/Qos/StampsJson.h"

#include <fmt/format.h>

#include <ostream>

#include "model/Qos/ReadSupport.h"
#include "model/Qos/TypesJson.h"
#include "platform/Kiv/Excerpt.h"

namespace Qos {

std::string toString(UniqueId const& v) {
   return fmt::format("{}", v.value());
}
QOS_DEFINE_OSTREAM(UniqueId)

void to_json(nlohmann::json& j, UniqueId const& v) {
   j = v.value();
}

void from_json(nlohmann::json const& j, UniqueId& v) {
   // Integers and floating numbers both pass and are stored as double; anything else throws with
   // an excerpt of the offending JSON.
   if (!j.is_number())
      throw Kiv::JsonError(
          "", fmt::format("Qos::UniqueId: expected a number, not {}", Kiv::jsonExcerpt(j)));
   v = j.get<double>();
}

std::string toString(LoadInterval const& v) {
   return fmt::format("(val: {})", v.val());
}
QOS_DEFINE_OSTREAM(LoadInterval)

void to_json(nlohmann::json& j, LoadInterval const& v) {
   j = nlohmann::json::object();
   writeSeconds(j["val"], v.val());
}

void from_json(nlohmann::json const& j, LoadInterval& v) {
   // Reading goes into a local that starts at the default 300 s, and v changes only after done()
   // returns, so a throw leaves it alone.
   Pelko::Duration val = LoadInterval().val();
   JsonFields(j, "Qos::LoadInterval").field("val", val).done();
   v.valIs(val);
}

}  // namespace Qos
