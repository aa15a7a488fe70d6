#include "Settings.h"

#include "InputError.h"
#include "StateFile.h"
#include "Toggle/Toggle.h"
#include "Trace/LevelText.h"

namespace Host {

void applyTraces(std::vector<std::string> const& settings) {
   for (auto const& s : settings) {
      try {
         Trace::levelSettingsFromText(s);
      } catch (Trace::LevelTextError const& e) {
         throw UsageError("--trace " + s + ": " + e.what());
      }
   }
   for (auto const& s : settings) Trace::levelsFromText(s);
}

void useToggleFile(std::string const& file) {
   auto const toggles = readJsonFile(file);
   if (!toggles.is_object()) throw InputError(file + ": expected one JSON object of toggles");
   for (auto const& [name, on] : toggles.items())
      if (!on.is_boolean())
         throw InputError(file + ": toggle \"" + name + "\": expected true or false");
   Toggle::fileIs(file);
}

}  // namespace Host
