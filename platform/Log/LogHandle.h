#pragma once
// A rate-limited handle for one structured log message. Each key (the message
// with the argument values the handle selects) has a token bucket: `rate`
// messages per `interval` go out, in bursts of at most `burst`; the others are
// held back and counted, and the next message that goes out reports the count.
//
//   KIV_LOG_DESCRIPTOR(diskFull, "DISK_FULL", "Disk %s is full", "Free some space", 4);
//   Kiv::LogHandle diskFullLog(diskFull, 0.0, 1.0, 0, 0);
//   Kiv::log(diskFullLog, diskName);
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>

#include "platform/Log/LogDescriptor.h"
#include "platform/Log/LogText.h"
#include "platform/Pelko/Duration.h"

namespace Kiv {

// Clock of every handle without its own (seconds); default: a monotonic clock.
// Returns the previous one; an empty function restores the default.
std::function<double()> logClockIs(std::function<double()> clock);

class LogHandle {
public:
   static constexpr Pelko::Duration defaultInterval = 10.0;
   static constexpr std::size_t maxKeys = 4096;

   // interval <= 0: defaultInterval; rate <= 0: 1; burst 0: the rate, at least 1;
   // keyArgs: the leading arguments that make up the key, 0 for all of them.
   LogHandle(LogDescriptor const& descriptor, Pelko::Duration interval, double rate, unsigned burst,
             unsigned keyArgs);
   ~LogHandle();
   LogHandle(LogHandle const&) = delete;
   LogHandle& operator=(LogHandle const&) = delete;

   LogDescriptor const& descriptor() const { return descriptor_; }
   Pelko::Duration interval() const { return interval_; }
   double rate() const { return rate_; }
   double burst() const { return burst_; }
   unsigned keyArgs() const { return keyArgs_; }

   // Empty: the process-wide log clock.
   void clockIs(std::function<double()> clock) { clock_ = std::move(clock); }
   // Forgets every key's bucket and count.
   void rateLimitReset() { buckets_.clear(); }

   // Sends the message to the log sink unless the rate limit holds it back;
   // returns whether it went out.
   bool emit(std::span<LogArg const> args);

private:
   struct Bucket {
      double tokens = 0;
      double last = 0;
      std::uint64_t suppressed = 0;
   };

   double now() const;
   std::string key(std::span<LogArg const> args) const;
   void refill(Bucket& b, double now) const;
   void prune(double now);

   LogDescriptor const& descriptor_;
   Pelko::Duration interval_;
   double rate_;
   double burst_;
   unsigned keyArgs_;
   std::function<double()> clock_;
   std::unordered_map<std::string, Bucket> buckets_;
};

// Resets the rate limits of every handle in the process (tests).
void logRateLimitsReset();

template <class... Args>
bool log(LogHandle& handle, Args const&... args) {
   std::array<LogArg, sizeof...(Args)> const values{toLogArg(args)...};
   return handle.emit(values);
}

}  // namespace Kiv
