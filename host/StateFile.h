#pragma once
// Reading a state file: one JSON object of state-database paths, each with
// the entity's type and attribute values ({"type": ..., "value": {...}}).
// Every fault is an InputError naming the file, the path and the attribute.
// The entries of a directory go into it in the order the file lists them.
#include <string>
#include <vector>

#include "host/EntityWrite.h"
#include "host/JsonReader.h"
#include "host/KnownPaths.h"
#include "platform/Kiv/Entity.h"
#include "platform/Kiv/Reflection.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Vantor/EntityManager.h"

namespace Host {

// The text of a file; a directory or an unreadable file is an InputError.
std::string readTextFile(std::string const& file);
// The JSON of a file (host/JsonReader.h); malformed JSON names the line and
// column, other faults the keys that lead to them.
Json readJsonFile(std::string const& file);
Json parseJson(std::string const& text, std::string const& file);
// As readJsonFile, the faults named by the state's path and attribute.
Json readStateFile(std::string const& file);
Json parseState(std::string const& text, std::string const& file);

// "FILE: path \"P\", attribute \"A\": reason" (the attribute only when
// there is one, the file and the reason only when given); path and
// attribute are quoted in short.
std::string placeText(std::string const& file, std::string const& path, std::string const& attr,
                      std::string const& reason);

// Why an entry that a directory's value holds may not stand there, by the
// rule of a path of its own (host/KnownPaths.h), the entry's entries too;
// `why` is empty when every entry fits.
struct EntryRefusal {
   std::string entry;  // "cli", "cli/x" for an entry of an entry
   std::string why;
};
EntryRefusal dirEntryRefusal(KnownPaths const& known, std::string const& path,
                             std::string const& type, Json const& value);

struct StateEntity {
   std::string path;
   Pelko::Ptr<Kiv::Entity> entity;
};

// Makes and fills the entities of a state without putting them anywhere,
// so that a fault leaves the state database untouched. A directory comes
// before the paths below it, which keep the order the file gives them.
std::vector<StateEntity> entitiesFromState(Json const& state, std::string const& file,
                                           KnownPaths const& known);

// Puts the entities into em in their order; an entry whose directory the
// state does not give goes into a directory of the mounted type, made as
// the agent's mount would make it, so that the entries keep their order.
void placeState(Vantor::EntityManager& em, std::vector<StateEntity> const& entities,
                KnownPaths const& known);

// Makes a registered type by name and fills it from value; a fault of the
// value throws InputError (see placeText).
Pelko::Ptr<Kiv::Entity> entityOfType(std::string const& type, std::string const& path,
                                     Json const& value, std::string const& file);

// Reads value into e; faults as entityOfType.
void fillEntity(Kiv::Entity& e, Json const& value, std::string const& file,
                std::string const& path);

// Reads the file and puts its entities into em.
void loadState(Vantor::EntityManager& em, std::string const& file, KnownPaths const& known);

}  // namespace Host
