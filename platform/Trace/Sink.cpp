/*
 * Holds the process's current text sink in one static pointer, which starts at the stderr sink and
 * returns to it when null is installed, so sink() can dereference it unchecked.
 */
#include "platform/Trace/Sink.h"

#include <fmt/format.h>

#include "platform/Trace/Facility.h"

namespace Trace {

namespace {

StreamSink& stderrSink() {
   static StreamSink s(stderr);
   return s;
}

Sink*& installed() {
   static Sink* s = &stderrSink();
   return s;
}

}  // namespace

void StreamSink::line(Facility const& facility, int level, std::string_view text) {
   fmt::print(stream_, "{}/{} {}\n", facility.name(), level, text);
}

Sink& sink() {
   return *installed();
}

Sink* sinkIs(Sink* s) {
   Sink* previous = installed();
   installed() = s ? s : &stderrSink();
   return previous;
}

}  // namespace Trace
