#pragma once
// The entities under some paths, in the state format, so that a dump can be
// fed back as a state.
#include <nlohmann/json.hpp>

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

}  // namespace Host
