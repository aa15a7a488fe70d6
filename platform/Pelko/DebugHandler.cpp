/*
 * Keeps one handler per name in a process-wide map and forwards its lines to the trace facility of
 * that name. The name and the level state are asked of the facility, so the handler itself holds
 * only a reference.
 */
#include "platform/Pelko/DebugHandler.h"

#include <map>
#include <string>

#include "platform/Trace/Facility.h"

namespace Pelko::Platform {

Pelko::String const& DebugHandler::name() const {
   return facility_.name();
}

bool DebugHandler::enabled(int level) const {
   return facility_.enabled(level);
}

void DebugHandler::line(int level, std::string_view unit, std::string_view function,
                        std::string_view text) const {
   std::string out;
   // The 3 covers "::" and the space before the text.
   out.reserve(unit.size() + function.size() + text.size() + 3);
   out.append(unit).append("::").append(function);
   if (!text.empty()) out.append(" ").append(text);
   facility_.emit(level, out, Trace::Facility::toSink);
}

DebugHandler* _getRawDebugHandler(Pelko::String const& name, bool allLevels) {
   // Never destroyed: programs keep handlers in statics of their own.
   static auto* handlers = new std::map<std::string, Pelko::Ptr<DebugHandler>, std::less<>>;
   Trace::Facility& facility = Trace::facility(name);
   auto it = handlers->find(name);
   if (it == handlers->end())
      it = handlers->emplace(name, Pelko::make<DebugHandler>(facility)).first;
   // Only switches levels on: a later call with false leaves them as they are.
   if (allLevels) facility.levelsIs(Trace::allLevels);
   // The map's own reference keeps this plain pointer valid.
   return it->second.ptr();
}

Pelko::Ptr<DebugHandler> getDebugHandler(Pelko::String const& name, bool allLevels) {
   return Pelko::Ptr<DebugHandler>(_getRawDebugHandler(name, allLevels));
}

}  // namespace Pelko::Platform
