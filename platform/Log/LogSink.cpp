/*
 * Holds the one process-wide sink that receives log records, by a bare pointer that it does not
 * own. Until another is installed, records go to stderr.
 */
#include "platform/Log/LogSink.h"

#include <fmt/format.h>

#include <cstdio>

namespace Kiv {

namespace {

struct StderrSink : LogSink {
   void message(LogRecord const& r) override {
      fmt::print(stderr, "{} (severity {}): {}", r.name, r.severity, r.text);
      if (r.suppressed) fmt::print(stderr, " [{} similar messages held back]", r.suppressed);
      fmt::print(stderr, "\n");
   }
};

StderrSink& stderrSink() {
   static StderrSink s;
   return s;
}

LogSink*& installed() {
   static LogSink* s = &stderrSink();
   return s;
}

}  // namespace

LogSink& logSink() {
   return *installed();
}

LogSink* logSinkIs(LogSink* sink) {
   LogSink* previous = installed();
   installed() = sink ? sink : &stderrSink();
   return previous;
}

// Captures nest: each restores the sink it replaced, so they must be destroyed in reverse order of
// construction.
LogCapture::LogCapture() : previous_(logSinkIs(this)) {}

LogCapture::~LogCapture() {
   logSinkIs(previous_);
}

std::vector<std::string> LogCapture::texts() const {
   std::vector<std::string> out;
   for (auto const& r : records_) out.push_back(r.text);
   return out;
}

}  // namespace Kiv
