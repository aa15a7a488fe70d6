/*
 * Zeroes what the poll has counted and moves the baselines, so that what the hardware counted
 * before a clear does not come back at the next poll. clearCounters folds first, then zeroes the
 * status counts, then sets the shadow baselines to the hardware's present counts. updateHwShadow
 * gives each shadow slice the same classes as the status policy-map, and resetPolicyQosCounters
 * discards the counts of the mode, aggregate or per-interface, that is not in use. They share the
 * inputs in `in_`; a missing status or shadow is traced and ends the call.
 */
#include "Qos/Counters/CounterClears.h"

#include <string>

#include "Qos/Counters/ClassCounts.h"
#include "Qos/Counters/CoppCounterFold.h"
#include "Qos/Counters/CounterTrace.h"
#include "Qos/Counters/FoldIn.h"
#include "Qos/Counters/Growth.h"
#include "Qos/Counters/PolicerCounts.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

using ClassCount::dropCount;
using ClassCount::outCount;

// The baseline class of the key in a shadow slice; made, with the map type
// and policy-map above it, when the slice lacks it, so that a clear before
// the slice's first poll still leaves the pre-clear counts out.
std::pair<Pelko::Ptr<Qos::Counter>, bool> baselineIs(Qos::SliceStatusBase& slice, Qos::MapType type,
                                                     Pelko::String const& pmapName,
                                                     Qos::CounterKey const& key) {
   auto const pmap = slice.pmapTypeIs(type)->pmapIs(pmapName);
   // Looked up before cmapCountersIs, so that the flag can tell the caller whether the class is
   // new; a new one needs more counts set than one the poll already keeps.
   if (auto const existing = pmap->cmapCounters(key)) return {existing, false};
   return {pmap->cmapCountersIs(key), true};
}

template <class Counts, class Hw, class Base>
void countsAt(Counts const& counts, Hw const& hw, Base& base) {
   // With the hardware at 500 and the baseline at 300, the baseline becomes 500, and a poll that
   // then reads 520 adds 20 rather than 220.
   for (auto const c : counts) countChangedIs(base, c, count(hw, c));
}

// The per-interface baselines of a class take the hardware's counts; one
// made here takes all six.
template <class Counts>
void intfBaselinesAt(Counts const& counts, Qos::ClassMapHwStatus const& hw, Qos::Counter& base) {
   hw.counterIntfStatusForEach(
       [&](Pelko::String const& intf, Pelko::Ptr<Qos::CounterIntf const> const& hwIntf) {
          // Must be asked before counterIntfStatusIs, which makes the entry and so would hide that
          // it was missing.
          bool const made = base.counterIntfStatus(intf) == nullptr;
          auto const baseIntf = base.counterIntfStatusIs(intf);
          // In a new entry, a count left out would not stand at the hardware's value, and the next
          // poll could take in what came before the clear.
          if (made)
             countsAt(ClassCounts::writeOrder, *hwIntf, *baseIntf);
          else
             countsAt(counts, *hwIntf, *baseIntf);
       });
}

void notReady(char const* op, char const* what) {
   TRACE_AT(counterTracer(), 2, "CounterPollSm::{} not ready: no {}", op, what);
}

// Every policer baseline of the shadow policy-map restarts at 0.
void policerBaselinesZeroed(Qos::PolicyMapStatus& shadowPmap) {
   // Covers the green counts as well as the six read from hardware. While foldPolicer measures
   // against these baselines, a policer that next reads 40 over a baseline of 0 grows by 40.
   shadowPmap.cmapCountersForEach([](Qos::CounterKey const&, auto const& cls) {
      cls->policerStatusForEach([](Pelko::String const&, auto const& policer) {
         for (PolicerCount const c : PolicerCounts::all) countChangedIs(*policer, c, 0);
      });
   });
}

}  // namespace

// Brings the baseline classes of one policy-map in line with its status, in each shadow slice. The
// status must already hold the map type and the policy-map: both are asserted, where clearCounters
// merely returns.
void CounterClears::updateHwShadow(Qos::MapType type, Pelko::String const& pmapName) {
   TRACE_AT(counterTracer(), 8, "CounterPollSm::updateHwShadow ( {} , {} ) ", type, pmapName);
   counterTracer().record(8,
                          "void Qos::Agent::CounterPollSm::updateHwShadow(Qos::MapType, const "
                          "String&)");
   if (!in_.status) return notReady("updateHwShadow", "qos/status");
   if (!in_.shadow) return notReady("updateHwShadow", "qos/shadow");
   auto const pmapTypeStatus = in_.status->pmapType(type);
   PELKO_ASSERT(pmapTypeStatus);
   auto const pmapStatus = pmapTypeStatus->pmap(pmapName);
   PELKO_ASSERT(pmapStatus);
   in_.shadow->sliceStatusBaseForEach(
       [&](Pelko::String const&, Pelko::Ptr<Qos::SliceStatusBase> const& slice) {
          // A slice filled before the status had the map type (the
          // poller starts before the policy-map machines) gets it here, or
          // it would never count the policy-map.
          auto const shadowPmap = slice->pmapTypeIs(type)->pmapIs(pmapName);
          // Adding and removing together make the two key sets equal: with classes A and B in the
          // status and B and C in the shadow, this pass adds A and the next removes C.
          pmapStatus->cmapCountersForEach(
              [&](Qos::CounterKey const& key, auto const&) { shadowPmap->cmapCountersIs(key); });
          // Deletes the class being visited, so it relies on the walk allowing that. A class left
          // behind would be measured from its old baseline if it came back to the policy-map.
          shadowPmap->cmapCountersForEach([&](Qos::CounterKey const& key, auto const&) {
             if (!pmapStatus->cmapCounters(key)) shadowPmap->cmapCountersDel(key);
          });
          policerBaselinesZeroed(*shadowPmap);
       });
}

// With a status of 40, a baseline of 100 and the hardware at 130, the clear leaves the status at 0
// and the baseline at 130, so a poll that reads 135 shows 5. Were the status alone zeroed, that
// poll would show 35.
void CounterClears::clearCounters(Qos::MapType type, Pelko::String const& pmapName) {
   TRACE_AT(counterTracer(), 8, "mapType : {} pmapName : {}", type, pmapName);
   counterTracer().record(8,
                          "void Qos::Agent::CounterPollSm::clearCounters(Qos::MapType, const "
                          "String&)");
   if (!in_.status) return notReady("clearCounters", "qos/status");
   auto const typeStatus = in_.status->pmapType(type);
   if (!typeStatus) return notReady("clearCounters", "policy-map type status");
   auto const pmap = typeStatus->pmap(pmapName);
   if (!pmap) return;
   // Runs while the baselines still stand where the last fold left them; once they move to the
   // hardware's counts, the growth since then can no longer be worked out.
   fold_.foldBeforeClear(type, pmapName);
   bool const qos = type == Qos::MapType::mapQos_;
   pmap->cmapCountersForEach([&](Qos::CounterKey const&, Pelko::Ptr<Qos::Counter> const& cls) {
      for (ClassCount const c : ClassCounts::clearOrder) countIs(*cls, c, 0);
      if (!qos) return;
      cls->policerStatusForEach([](Pelko::String const&, auto const& policer) {
         for (PolicerCount const c : PolicerCounts::counted) countIs(*policer, c, 0);
      });
      cls->counterIntfStatusForEach([](Pelko::String const&, auto const& intf) {
         for (ClassCount const c : ClassCounts::clearOrder) countIs(*intf, c, 0);
      });
   });
   if (!in_.shadow) return notReady("clearCounters", "qos/shadow");
   if (type == Qos::MapType::mapControlPlane_) {
      sliceBaselines(*pmap, pmapName);
      if (in_.coppCounterTobrinTables) in_.coppCounterTobrinTables->baselinesToCurrent(pmapName);
   }
   aclSliceBaselines(type, *pmap, pmapName);
}

// Map type 0 in the slice directory: the packet counts, which the poll
// folds from there (all three: a yellow count left behind would bring
// back, at the next poll, what the slice counted before the clear). The
// hardware policy-map of each class is the one of the class's own
// direction.
void CounterClears::sliceBaselines(Qos::PolicyMapStatus const& pmap,
                                   Pelko::String const& pmapName) {
   if (!in_.sliceHwStatusDir) return;
   in_.sliceHwStatusDir->entityPtrIteratorConst(
       [&](std::string const& name, Pelko::Ptr<Kiv::Entity> const& entity) {
          auto const slice = Pelko::dynamicCast<Qos::SliceHwStatus const>(entity);
          if (!slice) return;
          auto const hwType = slice->pmapType(Qos::MapType::mapControlPlane_);
          TRACE_AT(counterTracer(), 6, "sliceHwPmapType : {}", entityText(hwType.ptr()));
          if (!hwType) return;
          auto const shadowSlice = in_.shadow->sliceStatusBase(name);
          TRACE_AT(counterTracer(), 6, "sliceStatus : {}", entityText(shadowSlice.ptr()));
          if (!shadowSlice) return;
          pmap.cmapCountersForEach([&](Qos::CounterKey const& key, auto const&) {
             auto const hwPmap = hwType->pmap({key.direction, pmapName});
             auto const hw = hwPmap ? hwPmap->cmap(key.cmapName) : nullptr;
             if (!hw) return;
             auto const [base, made] =
                 baselineIs(*shadowSlice, Qos::MapType::mapControlPlane_, pmapName, key);
             // A baseline that was there keeps its bytes, which aclSliceBaselines moves when the
             // ACL slice of that name holds the class too.
             if (made)
                countsAt(ClassCounts::writeOrder, *hw, *base);
             else
                countsAt(ClassCounts::packets, *hw, *base);
             intfBaselinesAt(ClassCounts::packets, *hw, *base);
          });
       });
}

// Every map type in the ACL slices: the six class counts and, but for map
// type 0, the policer counts. Of a control-plane class that the slice of
// the same name in the slice directory holds too, the poll counts the
// packets from there and the bytes from here: only the bytes move here.
void CounterClears::aclSliceBaselines(Qos::MapType type, Qos::PolicyMapStatus const& pmap,
                                      Pelko::String const& pmapName) {
   if (!in_.aclSliceHwStatusDir) return;
   bool const controlPlane = type == Qos::MapType::mapControlPlane_;
   in_.aclSliceHwStatusDir->entityPtrIteratorConst([&](std::string const& name,
                                                       Pelko::Ptr<Kiv::Entity> const& entity) {
      auto const slice = Pelko::dynamicCast<Qos::AclSliceHwStatus const>(entity);
      if (!slice) return;
      auto const hwType = slice->pmapType(type);
      TRACE_AT(counterTracer(), 6, "aclSliceHwPmapType : {}", entityText(hwType.ptr()));
      if (!hwType) return;
      auto const shadowSlice = in_.shadow->sliceStatusBase(name);
      if (!shadowSlice) return;
      auto const counted = controlPlane && in_.sliceHwStatusDir
                               ? in_.sliceHwStatusDir->entryOf<Qos::CommonSliceHwStatus const>(name)
                               : nullptr;
      pmap.cmapCountersForEach([&](Qos::CounterKey const& key, auto const&) {
         Qos::PolicyMapHwStatusKey const hwKey{key.direction, pmapName};
         auto const hwPmap = hwType->pmap(hwKey);
         auto const hw = hwPmap ? hwPmap->cmap(key.cmapName) : nullptr;
         if (!hw) return;
         // Filled by getHwCmap and then not compared: a clear moves the baselines whichever
         // version the slice has programmed, while foldSlice can skip a class over its version.
         Pelko::U32 version = 0;
         // Has to agree with partsOf, which picks the source the poll reads. If the slice
         // directory has 10 packets and the ACL slice 7, a baseline set to 7 here would make the
         // next poll count 3 that precede the clear.
         bool const twin = counted && getHwCmap(counted.ptr(), type, hwKey, key.cmapName, version);
         auto const base = baselineIs(*shadowSlice, type, pmapName, key).first;
         if (twin) {
            countsAt(ClassCounts::bytes, *hw, *base);
            intfBaselinesAt(ClassCounts::bytes, *hw, *base);
            return;
         }
         countsAt(ClassCounts::clearOrder, *hw, *base);
         intfBaselinesAt(ClassCounts::clearOrder, *hw, *base);
         // foldSlice folds no policers for map type 0, so there are no policer baselines to move.
         if (controlPlane) return;
         hw->policerHwStatusForEach(
             [&](Pelko::String const& policer, Pelko::Ptr<Qos::PolicerHwStatus const> const& hwp) {
                TRACE_AT(counterTracer(), 0, "policerSliceStatus : {}",
                         entityText(base->policerStatus(policer).ptr()));
                bool const made = base->policerStatus(policer) == nullptr;
                auto const bp = base->policerStatusIs(policer);
                countsAt(PolicerCounts::counted, *hwp, *bp);
                // A baseline made here stands at the hardware's green counts
                // too, which the poll derives from in and drop.
                if (made) {
                   // foldPolicer measures green against this baseline too; left unset, the green
                   // total from before the clear could count as growth.
                   bp->greenPktCountIs(greenOf(hwp->pktInCount(), hwp->pktDropCount()));
                   bp->greenByteCountIs(greenOf(hwp->byteInCount(), hwp->byteDropCount()));
                }
             });
      });
   });
}

// Reaches only classes that an ACL slice has programmed at the policy-map's own version and that
// have a baseline in the shadow; other classes keep their counts. Nothing is made here, neither
// baselines nor status entries.
void CounterClears::resetPolicyQosCounters() {
   TRACE_AT(counterTracer(), 8, "CounterPollSm::resetPolicyQosCounters");
   counterTracer().record(8, "void Qos::Agent::CounterPollSm::resetPolicyQosCounters()");
   if (!in_.status) return notReady("resetPolicyQosCounters", "qos/status");
   if (!in_.shadow) return notReady("resetPolicyQosCounters", "qos/shadow");
   auto const typeStatus = in_.status->pmapType(Qos::MapType::mapQos_);
   if (!typeStatus) return notReady("resetPolicyQosCounters", "policy-map type status");
   // Input classes are all handled before output ones; the direction test inside lets each class
   // through in one of the two passes.
   for (auto const d : {Qos::Direction::directionInput_, Qos::Direction::directionOutput_}) {
      typeStatus->pmapForEach([&](Pelko::String const& name,
                                  Pelko::Ptr<Qos::PolicyMapStatus> const& pmap) {
         pmap->cmapCountersForEach([&](Qos::CounterKey const& key,
                                       Pelko::Ptr<Qos::Counter> const& cls) {
            TRACE_AT(counterTracer(), 9, "dir {} polling qos counter pmap: {} / cmap: {}, dir: {}",
                     d, name, key.cmapName, key.direction);
            if (key.direction != d) return;
            if (!in_.aclSliceHwStatusDir) return;
            in_.aclSliceHwStatusDir->entityPtrIteratorConst([&](std::string const& sliceName,
                                                                Pelko::Ptr<Kiv::Entity> const& e) {
               auto const slice = Pelko::dynamicCast<Qos::CommonSliceHwStatus const>(e);
               if (!slice) return;
               TRACE_AT(counterTracer(), 9, "poll slice {}", sliceName);
               Pelko::U32 version = 0;
               if (!getHwCmap(slice.ptr(), Qos::MapType::mapQos_, {d, name}, key.cmapName,
                              version)) {
                  TRACE_AT(counterTracer(), 9,
                           "skipping qos counter as pmap: {} cmap: {} not in sliceHwStatus( {} )",
                           name, key.cmapName, sliceName);
                  return;
               }
               if (version != pmap->version()) {
                  TRACE_AT(counterTracer(), 9, "slice version: {}, status version: {}", version,
                           pmap->version());
                  return;
               }
               auto const base =
                   getShadowCmap(*in_.shadow, sliceName, Qos::MapType::mapQos_, name, key);
               if (!base) {
                  TRACE_AT(counterTracer(), 9,
                           "skipping qos counter as pmap: {} cmap: {} not in the shadow( {} )",
                           name, key.cmapName, sliceName);
                  return;
               }
               // Per-interface folding adds nothing to the class's sums, and aggregate folding
               // does not touch interface entries, so the counts of the idle mode would otherwise
               // stand still at old values. A class found in several slices has its status reset
               // once per slice, with the same result.
               if (in_.status->perIntfCounter()) {
                  TRACE_AT(counterTracer(), 8, "Resetting aggregate counters");
                  for (ClassCount const c :
                       {dropCount, outCount, ClassCount::yellowCount, ClassCount::dropBytes,
                        ClassCount::outBytes, ClassCount::yellowBytes})
                     countIs(*base, c, 0);
                  for (ClassCount const c : ClassCounts::writeOrder) countIs(*cls, c, 0);
               } else {
                  TRACE_AT(counterTracer(), 8, "Resetting per-interface counters");
                  // Interfaces are taken from the baseline, so a status entry that it does not
                  // list stays. The status entry goes first, because `intf` is a reference handed
                  // out by the walk over the baseline's entries.
                  base->counterIntfStatusForEach([&](Pelko::String const& intf, auto const&) {
                     cls->counterIntfStatusDel(intf);
                     base->counterIntfStatusDel(intf);
                  });
               }
            });
         });
      });
   }
}

}  // namespace Qos::Agent
