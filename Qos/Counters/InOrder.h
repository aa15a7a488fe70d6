#pragma once
// A walk over a hashed collection in its own order, alongside another walk
// over a collection filled in the same order: the entry of each key asked
// for is then the cursor's next one, reached without hashing the key or
// touching the table's buckets, which at thousands of interfaces miss the
// cache on every lookup. A key out of step is looked up. The collection
// must lose no entry while the cursor walks it: a walker that sets off
// handlers which might remove some (by making an entry) stops the cursor,
// and looks up from there on.
#include <iterator>

namespace Qos::Agent {

template <class Coll>
class InOrder {
public:
   explicit InOrder(Coll const& coll) : coll_(coll), at_(coll.begin()), end_(coll.end()) {}

   typename Coll::Value const* find(typename Coll::Key const& key) {
      if (!(at_ == end_)) {
         auto const [k, value] = *at_;
         if (k == key) {
            ++at_;
            return &value;
         }
      }
      ++lookups_;
      return coll_.find(key);
   }
   // The cursor's next entry when its key is the one `matches` asks for
   // (a key of another type, say, told apart without making this one's);
   // else null, and the caller makes the key and finds it.
   template <class Matches>
   typename Coll::Value const* next(Matches&& matches) {
      if (at_ == end_) return nullptr;
      auto const [k, value] = *at_;
      if (!matches(k)) return nullptr;
      ++at_;
      return &value;
   }
   void stop() { at_ = end_; }
   // The keys it looked up, out of step.
   unsigned lookups() const { return lookups_; }

private:
   Coll const& coll_;
   typename Coll::const_iterator at_;
   typename Coll::const_iterator end_;
   unsigned lookups_ = 0;
};

}  // namespace Qos::Agent
