// The fold-in's walk: every class counter of the map type, direction by
// direction, gathers its growth over the slices and the CoPP tables, and
// its status and running counters take it at once, its rates once.
#include "Qos/Counters/FoldIn.h"

#include <array>

#include "Qos/Counters/ClassFold.h"
#include "Qos/Counters/CoppCounterFold.h"
#include "Qos/Counters/CounterTrace.h"
#include "Qos/Counters/Growth.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Kiv/Dir.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

// Only a rate that moves is written; a fold that covers no known time
// leaves the rates as they are.
template <class E, class Get, class Set>
void rateIs(FoldIn const& in, E& e, Get get, Set set, Pelko::U64 bytes) {
   if (!(in.deltaTime > 0)) return;
   // Counts are in bytes and rates in bits per second: with no load interval, 1000 bytes over 10
   // seconds are 8000 bits and give a rate of 800.
   double const rate = updateMovingAverages(in.deltaTime, bytes * 8, get(e), in.loadInterval);
   if (rate != get(e)) set(e, rate);
}

// Runs once per class, after every source has added to the sums. If it ran per slice, each call
// would average the same period into the rates again.
void writeClass(ClassFold const& fold) {
   Qos::Counter& c = fold.status;
   // A count that did not grow is not written. With a status count of 100 and slices that grew by
   // 5 and 7, the sum is 12 and the count is written once, as 112.
   for (ClassCount const n : ClassCounts::writeOrder)
      if (fold.sums[n] != 0) countIs(c, n, sumOf(count(c, n), fold.sums[n]));
   // Rates are kept for the input direction only. They are averaged even when the sums are zero,
   // so the rate of a class gone idle falls.
   if (fold.key.direction == Qos::Direction::directionInput_) {
      using C = Qos::Counter;
      rateIs(
          fold.in, c, [](C const& x) { return x.outRate(); },
          [](C& x, double r) { x.outRateIs(r); }, fold.sums[ClassCount::outBytes]);
      rateIs(
          fold.in, c, [](C const& x) { return x.dropRate(); },
          [](C& x, double r) { x.dropRateIs(r); }, fold.sums[ClassCount::dropBytes]);
      rateIs(
          fold.in, c, [](C const& x) { return x.eir(); }, [](C& x, double r) { x.eirIs(r); },
          fold.sums[ClassCount::yellowBytes]);
   }
   Qos::CmapRunningCounter& r = fold.running;
   // The growth is added to the running counter's own value rather than copied from the status, as
   // the two may stand at different totals.
   for (ClassCount const n : ClassCounts::writeOrder)
      if (fold.sums[n] != 0) countIs(r, n, sumOf(count(r, n), fold.sums[n]));
}

// The CoPP tables' reads of one fold-in as one fold (CoppCounterFold).
class CoppFold {
public:
   // Pairs foldBegins with foldEnds on every way out of the fold, an exception included. It cannot
   // be copied, so foldEnds runs once; without CoPP tables it does nothing.
   explicit CoppFold(CoppCounterFold* copp) : copp_(copp) {
      if (copp_) copp_->foldBegins();
   }
   ~CoppFold() {
      if (copp_) copp_->foldEnds();
   }
   CoppFold(CoppFold const&) = delete;
   CoppFold& operator=(CoppFold const&) = delete;

private:
   CoppCounterFold* copp_;
};

// What every slice of the directory adds to the class.
void foldDir(ClassFold& fold, Kiv::Dir const* dir, SliceSide side) {
   // A fold that does not read this directory leaves it null, which adds nothing.
   if (!dir) return;
   dir->entityPtrIteratorConst(
       [&](std::string const& slice, Pelko::Ptr<Kiv::Entity> const& entity) {
          foldSlice(fold, side, slice, entity);
       });
}

// One class counter of the direction `d` being folded (one of another
// direction is passed over).
void foldClass(FoldIn const& in, Qos::Direction d, Pelko::String const& name,
               Qos::PolicyMapStatus& ps, Qos::CounterKey const& k, Qos::Counter& c) {
   TRACE_AT(counterTracer(), 9, "dir {} polling qos counter pmap: {} / cmap: {}, dir: {}", d, name,
            k.cmapName, k.direction);
   // The walk visits each counter once per direction, so this test lets it through in just one of
   // the two passes and its growth is not counted twice.
   if (k.direction != d) return;
   auto const runningCmap = ps.runningCmapCounters(k);
   // Every class counter must have a running counter under the same key: the fold below holds a
   // reference to it, which this local pointer keeps valid.
   PELKO_ASSERT(runningCmap);
   Qos::PolicyMapHwStatusKey const hwKey{d, name};
   ClassFold fold{.in = in,
                  .pmap = ps,
                  .pmapName = name,
                  .hwKey = hwKey,
                  .key = k,
                  .status = c,
                  .running = *runningCmap};
   // The three sources only gather into the fold's sums. Nothing reaches the status until
   // writeClass, which must therefore stay last.
   foldDir(fold, in.slices, SliceSide::slices);
   if (in.copp) in.copp->foldClass(name, in.mapType, d, k, fold.sums);
   foldDir(fold, in.aclSlices, SliceSide::aclSlices);
   writeClass(fold);
}

}  // namespace

void updateCountersFromHw(FoldIn const& in) {
   TRACE_AT(counterTracer(), 9,
            "void Qos::Agent::updateCountersFromHw(Qos::Status::Ptr, Kiv::Dir::PtrConst, "
            "Qos::Agent::CoppCounterTobrinTables::Ptr, Qos::Shadow::Ptr, Qos::MapType, bool, bool, "
            "bool, bool, bool, Kiv::Seconds, Kiv::Seconds):  mapType: {} updateBytes: {} "
            "ignoreVersion: {}",
            in.mapType, !in.slices || in.sliceBytes, in.ignoreVersion);
   auto const type = in.status.pmapType(in.mapType);
   if (!type) return;
   // A policy-map asked for by name but not in the status ends the fold here, before the CoPP fold
   // begins, rather than falling through to a fold of all of them.
   auto const onlyPmap = in.onlyPmap ? type->pmap(*in.onlyPmap) : nullptr;
   if (in.onlyPmap && !onlyPmap) return;
   // One CoPP fold spans both directions and every policy-map, so it has to be opened outside the
   // loops and live to the end of the function.
   CoppFold const coppFold(in.copp);
   for (auto const d : {Qos::Direction::directionInput_, Qos::Direction::directionOutput_}) {
      auto const foldPmap = [&](Pelko::String const& name,
                                Pelko::Ptr<Qos::PolicyMapStatus> const& ps) {
         ps->cmapCountersForEach([&](Qos::CounterKey const& k, Pelko::Ptr<Qos::Counter> const& c) {
            foldClass(in, d, name, *ps, k, *c);
         });
      };
      if (onlyPmap)
         foldPmap(*in.onlyPmap, onlyPmap);
      else
         type->pmapForEach(foldPmap);
   }
}

// `version` is written as soon as the policy-map is found, even if the class then is not. When an
// earlier level is missing it keeps the caller's value, so a null result alone does not tell
// whether it was set.
Pelko::Ptr<Qos::ClassMapHwStatus const> getHwCmap(Qos::CommonSliceHwStatus const* slice,
                                                  Qos::MapType mapType,
                                                  Qos::PolicyMapHwStatusKey const& key,
                                                  Pelko::String const& cmapName,
                                                  Pelko::U32& version) {
   if (!slice) return nullptr;
   auto const type = slice->pmapType(mapType);
   if (!type) return nullptr;
   auto const pmap = type->pmap(key);
   if (!pmap) return nullptr;
   version = pmap->version();
   return pmap->cmap(cmapName);
}

// The shadow keeps policy-maps by name alone, with the direction in the counter key, while
// getHwCmap takes the direction as part of the policy-map key. Callers must handle null, as no
// baseline is made here.
Pelko::Ptr<Qos::Counter> getShadowCmap(Qos::Shadow& shadow, Pelko::String const& sliceName,
                                       Qos::MapType mapType, Pelko::String const& pmapName,
                                       Qos::CounterKey const& key) {
   auto const slice = shadow.sliceStatusBase(sliceName);
   if (!slice) return nullptr;
   auto const type = slice->pmapType(mapType);
   if (!type) return nullptr;
   auto const pmap = type->pmap(pmapName);
   if (!pmap) return nullptr;
   return pmap->cmapCounters(key);
}

}  // namespace Qos::Agent
