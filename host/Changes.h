#pragma once
// Changes over time: one JSON object per line of a change file, applied in
// order when the virtual clock reaches its time (seconds after start-up).
//   {"at": 1.5, "path": "qos/config", "value": {...}}          sets attributes
//   {"at": 2, "path": "qos/config", "delete": ["intfConfig/Ethernet1"]}
// A change may also name a "type": the entity is then made at the path when
// the path holds none. Deletes run before the value is read.
#include <optional>
#include <string>
#include <vector>

#include "host/JsonReader.h"
#include "host/KnownPaths.h"
#include "platform/Kiv/Entity.h"
#include "platform/Pelko/Duration.h"
#include "platform/Vantor/EntityManager.h"

namespace Host {

struct Change {
   std::size_t line = 0;
   Pelko::Duration at = 0;
   std::string path;
   std::string type;  // the entity's type as far as it is known; "" when not
   std::optional<Json> value;
   std::vector<std::string> deletes;
};

// Reads and checks a change file: fields, time order, paths, and the
// values against a copy of the entity the state gives the path (or a fresh
// one of the type). Faults throw InputError naming the file and line.
std::vector<Change> readChanges(std::string const& file, KnownPaths const& known,
                                Json const& state);
std::vector<Change> parseChanges(std::string const& text, std::string const& file,
                                 KnownPaths const& known, Json const& state);

// Applies one change; a fault (a path that holds nothing, an attribute or
// entry that is not there) throws InputError.
void applyChange(Vantor::EntityManager& em, Change const& change, std::string const& file);

// Removes the entry, optional value or nested entity that entryPath names
// inside e ("intfConfig/Ethernet1", "intfConfig/Ethernet1/txQueueConfig/3").
// Keys may hold slashes: each step takes the longest name that exists.
// Throws Kiv::JsonError naming the path when it names nothing there or
// something that cannot be removed.
void deleteEntry(Kiv::Entity& e, std::string const& entryPath);

}  // namespace Host
