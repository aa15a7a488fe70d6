/*
 * Adds records at the tail of the last array and takes them from the head of the first, while enq,
 * deq and delAll keep size_ and the multiset held_ in step with the arrays.
 */
#include "Qos/Policing/RequestBacklog.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace Qos::Agent {

RequestBacklog::Record RequestBacklog::front() const {
   if (empty()) return nullptr;
   Chunk const& c = chunks_.front();
   return c.records[c.head];
}

RequestBacklog::Record RequestBacklog::back() const {
   if (empty()) return nullptr;
   Chunk const& c = chunks_.back();
   return c.records[c.tail - 1];
}

void RequestBacklog::enq(Record record) {
   if (chunks_.empty() || chunks_.back().tail == chunks_.back().records.size()) {
      // The + 1 makes the result exceed the count queued: with 8 waiting, bit_ceil(9) gives 16;
      // with none, 1 is raised to 8.
      std::size_t const slots = std::clamp(std::bit_ceil(size_ + 1), minChunk, maxChunk);
      chunks_.emplace_back(slots);
   }
   // The pointer must be read before the move below gives record away.
   held_.insert(record.ptr());
   Chunk& c = chunks_.back();
   c.records[c.tail++] = std::move(record);
   ++size_;
}

RequestBacklog::Record RequestBacklog::deq() {
   if (empty()) return nullptr;
   Chunk& c = chunks_.front();
   Record record = std::move(c.records[c.head++]);
   --size_;
   // Erasing by iterator removes one occurrence; erasing by key would forget every copy of a
   // record queued twice.
   held_.erase(held_.find(record.ptr()));
   // A partly filled array goes too, so each array held has a record, as front() and back()
   // require.
   if (c.head == c.tail) chunks_.pop_front();
   return record;
}

void RequestBacklog::delAll() {
   chunks_.clear();
   held_.clear();
   size_ = 0;
}

std::vector<std::size_t> RequestBacklog::chunkSizes() const {
   std::vector<std::size_t> sizes;
   for (Chunk const& c : chunks_) sizes.push_back(c.records.size());
   return sizes;
}

}  // namespace Qos::Agent
