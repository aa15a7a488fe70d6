#include "host/Settings.h"

#include "host/InputError.h"
#include "host/StateFile.h"
#include "platform/Toggle/Toggle.h"
#include "platform/Trace/LevelText.h"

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
