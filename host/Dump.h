#pragma once
// The entities under some paths, in the state format, so that a dump can be
// fed back as a state.
#include <nlohmann/json.hpp>

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/Vantor/EntityManager.h"

namespace Host {

// Every entity at or below each prefix (whole path segments: "qos/status"
// takes "qos/status/x", not "qos/statusX"); an entry of a directory is
// found by its own path too. Keys are paths, so the object is sorted. A
// prefix that holds nothing throws InputError (a misspelt path would
// otherwise print nothing without a word).
nlohmann::json dumpState(Vantor::EntityManager const& em, std::vector<std::string> const& prefixes);

// The same object written to `out` as dumpState(...).dump(2) would print
// it, one entity's JSON at a time, without a tree or a text of the whole;
// but a directory lists its entries in its own order, the order in which a
// state fed back puts them in again.
void writeState(std::ostream& out, Vantor::EntityManager const& em,
                std::vector<std::string> const& prefixes);

}  // namespace Host
