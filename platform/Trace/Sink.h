#pragma once
// Where text trace lines go. The process has one sink at a time; the default
// one writes to stderr.
#include <cstdio>
#include <string_view>

namespace Trace {

class Facility;

class Sink {
public:
   virtual ~Sink() = default;
   virtual void line(Facility const& facility, int level, std::string_view text) = 0;
};

// Writes "<facility>/<level> <text>" lines to a stream.
class StreamSink : public Sink {
public:
   explicit StreamSink(std::FILE* stream) : stream_(stream) {}
   void line(Facility const& facility, int level, std::string_view text) override;

private:
   std::FILE* stream_;
};

Sink& sink();
// Installs `s` (null: the stderr sink) and returns the sink it replaces.
Sink* sinkIs(Sink* s);

}  // namespace Trace
