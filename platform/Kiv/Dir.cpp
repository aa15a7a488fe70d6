/*
 * Keeps a directory's entries and their parent links in step, and converts a directory to and from
 * JSON. Adding or removing an entry updates the collection and the parent link first and publishes
 * last, so that subscribers see the finished state. The JSON functions are reached through the
 * type information, which the registrar hands over during static initialization.
 */
#include "platform/Kiv/Dir.h"

#include <nlohmann/json.hpp>

#include "platform/Kiv/Excerpt.h"
#include "platform/Kiv/Reflection.h"
#include "platform/Kiv/ReflectionJson.h"

namespace Kiv {

Dir::~Dir() {
   // Entries may outlive the directory; they must not point back at it.
   entries_.forEach(
       [](std::string const&, Pelko::Ptr<Entity> const& e) { e->parentIs(nullptr, ""); });
}

void Dir::entryIs(std::string const& name, Pelko::Ptr<Entity> const& e) {
   if (!e) {
      entryDel(name);
      return;
   }
   // Setting the same entity again skips this, so it is not detached in between and only the
   // publish repeats.
   if (auto const* old = entries_.find(name); old && *old != e) {
      (*old)->parentIs(nullptr, "");
   }
   entries_.set(name, e);
   e->parentIs(this, "entry");
   publish(Attr::entry, &name);
}

Pelko::Ptr<Entity> Dir::entryDel(std::string const& name) {
   // This local pointer keeps the entity alive while subscribers run, then hands it to the caller.
   auto removed = entries_.erase(name);
   if (!removed) return nullptr;
   (*removed)->parentIs(nullptr, "");
   publish(Attr::entry, &name);
   return *removed;
}

void Dir::entryDelAll() {
   while (auto const* n = entries_.firstKey()) {
      // Copied because the erase destroys the key that n points to.
      std::string name = *n;
      entryDel(name);
   }
}

namespace {

void dirToJson(Entity const& e, nlohmann::json& out) {
   static_cast<Dir const&>(e).entityPtrIteratorConst(
       [&](std::string const& n, Pelko::Ptr<Entity> const& child) {
          out[n] = entityToJson(*child);
       });
}

void dirFromJson(Entity& e, nlohmann::json const& in) {
   auto& dir = static_cast<Dir&>(e);
   for (auto const& [n, v] : in.items()) {
      if (!v.is_object() || !v.contains("type") || !v["type"].is_string())
         throw JsonError(n, "a directory entry needs a \"type\" string");
      auto type = v["type"].get<std::string>();
      auto child = TypeRegistry::instance().create(type, n);
      if (!child) throw JsonError(n, "unknown type " + excerpt(type));
      if (v.contains("value")) {
         try {
            // The child is filled before it is attached, so one whose value fails does not enter
            // the directory; entries read before it stay.
            entityFromJson(*child, v["value"]);
         } catch (JsonError const& err) {
            throw err.within(n);
         }
      }
      dir.entryIs(n, child);
   }
}

}  // namespace

TypeInfo const& Dir::typeInfoStatic() {
   static JsonCodec const json{&dirToJson, &dirFromJson};
   static TypeInfo const t{
       "Kiv::Dir",
       nullptr,
       2,
       {{"entry", Attr::entry, AttrKind::hashed, "Kiv::Entity", "Pelko::String"}},
       [](std::string const& n) -> Pelko::Ptr<Entity> { return Pelko::make<Dir>(n); },
       &json};
   return t;
}

namespace {
TypeRegistrar const dirRegistrar(&Dir::typeInfoStatic());
}

}  // namespace Kiv
