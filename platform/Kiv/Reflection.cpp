/*
 * Describes entity types and makes entities by type name. Attribute queries climb the chain of
 * bases, while the registry maps names to TypeInfo records it holds by pointer, and create goes
 * through find.
 */
#include "platform/Kiv/Reflection.h"

namespace Kiv {

char const* attrKindName(AttrKind k) {
   switch (k) {
      case AttrKind::value:
         return "value";
      case AttrKind::counter:
         return "counter";
      case AttrKind::optional:
         return "optional";
      case AttrKind::table:
         return "table";
      case AttrKind::ordered:
         return "ordered";
      case AttrKind::hashed:
         return "hashed";
      case AttrKind::set:
         return "set";
      case AttrKind::entities:
         return "entities";
      case AttrKind::entity:
         return "entity";
      case AttrKind::ref:
         return "ref";
   }
   return "?";
}

std::vector<AttrInfo> TypeInfo::allAttrs() const {
   std::vector<AttrInfo> out = base ? base->allAttrs() : std::vector<AttrInfo>{};
   out.insert(out.end(), attrs.begin(), attrs.end());
   return out;
}

AttrInfo const* TypeInfo::attr(std::string_view n) const {
   // Own attributes are tried first, so one that repeats a base's name hides it here, while
   // allAttrs lists both.
   for (auto const& a : attrs)
      if (n == a.name) return &a;
   return base ? base->attr(n) : nullptr;
}

TypeRegistry& TypeRegistry::instance() {
   // Built on the first call, so registrars running at load time can use it in whatever order they
   // come.
   static TypeRegistry r;
   return r;
}

void TypeRegistry::add(TypeInfo const* t) {
   // A later type of the same name replaces the earlier one. Only the pointer is kept, so the
   // record must outlive its use here.
   types_[t->name] = t;
}

TypeInfo const* TypeRegistry::find(std::string_view name) const {
   auto it = types_.find(name);
   return it == types_.end() ? nullptr : it->second;
}

std::vector<TypeInfo const*> TypeRegistry::types() const {
   std::vector<TypeInfo const*> out;
   for (auto const& [_, t] : types_) out.push_back(t);
   return out;
}

Pelko::Ptr<Entity> TypeRegistry::create(std::string_view type, std::string const& name) const {
   auto const* t = find(type);
   // Null also for a known type that has no create function.
   return t && t->create ? t->create(name) : nullptr;
}

}  // namespace Kiv
