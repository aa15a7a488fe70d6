#pragma once
// Where structured log messages go. The default sink writes to stderr;
// LogCapture records them for tests.
#include <cstdint>
#include <string>
#include <vector>

namespace Kiv {

struct LogRecord {
   std::string name;
   std::uint32_t severity = 0;
   std::string text;
   // Messages of the same key that the rate limit held back before this one.
   std::uint64_t suppressed = 0;
   friend bool operator==(LogRecord const&, LogRecord const&) = default;
};

class LogSink {
public:
   virtual ~LogSink() = default;
   virtual void message(LogRecord const& record) = 0;
};

LogSink& logSink();
// Installs `sink` (null: the stderr sink) and returns the one it replaces.
LogSink* logSinkIs(LogSink* sink);

class LogCapture : public LogSink {
public:
   LogCapture();
   ~LogCapture() override;
   LogCapture(LogCapture const&) = delete;
   LogCapture& operator=(LogCapture const&) = delete;

   void message(LogRecord const& record) override { records_.push_back(record); }
   std::vector<LogRecord> const& records() const { return records_; }
   std::vector<std::string> texts() const;
   void clear() { records_.clear(); }

private:
   LogSink* previous_;
   std::vector<LogRecord> records_;
};

}  // namespace Kiv
