/*
 * Writes a JSON value into an entity one attribute or one collection entry at a time, in the order
 * the value gives them. Handing the codec the whole object would lose that order. readEntity sends
 * each member to writeEntry or writeAttribute, and both lead back to readEntity for nested
 * entities. Errors gain the outer names on the way up, so that the message holds the path from the
 * top.
 */
#include "host/EntityWrite.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <set>

#include "platform/Kiv/Dir.h"
#include "platform/Kiv/Excerpt.h"
#include "platform/Kiv/ReflectionJson.h"

namespace Host {

namespace {

// What the entity codec reads; it sorts the keys of an object.
using Plain = nlohmann::json;

Plain objectOf(std::string const& name, Plain inner) {
   Plain out = Plain::object();
   out[name] = std::move(inner);
   return out;
}

// The creation arguments of a type: its reflection lists them with its
// attributes, but an entity's lookup knows only the attributes. Null when
// no entity of the type can be made to ask.
std::set<std::string> const* creationArgs(Kiv::TypeInfo const* t) {
   static std::map<Kiv::TypeInfo const*, std::optional<std::set<std::string>>> known;
   // Each type is probed once, and a failed probe is remembered as well. The pointer returned
   // stays valid, as a std::map does not move its elements when others are added.
   auto [it, fresh] = known.try_emplace(t);
   if (fresh && t && t->create && t->json && t->json->lookup) {
      try {
         auto const probe = t->create("");
         std::set<std::string> args;
         for (auto const& a : t->allAttrs())
            if (attributeOf(t, a.name) && !t->json->lookup(*probe, a.name, nullptr).attr)
               args.insert(a.name);
         it->second = std::move(args);
      } catch (std::exception const&) {
         // a type whose default arguments it refuses is written whole
      }
   }
   return it->second ? &*it->second : nullptr;
}

void writeAttribute(Kiv::Entity& e, std::string const& name, Json const& v);

// A nested entity, made (or found) with its creation arguments first, then
// written attribute by attribute.
void writeChild(Kiv::Entity& e, std::string const& attr, Kiv::AttrInfo const& a,
                std::string const* key, Json const& v) {
   auto const written = [&](Plain entry) {
      // With attr intfConfig and key Ethernet1 this passes {"intfConfig": {"Ethernet1": entry}};
      // without a key, {"intfConfig": entry}.
      Kiv::entityFromJson(e, objectOf(attr, key ? objectOf(*key, std::move(entry)) : entry));
   };
   auto const* args =
       v.is_object() ? creationArgs(Kiv::TypeRegistry::instance().find(a.valueType)) : nullptr;
   if (!args) {
      written(Plain(v));
      return;
   }
   Plain made = Plain::object();
   Json rest = Json::object();
   for (auto const& [n, x] : v.items()) {
      if (args->contains(n))
         made[n] = Plain(x);
      else
         rest[n] = x;
   }
   // Done even when no creation argument was given, since the child must exist before the lookup
   // below can find it.
   written(std::move(made));
   auto const* codec = Kiv::jsonCodec(e.typeInfo());
   auto* child = codec->lookup(e, attr, key).child;
   if (!child) return;
   try {
      readEntity(*child, rest);
   } catch (Kiv::JsonError const& err) {
      throw err.within(key ? attr + "/" + *key : attr);
   }
}

void writeAttribute(Kiv::Entity& e, std::string const& name, Json const& v) {
   auto const* a = attributeOf(e.typeInfo(), name);
   // A scalar, an array or null has no members whose order matters, and an unknown name is left to
   // the codec.
   if (!a || !v.is_object()) {
      Kiv::entityFromJson(e, objectOf(name, Plain(v)));
      return;
   }
   using K = Kiv::AttrKind;
   switch (a->kind) {
      case K::entities:
         for (auto const& [k, x] : v.items()) writeChild(e, name, *a, &k, x);
         return;
      case K::entity:
         writeChild(e, name, *a, nullptr, v);
         return;
      case K::table:
      case K::ordered:
      case K::hashed:
         // One call for each entry keeps their order: "b" then "a" in a single Plain object would
         // go in as "a", "b".
         for (auto const& [k, x] : v.items())
            Kiv::entityFromJson(e, objectOf(name, objectOf(k, Plain(x))));
         return;
      default:
         Kiv::entityFromJson(e, objectOf(name, Plain(v)));
   }
}

void writeEntry(Kiv::Dir& dir, std::string const& name, Json const& v) {
   auto const type = v.is_object() ? v.find("type") : v.end();
   if (type == v.end() || !type->is_string())
      throw Kiv::JsonError(name, "a directory entry needs a \"type\" string");
   auto child = Kiv::TypeRegistry::instance().create(type->get<std::string>(), name);
   if (!child) throw Kiv::JsonError(name, "unknown type " + Kiv::excerpt(type->get<std::string>()));
   if (auto const inner = v.find("value"); inner != v.end()) {
      try {
         readEntity(*child, *inner);
      } catch (Kiv::JsonError const& err) {
         throw err.within(name);
      }
   }
   // Added only once it is fully read, so a fault in its value leaves the directory without a
   // half-filled entry.
   dir.entryIs(name, child);
}

}  // namespace

Kiv::AttrInfo const* attributeOf(Kiv::TypeInfo const* t, std::string const& name) {
   auto const* a = t ? t->attr(name) : nullptr;
   // Hides the directory's own "entry" attribute, so that an entry may bear that name. The
   // comparison is by pointer, so an "entry" attribute that another type declares itself is still
   // found.
   return a == Kiv::Dir::typeInfoStatic().attr("entry") ? nullptr : a;
}

void readEntity(Kiv::Entity& e, Json const& value) {
   if (!value.is_object() || !Kiv::jsonCodec(e.typeInfo())) {
      Kiv::entityFromJson(e, Plain(value));  // says what is wrong
      return;
   }
   auto* dir = dynamic_cast<Kiv::Dir*>(&e);
   for (auto const& [name, v] : value.items()) {
      if (dir && !attributeOf(e.typeInfo(), name))
         writeEntry(*dir, name, v);
      else
         writeAttribute(e, name, v);
   }
}

}  // namespace Host
