#pragma once
// A sink for tests: records every line exactly, and puts back the previous
// sink and every facility's levels when it goes.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Trace/Facility.h"
#include "platform/Trace/Sink.h"

namespace Trace {

struct Line {
   std::string facility;
   int level = 0;
   std::string text;
   friend bool operator==(Line const&, Line const&) = default;
};

class CaptureSink : public Sink {
public:
   // Installs itself; `levels` (as for levelsFromText) are enabled meanwhile.
   explicit CaptureSink(std::string_view levels = {});
   ~CaptureSink() override;
   CaptureSink(CaptureSink const&) = delete;
   CaptureSink& operator=(CaptureSink const&) = delete;

   void line(Facility const& facility, int level, std::string_view text) override;

   std::vector<Line> const& lines() const { return lines_; }
   // The texts alone, of every facility or of one.
   std::vector<std::string> texts() const;
   std::vector<std::string> texts(std::string_view facility) const;
   void clear() { lines_.clear(); }

private:
   LevelSnapshot saved_;
   Sink* previous_;
   std::vector<Line> lines_;
};

}  // namespace Trace
