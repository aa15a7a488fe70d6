#pragma once
// Reflection of entity types: names, attributes and their ids and creation
// by type name. Their JSON form, which the host reads and writes, is in
// platform/Kiv/ReflectionJson.h.
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Kiv/Entity.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Types.h"

namespace Kiv {

enum class AttrKind {
   value,     // one value: x(), xIs(v)
   counter,   // a number with xInc()
   optional,  // a value that may be absent: xIs(v), xDel()
   table,     // fixed table indexed by a bounded type
   ordered,   // values by key, ordered
   hashed,    // values by key, insertion order
   set,       // ordered set of keys
   entities,  // nested entities by key, made by a factory
   entity,    // one nested entity
   ref,       // a counted pointer to an entity owned elsewhere
};

char const* attrKindName(AttrKind k);

struct AttrInfo {
   char const* name;
   Pelko::FieldId id;
   AttrKind kind;
   char const* valueType;  // the value (or entity) type as written in the schema
   char const* keyType;    // the key or index type, "" when none
};

// Thrown while reading JSON into an entity; `where` names the attribute
// path inside the entity ("intfConfig/Ethernet1/trustMode").
class JsonError : public std::runtime_error {
public:
   JsonError(std::string where, std::string what)
       : std::runtime_error(where.empty() ? what : where + ": " + what),
         where_(std::move(where)),
         what_(std::move(what)) {}
   std::string const& where() const { return where_; }
   std::string const& reason() const { return what_; }
   // The same error one level further out.
   JsonError within(std::string const& outer) const {
      return JsonError(where_.empty() ? outer : outer + "/" + where_, what_);
   }

private:
   std::string where_;
   std::string what_;
};

struct JsonCodec;

struct TypeInfo {
   std::string name;
   TypeInfo const* base = nullptr;
   unsigned level = 0;           // inheritance level of the type itself
   std::vector<AttrInfo> attrs;  // own attributes, declaration order
   Pelko::Ptr<Entity> (*create)(std::string const& name) = nullptr;
   JsonCodec const* json = nullptr;  // null for types without a JSON form

   // Own and inherited attributes, base first.
   std::vector<AttrInfo> allAttrs() const;
   AttrInfo const* attr(std::string_view name) const;
};

class TypeRegistry {
public:
   static TypeRegistry& instance();
   void add(TypeInfo const* t);
   TypeInfo const* find(std::string_view name) const;
   std::vector<TypeInfo const*> types() const;
   // Creates an entity of a registered type; null when the type is unknown.
   Pelko::Ptr<Entity> create(std::string_view type, std::string const& name) const;

private:
   std::map<std::string, TypeInfo const*, std::less<>> types_;
};

// Adds a type to the registry at load time.
struct TypeRegistrar {
   explicit TypeRegistrar(TypeInfo const* t) { TypeRegistry::instance().add(t); }
};

}  // namespace Kiv
