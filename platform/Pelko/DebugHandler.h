#pragma once
// Named sinks for the text traces of generated programs. A handler writes
// into the trace facility of its name, so its levels are switched like any
// facility's; a line reads "<unit>::<function> <text>".
#include <string_view>

#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"

namespace Trace {
class Facility;
}

namespace Pelko::Platform {

class DebugHandler : public Pelko::Node {
public:
   explicit DebugHandler(Trace::Facility& facility) : facility_(facility) {}

   Pelko::String const& name() const;
   bool enabled(int level) const;
   // Sends one line at `level`; does not test the level. An empty text
   // leaves the line at "<unit>::<function>".
   void line(int level, std::string_view unit, std::string_view function,
             std::string_view text) const;

private:
   Trace::Facility& facility_;
};

// The handler of that name, made on first use and kept for the life of the
// process. With `allLevels`, every level of its facility is switched on.
// An empty name throws std::invalid_argument.
Pelko::Ptr<DebugHandler> getDebugHandler(Pelko::String const& name, bool allLevels);
// The same handler as a plain pointer, for callers that keep it in a static.
DebugHandler* _getRawDebugHandler(Pelko::String const& name, bool allLevels);

}  // namespace Pelko::Platform
