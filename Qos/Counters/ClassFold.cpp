// The slice step of the fold-in: the aggregate or per-interface counts of
// one hardware class over its baseline, and its policers.
#include "Qos/Counters/ClassFold.h"

#include <array>
#include <string>

#include "Qos/Counters/CounterTrace.h"
#include "Qos/Counters/Growth.h"
#include "Qos/Counters/InOrder.h"
#include "Qos/Counters/PerIntfWalks.h"
#include "Qos/Counters/PolicerCounts.h"
#include "platform/Kiv/Dir.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Pelko/WorkCount.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

using ClassCounts::bytes;
using ClassCounts::packets;

Pelko::WorkCount foldedCount("Qos::Agent::updateCountersFromHw slice entries folded");

// Which of its counts a slice entry folds.
struct Parts {
   bool packets = true;
   bool bytes = true;
   // A slice that stands in both directories: each of them folds a part.
   bool twin = false;
};

// Whether the slice of that name in `dir` holds the class, whatever the
// version.
bool holdsClass(Kiv::Dir const* dir, Pelko::String const& sliceName, ClassFold const& fold) {
   if (!dir) return false;
   auto const slice = dir->entryOf<Qos::CommonSliceHwStatus const>(sliceName);
   Pelko::U32 version = 0;
   return getHwCmap(slice.ptr(), fold.in.mapType, fold.hwKey, fold.key.cmapName, version) !=
          nullptr;
}

// A slice in both directories has one baseline: each count must have one
// source, or the baseline would move between two readings of it and count
// the difference at every poll.
Parts partsOf(ClassFold const& fold, SliceSide side, Pelko::String const& sliceName) {
   if (side == SliceSide::slices) {
      if (holdsClass(fold.in.twinAclSlices, sliceName, fold)) {
         TRACE_AT(counterTracer(), 9, "pmap: {} cmap: {} bytes counted from aclSliceHwStatus( {} )",
                  fold.pmapName, fold.key.cmapName, sliceName);
         return {.packets = true, .bytes = false, .twin = true};
      }
      return {.packets = true, .bytes = fold.in.sliceBytes};
   }
   if (holdsClass(fold.in.twinSlices, sliceName, fold)) {
      TRACE_AT(counterTracer(), 9, "pmap: {} cmap: {} packets counted from sliceHwStatus( {} )",
               fold.pmapName, fold.key.cmapName, sliceName);
      return {.packets = false, .bytes = true, .twin = true};
   }
   return {};
}

template <std::size_t N>
void foldCounts(std::array<ClassCount, N> const& counts, ClassSums& sums,
                Qos::ClassMapHwStatus const& hw, Qos::Counter& base) {
   for (ClassCount const c : counts) sums[c] = sumOf(sums[c], growth(count(hw, c), count(base, c)));
   for (ClassCount const c : counts) countChangedIs(base, c, count(hw, c));
}

void foldAggregate(ClassFold& fold, Parts parts, Qos::ClassMapHwStatus const& hw,
                   Qos::Counter& base) {
   foldedCount.add();
   if (parts.packets) foldCounts(packets, fold.sums, hw, base);
   if (parts.bytes) foldCounts(bytes, fold.sums, hw, base);
}

template <std::size_t N>
void foldIntfCounts(std::array<ClassCount, N> const& counts, Qos::CounterIntf const& hw,
                    Qos::CounterIntf& status, Qos::CounterIntf& running, Qos::CounterIntf& base) {
   for (ClassCount const c : counts) {
      Pelko::U64 const g = growth(count(hw, c), count(base, c));
      if (g == 0) continue;
      countIs(status, c, sumOf(count(status, c), g));
      countIs(running, c, sumOf(count(running, c), g));
   }
   for (ClassCount const c : counts) countChangedIs(base, c, count(hw, c));
}

using IntfCursor = InOrder<Kiv::HashedColl<Pelko::String, Pelko::Ptr<Qos::CounterIntf>>>;

// The cursors over a class's status, running and baseline entries.
struct IntfCursors {
   IntfCursor status, running, base;
   void stop() {
      status.stop();
      running.stop();
      base.stop();
   }
};

// The interface's entry of a class, made on first sight: found by the
// cursor while it exists, so that a poll neither hashes the name nor
// compares creation arguments. Making one notifies the entry's followers,
// which the cursors do not outlive. The class holds its entries, so the
// fold refers to them without taking a reference of its own, which would
// write to every one of them.
Qos::CounterIntf& entryIs(IntfCursor& cursor, IntfCursors& all, Qos::Counter& c,
                          Pelko::String const& intf) {
   if (auto const* existing = cursor.find(intf)) return **existing;
   all.stop();
   return *c.counterIntfStatusIs(intf);
}

// The per-interface fold over the walk the last poll kept: false, with the
// walk dropped, at the first entry no longer in its collection, for the
// caller to fold the slow way (what was folded here grows no more there).
bool foldKept(ClassFold& fold, Parts parts, Qos::ClassMapHwStatus const& hw, Qos::Counter& base) {
   auto const* records = fold.in.walks->walk(hw, fold.status, fold.running, base);
   if (!records) return false;
   for (auto const& r : *records) {
      if (!r.attached(hw, fold.status, fold.running, base)) {
         fold.in.walks->walkDel(hw);
         return false;
      }
      foldedCount.add();
      if (parts.packets) foldIntfCounts(packets, *r.hw, *r.status, *r.running, *r.base);
      if (parts.bytes) foldIntfCounts(bytes, *r.hw, *r.status, *r.running, *r.base);
   }
   return true;
}

// The class's sums take nothing in this mode: each interface grows on its
// own. An interface the hardware stops listing goes from the status and
// the baseline, but only while the hardware lists some interface, and not
// from a slice in both directories, whose two lists would take turns. The
// status, running and baseline entries were made as the hardware listed
// its interfaces, so each is found in step with the hardware's walk.
void foldPerIntfByKey(ClassFold& fold, Parts parts, Qos::ClassMapHwStatus const& hw,
                      Qos::Counter& base) {
   IntfCursors at{IntfCursor(fold.status.counterIntfStatus()),
                  IntfCursor(fold.running.perIntfCounters()), IntfCursor(base.counterIntfStatus())};
   // The hardware's entries do not change while the poll runs.
   for (auto const [intf, hwIntf] : hw.counterIntfStatus()) {
      foldedCount.add();
      auto& statusIntf = entryIs(at.status, at, fold.status, intf);
      auto const* found = at.running.find(intf);
      Qos::CounterIntf* const runningPerIntfCounters = found ? found->ptr() : nullptr;
      PELKO_ASSERT(runningPerIntfCounters);
      auto& baseIntf = entryIs(at.base, at, base, intf);
      if (parts.packets)
         foldIntfCounts(packets, *hwIntf, statusIntf, *runningPerIntfCounters, baseIntf);
      if (parts.bytes)
         foldIntfCounts(bytes, *hwIntf, statusIntf, *runningPerIntfCounters, baseIntf);
   }
   // Every interface the hardware lists has its baseline now, so the
   // baseline holds others only when it holds more.
   if (parts.twin || hw.counterIntfStatusSize() == 0 ||
       base.counterIntfStatusSize() == hw.counterIntfStatusSize())
      return;
   base.counterIntfStatusForEach([&](Pelko::String const& intf, auto const&) {
      if (hw.counterIntfStatus(intf)) return;
      TRACE_AT(counterTracer(), 8, "deleting {} from  {} ({}) and {}", intf, fold.key.cmapName,
               fold.key.direction, entityText(&base));
      fold.status.counterIntfStatusDel(intf);
      base.counterIntfStatusDel(intf);
   });
}

// Over the walk the last poll kept, else by the collections' own walks,
// after which the walk is kept for the next.
void foldPerIntf(ClassFold& fold, Parts parts, Qos::ClassMapHwStatus const& hw,
                 Qos::Counter& base) {
   if (fold.in.walks && foldKept(fold, parts, hw, base)) return;
   foldPerIntfByKey(fold, parts, hw, base);
   if (fold.in.walks) fold.in.walks->walkIs(hw, fold.status, fold.running, base);
}

// The hardware's eight values: its six counts and the green ones derived
// from them (its own green counts are not read). A green count is not
// known on a read where drop stands ahead of in (the two are read out of
// step): it neither grows nor moves its baseline then, so that the next
// read in step adds only what green grew since the last one that was.
struct PolicerValues {
   std::array<Pelko::U64, 8> value{};
   std::array<bool, 8> known{};
   Pelko::U64 operator[](PolicerCount c) const { return value[static_cast<std::size_t>(c)]; }
   bool has(PolicerCount c) const { return known[static_cast<std::size_t>(c)]; }
};

PolicerValues policerValues(Qos::PolicerHwStatus const& hw) {
   using enum PolicerCount;
   PolicerValues v;
   auto const set = [&](PolicerCount c, Pelko::U64 value, bool known) {
      v.value[static_cast<std::size_t>(c)] = value;
      v.known[static_cast<std::size_t>(c)] = known;
   };
   for (PolicerCount const c : PolicerCounts::counted) set(c, count(hw, c), true);
   set(greenPktCount, greenOf(hw.pktInCount(), hw.pktDropCount()),
       hw.pktInCount() >= hw.pktDropCount());
   set(greenByteCount, greenOf(hw.byteInCount(), hw.byteDropCount()),
       hw.byteInCount() >= hw.byteDropCount());
   return v;
}

template <class Get, class Set>
void policerRateIs(FoldIn const& in, Qos::PolicerHwStatus& p, Get get, Set set, Pelko::U64 bytes) {
   if (!(in.deltaTime > 0)) return;
   double const rate = updateMovingAverages(in.deltaTime, bytes * 8, get(p), in.loadInterval);
   if (rate != get(p)) set(p, rate);
}

void foldPolicer(ClassFold& fold, Pelko::String const& name, Qos::PolicerHwStatus const& hw,
                 Qos::Counter& base) {
   TRACE_AT(counterTracer(), 9, "interface: {}", name);
   foldedCount.add();
   auto const sp = fold.status.policerStatusIs(name);
   auto const runningPolicerCounters = fold.running.policerCounters(name);
   PELKO_ASSERT(runningPolicerCounters);
   auto const bp = base.policerStatusIs(name);
   auto const hwv = policerValues(hw);
   std::array<Pelko::U64, 8> grown{};
   for (PolicerCount const c : PolicerCounts::all) {
      if (!hwv.has(c)) continue;
      Pelko::U64 const status = count(*sp, c);
      // At start-up a status count below the hardware's is raised to it;
      // the running count takes the same rise, since no restart lowers it.
      Pelko::U64 const g =
          fold.in.policerDelta ? growth(hwv[c], count(*bp, c)) : growth(hwv[c], status);
      if (g == 0) continue;
      countIs(*sp, c, sumOf(status, g));
      countIs(*runningPolicerCounters, c, sumOf(count(*runningPolicerCounters, c), g));
      if (fold.in.policerDelta) grown[static_cast<std::size_t>(c)] = g;
   }
   for (PolicerCount const c : PolicerCounts::all)
      if (hwv.has(c)) countChangedIs(*bp, c, hwv[c]);
   if (bp->policerPrgmd() != hw.policerPrgmd()) bp->policerPrgmdIs(hw.policerPrgmd());
   if (sp->policerPrgmd() != hw.policerPrgmd()) sp->policerPrgmdIs(hw.policerPrgmd());
   using P = Qos::PolicerHwStatus;
   using enum PolicerCount;
   policerRateIs(
       fold.in, *sp, [](P const& x) { return x.outRate(); }, [](P& x, double r) { x.outRateIs(r); },
       grown[static_cast<std::size_t>(greenByteCount)]);
   policerRateIs(
       fold.in, *sp, [](P const& x) { return x.dropRate(); },
       [](P& x, double r) { x.dropRateIs(r); }, grown[static_cast<std::size_t>(byteDropCount)]);
   policerRateIs(
       fold.in, *sp, [](P const& x) { return x.eir(); }, [](P& x, double r) { x.eirIs(r); },
       grown[static_cast<std::size_t>(yellowByteInCount)]);
}

void foldPolicers(ClassFold& fold, Qos::ClassMapHwStatus const& hw, Qos::Counter& base) {
   hw.policerHwStatusForEach(
       [&](Pelko::String const& name, Pelko::Ptr<Qos::PolicerHwStatus const> const& policer) {
          foldPolicer(fold, name, *policer, base);
       });
   if (fold.in.keepAbsentPolicers) return;
   base.policerStatusForEach([&](Pelko::String const& name, auto const&) {
      if (hw.policerHwStatus(name)) return;
      TRACE_AT(counterTracer(), 8, "deleting {} from  {} ({}) and {}", name, fold.key.cmapName,
               fold.key.direction, entityText(&base));
      fold.status.policerStatusDel(name);
      base.policerStatusDel(name);
   });
}

}  // namespace

Pelko::WorkCount const& foldEntriesFolded() {
   return foldedCount;
}

void foldSlice(ClassFold& fold, SliceSide side, Pelko::String const& sliceName,
               Pelko::Ptr<Kiv::Entity> const& entity) {
   auto const slice = Pelko::dynamicCast<Qos::CommonSliceHwStatus const>(entity);
   if (!slice) return;
   TRACE_AT(counterTracer(), 9, "poll slice {}", sliceName);
   Pelko::U32 version = 0;
   auto const hw = getHwCmap(slice.ptr(), fold.in.mapType, fold.hwKey, fold.key.cmapName, version);
   if (!hw) {
      TRACE_AT(counterTracer(), 9,
               "skipping qos counter as pmap: {} cmap: {} not in sliceHwStatus( {} )",
               fold.pmapName, fold.key.cmapName, sliceName);
      return;
   }
   if (!fold.in.ignoreVersion && version != fold.pmap.version()) {
      TRACE_AT(counterTracer(), 9, "slice version: {}, status version: {}", version,
               fold.pmap.version());
      return;
   }
   Parts const parts = partsOf(fold, side, sliceName);
   auto const base =
       getShadowCmap(fold.in.shadow, sliceName, fold.in.mapType, fold.pmapName, fold.key);
   if (!base) {
      TRACE_AT(counterTracer(), 9,
               "skipping qos counter as pmap: {} cmap: {} not in the shadow( {} )", fold.pmapName,
               fold.key.cmapName, sliceName);
      return;
   }
   if (fold.in.perIntfCounter)
      foldPerIntf(fold, parts, *hw, *base);
   else
      foldAggregate(fold, parts, *hw, *base);
   if (fold.in.mapType != Qos::MapType::mapControlPlane_) foldPolicers(fold, *hw, *base);
}

}  // namespace Qos::Agent
