/*
 * Follows the policy-maps of one map type and holds a child machine for each. The replay at
 * construction and later notifications both go through handlePmap, which asks the type status
 * whether the name exists now and then makes, keeps or retires the child. The counters themselves
 * are handled further down, by the children.
 */
#include "Qos/Counters/RunningCmapCounterPmapTypeSm.h"

#include "Qos/Counters/CounterTrace.h"
#include "Qos/Counters/RunningCounterChildren.h"

namespace Qos::Agent {

using Agent::runningCounterTracer;

RunningCmapCounterPmapTypeSm::RunningCmapCounterPmapTypeSm(
    Qos::MapType pmapType, Pelko::Ptr<Qos::PolicyMapTypeStatus> const& typeStatus)
    : pmapType_(pmapType), typeStatus_(typeStatus) {
   startUp([&] { handleAllPmaps(); });
}

RunningCmapCounterPmapTypeSm::~RunningCmapCounterPmapTypeSm() {
   tearDown([&] { pmapSm_.delAll(); });
}

void RunningCmapCounterPmapTypeSm::handleAllPmaps() {
   runningCounterTracer().text(5, "void Qos::RunningCmapCounterPmapTypeSm::handleAllPmaps()");
   typeStatus()->pmapForEach([&](Pelko::String const& name, auto const&) { handlePmap(name); });
}

void RunningCmapCounterPmapTypeSm::handlePmap(Pelko::String const& name) {
   runningCounterTracer().text(
       5, "void Qos::RunningCmapCounterPmapTypeSm::handlePmap(const String&) pmapName: {}", name);
   // The current entry decides, not the kind of change. A name removed and added again before this
   // runs counts as present, and the pointer comparison in pmapSmIs then detects the new entity.
   if (auto const pmapStatus = typeStatus()->pmap(name))
      pmapSmIs(name, pmapStatus);
   else
      pmapSmDel(name);
}

Pelko::Ptr<RunningCmapCounterPmapSm> RunningCmapCounterPmapTypeSm::pmapSmIs(
    Pelko::String const& name, Pelko::Ptr<Qos::PolicyMapStatus> const& pmapStatus) {
   return Agent::runningChildIs(
       pmapSm_, name,
       [&](RunningCmapCounterPmapSm const& c) { return c.pmapStatus() == pmapStatus; },
       [&] { return RunningCmapCounterPmapSm::RunningCmapCounterPmapSmIs(name, pmapStatus); },
       "pmapSm");
}

void RunningCmapCounterPmapTypeSm::pmapSmDel(Pelko::String const& name) {
   // Retiring the machine deletes no running counter; those stay with the policy-map status they
   // were made in.
   pmapSm_.retire(name, Agent::noHook, Agent::noHook);
}

}  // namespace Qos::Agent
