#include "Qos/Counters/IntfPolicerCounters.h"

#include <string>
#include <string_view>

#include "Qos/Counters/CounterTrace.h"
#include "Qos/Counters/Growth.h"
#include "Qos/Counters/InOrder.h"
#include "Qos/Counters/IntfPolicerDirections.h"
#include "Qos/Counters/PolicerCounts.h"
#include "model/Qos/IntfClassification.h"
#include "platform/Pelko/WorkCount.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

namespace Dirs = IntfPolicerDirections;

constexpr char counterName[] = "counter";

Pelko::WorkCount foundByKeyCount("Qos::Agent::updateIntfPolicingCounters policers found by key");

std::string pairPart(Qos::IntfPairKey const& pair, InterfacePolicing::PolicerDir dir) {
   return fmt::format("( memberIntf: {}, lagIntf: {}, policerDir: {} )", pair.memberIntf,
                      pair.lagIntf, InterfacePolicing::stringValue(dir));
}

// fn(name, hardware slice, shadow slice) for every slice of the directory
// that is an interface-policing hardware status and has a shadow slice.
template <class Fn>
void forEachSlice(CounterPollInputs const& in, Fn&& fn) {
   if (!in.intfPolicingHwStatusDir || !in.shadow) return;
   in.intfPolicingHwStatusDir->entityPtrIteratorConst(
       [&](std::string const& name, Pelko::Ptr<Kiv::Entity> const& entity) {
          auto const hw = Pelko::dynamicCast<Qos::InterfacePolicingHwStatus const>(entity);
          if (!hw) return;
          auto const shadowSlice = in.shadow->sliceStatusBase(name);
          if (!shadowSlice) return;
          fn(*hw, *shadowSlice);
       });
}

Pelko::Ptr<Qos::PolicingStatus> policingStatus(CounterPollInputs const& in) {
   return in.status ? in.status->policingStatus() : nullptr;
}

// Whether `name` is the interface name of `pair` (its key text: the port,
// the LAG, or "member:lag"), told without making it.
bool namesPair(std::string_view name, Qos::IntfPairKey const& pair) {
   std::string_view const member = pair.memberIntf.stringValue(), lag = pair.lagIntf.stringValue();
   if (pair.lagIntf.empty() && !Qos::isLagPort(pair.memberIntf)) return name == member;
   if (pair.memberIntf.empty() && Qos::isLagPort(pair.lagIntf)) return name == lag;
   return name.size() == member.size() + 1 + lag.size() && name.starts_with(member) &&
          name[member.size()] == ':' && name.ends_with(lag);
}

// The status entry's one counter, made on first sight.
Qos::PolicerCounter& counterIs(Qos::IntfPolicerInfoStatus& status) {
   if (auto const& coll = status.counter(); !coll.empty()) {
      auto const [name, counter] = *coll.begin();
      if (name == counterName) return *counter;
   }
   foundByKeyCount.add();
   return *status.counterIs(counterName);
}

// One direction of one slice. The status entries were made as the
// configuration listed the policers, and the baselines as the hardware
// did, which lists them in that order too: each is the next entry of a
// walk in step with the hardware's, reached without hashing its key or
// touching the table's buckets, which at thousands of policers miss the
// cache on every lookup. One out of step is looked up (and counted).
// Making an entry notifies its followers, which the walks do not outlive.
// The collections hold their entries, so the walk refers to them without
// taking references of its own, which would write to every one of them.
void foldByKey(Qos::PolicingStatus& policing, Qos::InterfacePolicingHwStatus const& hw,
               Qos::SliceStatusBase& shadowSlice, Dirs::Dir dir) {
   InOrder<Dirs::StatusColl> statusAt(policing.intfPolicer(dir));
   InOrder<Dirs::BaselineColl> baselineAt(shadowSlice.intfPolicerCounter(dir));
   // The hardware's entries do not change while the poll runs.
   for (auto const [pair, entry] : hw.intfPolicerHwStatus(dir)) {
      auto const* status = statusAt.find(pair);
      if (!status) continue;
      // The baselines are kept under the policer's interface name, made
      // only for one out of step.
      auto const* found =
          baselineAt.next([&](Pelko::String const& name) { return namesPair(name, pair); });
      Qos::PolicerCounter* baseline = found ? found->ptr() : nullptr;
      if (!baseline) {
         auto const name = Qos::getIntfNameFromIntfPair(pair);
         found = baselineAt.find(name);
         baseline = found ? found->ptr() : nullptr;
         if (!baseline) {
            baselineAt.stop();
            baseline = shadowSlice.intfPolicerCounterIs(dir, name).ptr();
         }
      }
      auto const hwCounter = entry->counter();
      if (!hwCounter) continue;
      if ((*status)->counter().empty()) statusAt.stop();
      IntfPolicerCounters::updateIntfPolicingCountersEntities(counterIs(**status), *hwCounter,
                                                              *baseline);
   }
   foundByKeyCount.add(statusAt.lookups() + baselineAt.lookups());
}

// One direction of one slice over the walk the last poll kept: false, with
// the walk dropped, at the first entry no longer where the walk found it,
// for the caller to fold by key (what was folded here grows no more there).
bool foldKept(IntfPolicerWalks& walks, Qos::PolicingStatus& policing,
              Qos::InterfacePolicingHwStatus const& hw, Qos::SliceStatusBase& shadowSlice,
              Dirs::Dir dir) {
   auto const* records = walks.walk(hw, dir, policing, shadowSlice);
   if (!records) return false;
   for (auto const& r : *records) {
      if (!r.attached(hw, policing, shadowSlice)) {
         walks.walkDel(hw, dir);
         return false;
      }
      IntfPolicerCounters::updateIntfPolicingCountersEntities(*r.counter, *r.hw, *r.baseline);
   }
   return true;
}

// Over the walk the last poll kept, else by key, after which the walk is
// kept for the next.
void foldDirection(IntfPolicerWalks& walks, Qos::PolicingStatus& policing,
                   Qos::InterfacePolicingHwStatus const& hw, Qos::SliceStatusBase& shadowSlice,
                   Dirs::Dir dir) {
   if (foldKept(walks, policing, hw, shadowSlice, dir)) return;
   foldByKey(policing, hw, shadowSlice, dir);
   walks.walkIs(hw, dir, policing, shadowSlice);
}

}  // namespace

void IntfPolicerCounters::updateIntfPolicingCounters() {
   TRACE_AT(counterTracer(), 8, "void Qos::Agent::CounterPollSm::updateIntfPolicingCounters(): ()");
   auto const policing = policingStatus(in_);
   if (!policing) {
      TRACE_AT(counterTracer(), 2,
               "CounterPollSm::updateIntfPolicingCounters not ready: no "
               "policing status");
      return;
   }
   forEachSlice(in_,
                [&](Qos::InterfacePolicingHwStatus const& hw, Qos::SliceStatusBase& shadowSlice) {
                   for (auto const dir : Dirs::all)
                      foldDirection(walks_, *policing, hw, shadowSlice, dir);
                });
   walks_.sweep();
}

Pelko::WorkCount const& IntfPolicerCounters::foundByKey() {
   return foundByKeyCount;
}

void IntfPolicerCounters::updateIntfPolicingCountersEntities(Qos::PolicerCounter& status,
                                                             Qos::PolicerCounter const& hw,
                                                             Qos::PolicerCounter& shadow) {
   for (PolicerCount const c : PolicerCounts::counted) {
      Pelko::U64 const g = growth(count(hw, c), count(shadow, c));
      if (g != 0) countIs(status, c, sumOf(count(status, c), g));
   }
   for (PolicerCount const c : PolicerCounts::counted) countChangedIs(shadow, c, count(hw, c));
}

void IntfPolicerCounters::clearDirection(PolicerDir dir) {
   auto const policing = policingStatus(in_);
   if (!policing) return;
   policing->intfPolicerForEach(dir, [&](Qos::IntfPairKey const& pair, auto const&) {
      updateClearIntfPolicingCountersForIntf(pair, dir);
   });
}

void IntfPolicerCounters::handleClearIntfPolicingCountersForIntf(Qos::IntfPairKey const& pair,
                                                                 PolicerDir dir) {
   static constexpr char signature[] =
       "void Qos::Agent::CounterPollSm::handleClearIntfPolicingCountersForIntf(const "
       "Qos::IntfPairKey&, InterfacePolicing::PolicerDir)";
   TRACE_AT(counterTracer(), 8, "{}: {}", signature, pairPart(pair, dir));
   Plexa::IntfId const none;
   if (pair.lagIntf == none || !(pair.memberIntf == none)) {
      updateClearIntfPolicingCountersForIntf(pair, dir);
      return;
   }
   auto const policing = policingStatus(in_);
   if (!policing) return;
   policing->intfPolicerForEach(dir, [&](Qos::IntfPairKey const& key, auto const&) {
      if (!(key.lagIntf == pair.lagIntf)) return;
      TRACE_AT(counterTracer(), 8, "{}: Status match with: {} {}", signature, key.memberIntf,
               key.lagIntf);
      updateClearIntfPolicingCountersForIntf(key, dir);
   });
}

void IntfPolicerCounters::updateClearIntfPolicingCountersForIntf(Qos::IntfPairKey const& pair,
                                                                 PolicerDir dir) {
   TRACE_AT(counterTracer(), 8,
            "void Qos::Agent::CounterPollSm::updateClearIntfPolicingCountersForIntf(const "
            "Qos::IntfPairKey&, InterfacePolicing::PolicerDir): {}",
            pairPart(pair, dir));
   auto const policing = policingStatus(in_);
   auto const status = policing ? policing->intfPolicer(dir, pair) : nullptr;
   if (!status) return;
   if (auto const counter = status->counter(counterName))
      for (PolicerCount const c : PolicerCounts::counted) countIs(*counter, c, 0);
   auto const name = Qos::getIntfNameFromIntfPair(pair);
   forEachSlice(in_,
                [&](Qos::InterfacePolicingHwStatus const& hw, Qos::SliceStatusBase& shadowSlice) {
                   auto const entry = hw.intfPolicerHwStatus(dir, pair);
                   auto const hwCounter = entry ? entry->counter() : nullptr;
                   if (!hwCounter) return;
                   // A clear before the slice's first poll makes the baseline, so that
                   // the poll does not bring back what the slice counted before it.
                   auto const baseline = shadowSlice.intfPolicerCounterIs(dir, name);
                   for (PolicerCount const c : PolicerCounts::counted)
                      countChangedIs(*baseline, c, count(*hwCounter, c));
                });
}

}  // namespace Qos::Agent
