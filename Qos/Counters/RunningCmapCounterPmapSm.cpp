/*
 * Keeps, for one policy-map status, a running counter beside each class counter and a child
 * machine bound to that pair. Construction replays the class counters already there, and later
 * changes arrive key by key at the same handler. That handler reads the class counter afresh: if
 * present, the running counter is found or made first and the child after it; if absent, the child
 * goes first and the running counter after it.
 */
#include "Qos/Counters/RunningCmapCounterPmapSm.h"

#include "Qos/Counters/ClassCounts.h"
#include "Qos/Counters/CounterTrace.h"
#include "Qos/Counters/RunningCounterChildren.h"

namespace Qos::Agent {

using Agent::runningCounterTracer;

RunningCmapCounterPmapSm::RunningCmapCounterPmapSm(
    Pelko::String const& pmapName, Pelko::Ptr<Qos::PolicyMapStatus> const& pmapStatus)
    : pmapName_(pmapName), pmapStatus_(pmapStatus) {
   startUp([&] { handleAllCmapCounters(); });
}

RunningCmapCounterPmapSm::~RunningCmapCounterPmapSm() {
   // Only the child machines go. The running counters stay in the policy-map status, where a later
   // machine finds them and carries on from their totals.
   tearDown([&] { cmapCounterSm_.delAll(); });
}

void RunningCmapCounterPmapSm::handleAllCmapCounters() {
   runningCounterTracer().text(5, "void Qos::RunningCmapCounterPmapSm::handleAllCmapCounters()");
   pmapStatus()->cmapCountersForEach(
       [&](Qos::CounterKey const& key, auto const&) { handleCmapCounters(key); });
}

// A running counter that exists keeps its totals: it is made, from the
// class counter's totals, only when there is none (a new class, or the
// first start).
void RunningCmapCounterPmapSm::handleCmapCounters(Qos::CounterKey const& key) {
   auto const cmapCounter = pmapStatus()->cmapCounters(key);
   runningCounterTracer().text(
       5,
       "void Qos::RunningCmapCounterPmapSm::handleCmapCounters(const Qos::CounterKey&) "
       "cmapname: {} direction: {} present: {}",
       key.cmapName, key.direction, cmapCounter != nullptr);
   if (!cmapCounter) {
      // The child holds a pointer to the running counter and edits its entries, so it is retired
      // before that counter leaves the status.
      cmapCounterSmDel(key);
      pmapStatus()->runningCmapCountersDel(key);
      return;
   }
   auto running = pmapStatus()->runningCmapCounters(key);
   // Only the class totals are copied here; the child copies the interface and policer entries
   // when it is constructed. A class counter at 500 gives a new running counter of 500, while an
   // existing one at 800 stays at 800.
   if (!running) {
      running = pmapStatus()->runningCmapCountersIs(key);
      for (auto const c : Agent::ClassCounts::writeOrder)
         if (auto const v = Agent::count(*cmapCounter, c)) Agent::countIs(*running, c, v);
   }
   cmapCounterSmIs(key, cmapCounter, running);
}

Pelko::Ptr<RunningCmapCounterCmapCounterSm> RunningCmapCounterPmapSm::cmapCounterSmIs(
    Qos::CounterKey const& key, Pelko::Ptr<Qos::Counter const> const& cmapCounter,
    Pelko::Ptr<Qos::CmapRunningCounter> const& runningCmapCounter) {
   return Agent::runningChildIs(
       cmapCounterSm_, key,
       [&](RunningCmapCounterCmapCounterSm const& c) {
          // Pointers are compared, not counts: if either entity was replaced under the same key,
          // the old child is retired and a new one follows the new pair.
          return c.cmapCounter() == cmapCounter && c.runningCmapCounter() == runningCmapCounter;
       },
       [&] {
          return RunningCmapCounterCmapCounterSm::RunningCmapCounterCmapCounterSmIs(
              key, cmapCounter, runningCmapCounter);
       },
       "cmapCounterSm");
}

void RunningCmapCounterPmapSm::cmapCounterSmDel(Qos::CounterKey const& key) {
   cmapCounterSm_.retire(key, Agent::noHook, Agent::noHook);
}

}  // namespace Qos::Agent
