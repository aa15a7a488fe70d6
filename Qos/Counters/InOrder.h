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
      return coll_.find(key);
   }
   void stop() { at_ = end_; }

private:
   Coll const& coll_;
   typename Coll::const_iterator at_;
   typename Coll::const_iterator end_;
};

}  // namespace Qos::Agent
