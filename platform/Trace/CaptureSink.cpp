/*
 * Captures trace lines in memory while the object lives. Construction saves the levels before
 * changing them, and destruction restores both sink and levels. Nested captures must end in
 * reverse order, since each puts back the sink it found.
 */
#include "platform/Trace/CaptureSink.h"

#include "platform/Trace/LevelText.h"

namespace Trace {

CaptureSink::CaptureSink(std::string_view levels) : saved_(levelSnapshot()) {
   levelsFromText(levels);
   previous_ = sinkIs(this);
}

CaptureSink::~CaptureSink() {
   sinkIs(previous_);
   levelsRestore(saved_);
}

void CaptureSink::line(Facility const& facility, int level, std::string_view text) {
   lines_.push_back({facility.name(), level, std::string(text)});
}

std::vector<std::string> CaptureSink::texts() const {
   std::vector<std::string> out;
   for (auto const& l : lines_) out.push_back(l.text);
   return out;
}

std::vector<std::string> CaptureSink::texts(std::string_view facility) const {
   std::vector<std::string> out;
   for (auto const& l : lines_)
      if (l.facility == facility) out.push_back(l.text);
   return out;
}

}  // namespace Trace
