#pragma once
// Writing the JSON of an entity's attributes into it as the platform's
// writers write: one attribute at a time, in the order the JSON gives them,
// and so down into the entries of collections and nested entities. A
// writer raises a commit counter after the data it commits, and readers
// act on the counter: written in another order (the JSON library's sorted
// one), a commit would copy the data it comes before.
#include <string>

#include "host/JsonReader.h"
#include "platform/Kiv/Entity.h"
#include "platform/Kiv/Reflection.h"

namespace Host {

// Reads value into e in its order, a directory's entries too; a fault
// throws Kiv::JsonError naming the attribute.
void readEntity(Kiv::Entity& e, Json const& value);

// The attribute `name` names in an entity of type t; null when none. A
// directory's own collection of entries is none: every name in a
// directory that is no attribute of its type is an entry.
Kiv::AttrInfo const* attributeOf(Kiv::TypeInfo const* t, std::string const& name);

}  // namespace Host
