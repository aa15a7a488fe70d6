#pragma once
// Reading a state file: one JSON object of state-database paths, each with
// the entity's type and attribute values ({"type": ..., "value": {...}}).
// Every fault is an InputError naming the file, the path and the attribute.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "host/KnownPaths.h"
#include "platform/Kiv/Entity.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Vantor/EntityManager.h"

namespace Host {

// The JSON of a file; malformed JSON names the line and column.
nlohmann::json readJsonFile(std::string const& file);
nlohmann::json parseJson(std::string const& text, std::string const& file);

// "FILE: path \"P\", attribute \"A\": reason" (the attribute only when
// there is one).
std::string placeText(std::string const& file, std::string const& path, std::string const& attr,
                      std::string const& reason);

struct StateEntity {
   std::string path;
   Pelko::Ptr<Kiv::Entity> entity;
};

// Makes and fills the entities of a state without putting them anywhere,
// so that a fault leaves the state database untouched.
std::vector<StateEntity> entitiesFromState(nlohmann::json const& state, std::string const& file,
                                           KnownPaths const& known);

// Makes a registered type by name and fills it from value; a fault of the
// value throws InputError (see placeText).
Pelko::Ptr<Kiv::Entity> entityOfType(std::string const& type, std::string const& path,
                                     nlohmann::json const& value, std::string const& file);

// Reads value into e; faults as entityOfType.
void fillEntity(Kiv::Entity& e, nlohmann::json const& value, std::string const& file,
                std::string const& path);

// Reads the file and puts its entities into em.
void loadState(Vantor::EntityManager& em, std::string const& file, KnownPaths const& known);

}  // namespace Host
