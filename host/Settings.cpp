/*
 * Checks the trace settings and the toggle file against the listed names, then passes them to the
 * Trace and Toggle libraries. Both functions finish their checks before they apply anything, so
 * refused input is not left half in force. An unknown trace facility is an error, while an unknown
 * toggle gives only a warning.
 */
#include "host/Settings.h"

#include <fmt/format.h>

#include <algorithm>

#include "host/InputError.h"
#include "host/StateFile.h"
#include "model/Qos/AgentSwitches.h"
#include "platform/Kiv/Excerpt.h"
#include "platform/Toggle/Toggle.h"
#include "platform/Trace/LevelText.h"

namespace Host {

namespace {

bool listed(std::span<std::string_view const> names, std::string_view name) {
   return std::find(names.begin(), names.end(), name) != names.end();
}

std::string nameList(std::span<std::string_view const> names) {
   std::string out;
   for (auto n : names) out += (out.empty() ? "" : ", ") + std::string(n);
   return out;
}

constexpr std::string_view platformFacilities[] = {"Tobrin", "Toggle"};

bool traced(std::string_view facility) {
   // "*" stands for no single facility, so it is accepted without a look at the lists.
   return facility == "*" || listed(Qos::traceFacilityNames(), facility) ||
          listed(platformFacilities, facility);
}

}  // namespace

std::span<std::string_view const> platformTraceFacilityNames() {
   return platformFacilities;
}

void applyTraces(std::vector<std::string> const& settings) {
   for (auto const& s : settings) {
      try {
         for (auto const& item : Trace::levelSettingsFromText(s))
            if (!traced(item.facility))
               throw InputError("--trace " + Kiv::excerpt(s) + ": no facility " +
                                Kiv::quoted(item.facility) +
                                " (the agent's: " + nameList(Qos::traceFacilityNames()) +
                                "; the platform's: " + nameList(platformFacilities) + "; or *)");
      } catch (Trace::LevelTextError const& e) {
         // Bad syntax becomes a UsageError, which the usage text follows; an unknown facility is a
         // plain InputError.
         throw UsageError("--trace " + Kiv::excerpt(s) + ": " + Kiv::excerpt(e.what(), 200));
      }
   }
   // A second pass: were levels set in the first, a fault in the third setting would leave two
   // already applied.
   for (auto const& s : settings) Trace::levelsFromText(s);
}

std::vector<std::string> useToggleFile(std::string const& file) {
   auto const toggles = readJsonFile(file);
   if (!toggles.is_object()) throw InputError(file + ": expected one JSON object of toggles");
   std::vector<std::string> warnings;
   for (auto const& [name, on] : toggles.items()) {
      // Comes before the name test, so even a toggle that would be ignored must be true or false.
      if (!on.is_boolean())
         throw InputError(file + ": toggle " + Kiv::quoted(name) + ": expected true or false");
      if (!listed(Qos::toggleNames(), name))
         warnings.push_back(file + ": toggle " + Kiv::quoted(name) + " is none the agent reads (" +
                            nameList(Qos::toggleNames()) + "); it is ignored");
   }
   // Takes the file's name, not the values parsed above, and comes last so that a refused file
   // never reaches the library.
   Toggle::fileIs(file);
   return warnings;
}

}  // namespace Host
