#pragma once
// The JSON form of entity types, through their reflection: what the host
// reads and writes, the merge machines copy and the generated classes
// implement.
#include <nlohmann/json_fwd.hpp>

#include "platform/Kiv/Entity.h"
#include "platform/Kiv/Reflection.h"

namespace Kiv {

// How a type's attributes are written to and read from a JSON object.
// fromJson also sets the creation arguments (an entity made by type name).
// attrsToJson writes all but the nested-entity collections, whose entries
// forEachChild walks, so that a large entity can be written piece by piece.
// lookup and forEachKey reach one attribute by its name and a key's text
// (see EntryLookup); forEachKey gives the keys of a keyed attribute, of a
// table the slots that differ from its default, as its JSON would.
struct JsonCodec {
   void (*toJson)(Entity const&, nlohmann::json&) = nullptr;
   void (*fromJson)(Entity&, nlohmann::json const&) = nullptr;
   void (*attrsToJson)(Entity const&, nlohmann::json&) = nullptr;
   void (*forEachChild)(Entity const&, ChildVisitor const&) = nullptr;
   EntryLookup (*lookup)(Entity&, std::string const& attr, std::string const* key) = nullptr;
   void (*forEachKey)(Entity const&, std::string const& attr, KeyVisitor const&) = nullptr;
};

// The type's codec, null when it has none.
inline JsonCodec const* jsonCodec(TypeInfo const* t) {
   return t ? t->json : nullptr;
}

// The {"type": ..., "value": ...} form of an entity.
nlohmann::json entityToJson(Entity const& e);
// Fills the entity from the object of its attributes.
void entityFromJson(Entity& e, nlohmann::json const& value);
// The object of an entity's attributes; empty for a type without reflection.
nlohmann::json entityValueJson(Entity const& e);

}  // namespace Kiv
