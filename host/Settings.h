#pragma once
// Process-wide settings the command line gives: trace levels and the
// feature toggle file.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Host {

// Checks every setting first, then applies them in order; a malformed one
// throws UsageError, one naming a facility that the agent's run does not
// trace to (the agent's own, Qos::traceFacilityNames(), or the platform's)
// InputError, and none is applied.
void applyTraces(std::vector<std::string> const& settings);

// The platform's facilities, which its units trace to in the agent's
// process: the checks of the shared-memory tables ("Tobrin") and the
// toggle file's report ("Toggle").
std::span<std::string_view const> platformTraceFacilityNames();

// The toggle file must be readable and one JSON object of names to true or
// false; otherwise InputError. The platform then reads its toggles there.
// Returns a warning for each toggle the agent does not read (a newer file
// may name toggles of a newer agent).
std::vector<std::string> useToggleFile(std::string const& file);

}  // namespace Host
