#include "Qos/Counters/IntfPolicerCounters.h"

#include <string>

#include "Qos/Counters/CounterTrace.h"
#include "Qos/Counters/Growth.h"
#include "Qos/Counters/IntfPolicerDirections.h"
#include "Qos/Counters/PolicerCounts.h"
#include "model/Qos/IntfClassification.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

namespace Dirs = IntfPolicerDirections;

constexpr char counterName[] = "counter";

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
   forEachSlice(
       in_, [&](Qos::InterfacePolicingHwStatus const& hw, Qos::SliceStatusBase& shadowSlice) {
          for (auto const dir : Dirs::all) {
             Dirs::hwForEach(hw, dir,
                             [&](Qos::IntfPairKey const& pair,
                                 Pelko::Ptr<Qos::PolicerIntfHwStatus const> const& entry) {
                                auto const name = Qos::getIntfNameFromIntfPair(pair);
                                auto const status = Dirs::status(*policing, dir, pair);
                                if (!status) return;
                                auto const baseline = Dirs::baselineIs(shadowSlice, dir, name);
                                auto const hwCounter = entry->counter();
                                if (!hwCounter) return;
                                auto const counter = status->counterIs(counterName);
                                updateIntfPolicingCountersEntities(*counter, *hwCounter, *baseline);
                             });
          }
       });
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
   Dirs::statusForEach(*policing, dir, [&](Qos::IntfPairKey const& pair, auto const&) {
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
   Dirs::statusForEach(*policing, dir, [&](Qos::IntfPairKey const& key, auto const&) {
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
   auto const status = policing ? Dirs::status(*policing, dir, pair) : nullptr;
   if (!status) return;
   if (auto const counter = status->counter(counterName))
      for (PolicerCount const c : PolicerCounts::counted) countIs(*counter, c, 0);
   auto const name = Qos::getIntfNameFromIntfPair(pair);
   forEachSlice(in_,
                [&](Qos::InterfacePolicingHwStatus const& hw, Qos::SliceStatusBase& shadowSlice) {
                   auto const entry = Dirs::hw(hw, dir, pair);
                   auto const hwCounter = entry ? entry->counter() : nullptr;
                   if (!hwCounter) return;
                   // A clear before the slice's first poll makes the baseline, so that
                   // the poll does not bring back what the slice counted before it.
                   auto const baseline = Dirs::baselineIs(shadowSlice, dir, name);
                   for (PolicerCount const c : PolicerCounts::counted)
                      countChangedIs(*baseline, c, count(*hwCounter, c));
                });
}

}  // namespace Qos::Agent
