/*
 * Decides whether a message goes out, with one token bucket per key. emit() reads the clock,
 * bounds the number of buckets, finds or makes the key's bucket, refills it for the time passed
 * and spends a token before the text is formatted and sent to the sink.
 */
#include "platform/Log/LogHandle.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/Log/LogSink.h"

namespace Kiv {

namespace {

std::function<double()>& sharedClock() {
   static std::function<double()> fn;
   return fn;
}

double monotonic() {
   using namespace std::chrono;
   return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::vector<LogHandle*>& handles() {
   static std::vector<LogHandle*> all;
   return all;
}

// NaN fails every comparison, so it takes the default too.
double positiveOr(double v, double fallback) {
   return v > 0 ? v : fallback;
}

}  // namespace

std::function<double()> logClockIs(std::function<double()> clock) {
   // After the swap the parameter holds the previous clock, ready to return.
   std::swap(sharedClock(), clock);
   return clock;
}

// With burst 0, a rate of 2.5 gives a burst of 3 and a rate of 0.2 gives 1, since a bucket holding
// less than one token could send nothing. rate_ must be declared before burst_, which is computed
// from it.
LogHandle::LogHandle(LogDescriptor const& descriptor, Pelko::Duration interval, double rate,
                     unsigned burst, unsigned keyArgs)
    : descriptor_(descriptor),
      interval_(positiveOr(interval, defaultInterval)),
      rate_(positiveOr(rate, 1.0)),
      burst_(burst ? burst : std::max(1.0, std::ceil(rate_))),
      keyArgs_(keyArgs) {
   handles().push_back(this);
}

LogHandle::~LogHandle() {
   auto& all = handles();
   all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

double LogHandle::now() const {
   if (clock_) return clock_();
   return sharedClock() ? sharedClock()() : monotonic();
}

std::string LogHandle::key(std::span<LogArg const> args) const {
   std::size_t n = keyArgs_ == 0 ? args.size() : std::min<std::size_t>(keyArgs_, args.size());
   std::string k;
   for (std::size_t i = 0; i < n; ++i) {
      // The type index keeps a number 1 apart from the text "1", and the separator marks where
      // each argument ends.
      k += static_cast<char>('0' + args[i].index());
      k += std::visit(
          [](auto const& v) {
             if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
                return v;
             } else {
                return fmt::format("{}", v);
             }
          },
          args[i]);
      k += '\x1f';
   }
   return k;
}

void LogHandle::refill(Bucket& b, double now) const {
   // At rate 1 and interval 10, five seconds add half a token. A clock that steps back adds none,
   // and counting resumes from the new time.
   if (now > b.last) b.tokens = std::min(burst_, b.tokens + (now - b.last) * rate_ / interval_);
   b.last = now;
}

// Buckets that are full again hold nothing a fresh one would not.
void LogHandle::prune(double now) {
   for (auto it = buckets_.begin(); it != buckets_.end();) {
      refill(it->second, now);
      bool const fresh = it->second.tokens >= burst_ && it->second.suppressed == 0;
      it = fresh ? buckets_.erase(it) : std::next(it);
   }
}

bool LogHandle::emit(std::span<LogArg const> args) {
   double const t = now();
   if (buckets_.size() >= maxKeys) prune(t);
   if (buckets_.size() >= maxKeys) buckets_.clear();  // memory stays bounded, counts go
   // A new bucket starts full, so a key's first message goes out. The reference is taken after
   // pruning, which could have erased its bucket.
   Bucket& b = buckets_.try_emplace(key(args), Bucket{burst_, t, 0}).first->second;
   refill(b, t);
   if (b.tokens < 1.0) {
      ++b.suppressed;
      return false;
   }
   b.tokens -= 1.0;
   LogRecord record{descriptor_.name, descriptor_.severity, formatLogText(descriptor_.format, args),
                    b.suppressed};
   b.suppressed = 0;
   logSink().message(record);
   return true;
}

void logRateLimitsReset() {
   for (auto* h : handles()) h->rateLimitReset();
}

}  // namespace Kiv
