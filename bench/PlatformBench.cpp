// Cost of one attribute change delivered to N subscribers, and of collection
// add/find/remove at growing sizes.
#include <benchmark/benchmark.h>

#include <memory>
#include <new>
#include <vector>

#include "platform/Kiv/Collections.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Publisher.h"

namespace {

// Counts heap allocations so that delivery can be shown to allocate nothing.
std::size_t allocations = 0;

struct Sink : Pelko::Node {
   std::size_t hits = 0;
   // The lambda captures nothing, so it reaches its Sink through the subscriber's owner, given as
   // this at construction.
   Pelko::Subscriber sub{
       this, [](Pelko::Publisher const*, Pelko::Subscriber* s, Pelko::FieldId, void const*,
                void const*) { ++static_cast<Sink*>(s->owner())->hits; }};
};

void BM_Delivery(benchmark::State& state) {
   Pelko::Publisher pub;
   // Each Sink sits behind its own pointer because the publisher is handed the address of its sub,
   // which must not move when the vector grows.
   std::vector<std::unique_ptr<Sink>> sinks;
   for (int i = 0; i < state.range(0); ++i) {
      sinks.push_back(std::make_unique<Sink>());
      pub.subscriberAdd(&sinks.back()->sub, false);
   }
   int key = 7;
   // Taken after the sinks are built, so their allocations stay out of the count.
   std::size_t before = allocations;
   for (auto _ : state) pub.publish(258, &key);
   // Read before the counter is stored: storing it allocates.
   std::size_t const allocated = allocations - before;
   if (allocated != 0) state.SkipWithError("delivery allocated on the heap");
   state.counters["allocs"] = static_cast<double>(allocated);
   state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Delivery)->Arg(1)->Arg(10)->Arg(100);

template <class Coll>
void BM_AddFindRemove(benchmark::State& state) {
   Coll c;
   int const n = static_cast<int>(state.range(0));
   for (int i = 0; i < n; ++i) c.set(i * 2, i);
   int k = 1;
   for (auto _ : state) {
      c.set(k, k);
      benchmark::DoNotOptimize(c.find(k));
      c.erase(k);
      // Stored keys are even and k stays odd, so each add inserts a new key and the erase brings
      // the size back to n. The step scatters the keys: with n = 1000, k goes 1, 1839, 1677.
      k = (k + 2 * 7919) % (2 * n);
      k |= 1;
   }
}
BENCHMARK(BM_AddFindRemove<Kiv::OrderedColl<int, int>>)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_AddFindRemove<Kiv::HashedColl<int, int>>)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
   ++allocations;
   // malloc(0) may return null, which would be thrown as a failure here, so a zero size asks for
   // one byte.
   if (void* p = std::malloc(n ? n : 1)) return p;
   throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
   std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
   std::free(p);
}
