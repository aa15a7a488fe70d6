#pragma once
// Feature toggles: named switches read once per process from a toggle file,
// a JSON object of toggle names to true or false, and cached. A toggle the
// file does not name, and every toggle when the file is missing or not
// valid, takes the caller's default (on unless said otherwise).
//
// Where a toggle file is read from: the path given to fileIs, else the path
// in $QOS_TOGGLE_FILE, else the file's own name in the current directory.
#include <string>
#include <string_view>

namespace Toggle {

bool getToggleState(std::string_view name, std::string_view file = "Qos.json",
                    bool defaultValue = true);

// Every toggle file is read from `path` (empty: the usual lookup). Affects
// only files not read yet.
void fileIs(std::string path);
std::string location(std::string_view file);

// An override wins over the file (tests, the host's command line).
void overrideIs(std::string_view name, bool on);
void overrideDel(std::string_view name);

// Forgets the files read, the overrides and the path given to fileIs; a file
// read again reports its faults again.
void reset();

}  // namespace Toggle

using Toggle::getToggleState;
