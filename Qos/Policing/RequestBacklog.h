#pragma once
// The request task's backlog: an unbounded first-in-first-out queue of
// request records, kept in a chain of arrays. A new array is added only
// when the last one is full, sized the smallest power of two above the
// number of records queued then (8 at the least, 8192 at the most), and an
// array goes as soon as its last record has been taken. It knows which
// records it holds, so that one already waiting is not queued twice.
#include <cstddef>
#include <deque>
#include <unordered_set>
#include <vector>

#include "model/InterfacePolicing/CodefRequests.h"

namespace Qos::Agent {

class RequestBacklog {
public:
   using Record = InterfacePolicing::CodefRequestPtr;

   static constexpr std::size_t minChunk = 8;
   static constexpr std::size_t maxChunk = 8192;

   std::size_t size() const { return size_; }
   bool empty() const { return size_ == 0; }
   // No array is held (nothing has been queued since the last one went).
   bool hasStorage() const { return !chunks_.empty(); }
   bool holds(InterfacePolicing::CodefRequestBase const* record) const {
      return held_.count(record) != 0;
   }

   // Null when empty.
   Record front() const;
   Record back() const;
   void enq(Record record);
   // The oldest record, out of the queue; null when empty.
   Record deq();
   void delAll();

   // The sizes of the arrays held, oldest first.
   std::vector<std::size_t> chunkSizes() const;

private:
   struct Chunk {
      explicit Chunk(std::size_t slots) : records(slots) {}
      std::vector<Record> records;
      std::size_t head = 0;  // the next to take
      std::size_t tail = 0;  // the next free slot
   };

   std::deque<Chunk> chunks_;
   std::size_t size_ = 0;
   std::unordered_multiset<InterfacePolicing::CodefRequestBase const*> held_;
};

}  // namespace Qos::Agent
