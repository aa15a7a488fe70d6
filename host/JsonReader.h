#pragma once
// Reading the JSON of the host's input files. Stricter than the JSON
// library alone: nesting is bounded (deeper input would exhaust the stack
// of every recursive walk after it), a key repeated in one object is
// refused instead of the last one winning, and a number beyond the range of
// a double is refused where it stands instead of ending the run. Objects
// keep the order the file gives their keys: the order of a directory's
// entries decides ties between inputs.
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace Host {

// The host's JSON documents, in file order.
using Json = nlohmann::ordered_json;

// Deeper than any state the agent reads, shallow enough for any walk.
inline constexpr std::size_t maxJsonDepth = 200;

// Turns the keys from the top of the document to a fault (array positions
// as numbers) into the place the message names, e.g. "path \"P\", attribute
// \"A\"". `partial` is what was read up to the fault.
using JsonPlacer =
    std::function<std::string(std::vector<std::string> const& keys, Json const& partial)>;

// Throws InputError "WHAT: PLACE: reason"; malformed JSON names the line
// and column.
Json parseInputJson(std::string const& text, std::string const& what, JsonPlacer const& placer);

// The keys as one attribute path ("intfConfig/Ethernet1/trustMode").
std::string joinedKeys(std::vector<std::string> const& keys, std::size_t from = 0);

}  // namespace Host
