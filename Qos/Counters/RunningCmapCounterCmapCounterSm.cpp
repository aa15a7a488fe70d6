/*
 * Seeds and prunes the per-interface and policer entries of one class's running counter.
 * Construction walks both entry collections of the class counter, and later changes come by name
 * to the same two handlers. Each handler looks the name up again, so what the class counter holds
 * at that moment decides whether the running entry is removed, kept or made. Once an entry has
 * been seeded, these handlers add no further growth to it.
 */
#include "Qos/Counters/RunningCmapCounterCmapCounterSm.h"

#include "Qos/Counters/ClassCounts.h"
#include "Qos/Counters/CounterTrace.h"
#include "Qos/Counters/PolicerCounts.h"

namespace Qos::Agent {

using Agent::runningCounterTracer;

RunningCmapCounterCmapCounterSm::RunningCmapCounterCmapCounterSm(
    Qos::CounterKey const& key, Pelko::Ptr<Qos::Counter const> const& cmapCounter,
    Pelko::Ptr<Qos::CmapRunningCounter> const& runningCmapCounter)
    : key_(key), cmapCounter_(cmapCounter), runningCmapCounter_(runningCmapCounter) {
   startUp([&] { handleAllCounterIntfPolicerStatuses(); });
}

RunningCmapCounterCmapCounterSm::~RunningCmapCounterCmapCounterSm() {
   tearDown([&] { runningCmapCounter_.reset(); });
}

void RunningCmapCounterCmapCounterSm::handleAllCounterIntfPolicerStatuses() {
   runningCounterTracer().text(
       5, "void Qos::RunningCmapCounterCmapCounterSm::handleAllCounterIntfPolicerStatuses()");
   cmapCounter()->counterIntfStatusForEach(
       [&](Pelko::String const& intf, auto const&) { handleCounterIntfStatus(intf); });
   cmapCounter()->policerStatusForEach(
       [&](Pelko::String const& name, auto const&) { handlePolicerStatus(name); });
}

// A running entry that exists keeps its totals (a restart is not a clear);
// a new one starts from the class counter's entry.
void RunningCmapCounterCmapCounterSm::handleCounterIntfStatus(Pelko::String const& intfName) {
   runningCounterTracer().text(
       5,
       "void Qos::RunningCmapCounterCmapCounterSm::handleCounterIntfStatus(const String&) "
       "intfName: {}",
       intfName);
   auto const intf = cmapCounter()->counterIntfStatus(intfName);
   if (!intf) {
      // The class counter no longer has this interface, so its running totals go too; should the
      // interface return, its entry is seeded afresh.
      runningCmapCounter_->perIntfCountersDel(intfName);
      return;
   }
   // This test must come before the seeding. With a running total of 900 and a class entry cleared
   // to 0 and since grown to 100, seeding again would write 100 over the 900.
   if (runningCmapCounter_->perIntfCounters(intfName)) return;
   auto const running = runningCmapCounter_->perIntfCountersIs(intfName);
   // Zero counts are skipped, so only nonzero values are written into the new entry.
   for (auto const c : Agent::ClassCounts::writeOrder)
      if (auto const v = Agent::count(*intf, c)) Agent::countIs(*running, c, v);
}

void RunningCmapCounterCmapCounterSm::handlePolicerStatus(Pelko::String const& name) {
   runningCounterTracer().text(
       5, "void Qos::RunningCmapCounterCmapCounterSm::handlePolicerStatus(const String&) {}", name);
   auto const policer = cmapCounter()->policerStatus(name);
   if (!policer) {
      runningCmapCounter_->policerCountersDel(name);
      return;
   }
   // The same keep rule as for interfaces: a repeated notification for a known policer changes
   // nothing.
   if (runningCmapCounter_->policerCounters(name)) return;
   auto const running = runningCmapCounter_->policerCountersIs(name);
   for (auto const c : Agent::PolicerCounts::counted)
      if (auto const v = Agent::count(*policer, c)) Agent::countIs(*running, c, v);
}

}  // namespace Qos::Agent
