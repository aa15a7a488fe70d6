/*
 * Turns entities into JSON and back through the codec of their type; writing tolerates a missing
 * codec, reading throws.
 */
#include "platform/Kiv/ReflectionJson.h"

#include <nlohmann/json.hpp>

namespace Kiv {

nlohmann::json entityToJson(Entity const& e) {
   nlohmann::json out = nlohmann::json::object();
   auto const* t = e.typeInfo();
   out["type"] = t ? t->name : "?";
   // An entity without type info comes out as {"type": "?", "value": {}}.
   out["value"] = entityValueJson(e);
   return out;
}

void entityFromJson(Entity& e, nlohmann::json const& value) {
   auto const* codec = jsonCodec(e.typeInfo());
   // Both checks come before the codec runs, so either error leaves the entity as it was.
   if (!codec || !codec->fromJson) throw JsonError("", "entity type has no reflection");
   if (!value.is_object()) throw JsonError("", "expected an object of attributes");
   codec->fromJson(e, value);
}

nlohmann::json entityValueJson(Entity const& e) {
   nlohmann::json out = nlohmann::json::object();
   if (auto const* codec = jsonCodec(e.typeInfo()); codec && codec->toJson) codec->toJson(e, out);
   return out;
}

}  // namespace Kiv
