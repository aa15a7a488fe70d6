/*
 * Forms the root of the tree of running-counter machines, with one child for each map type in the
 * QoS status. Constructing it replays the types present, and each child in turn replays its
 * policy-maps and their classes, so the whole status has been walked when the constructor ends.
 * Later changes of a type come to handlePmapType.
 */
#include "Qos/Counters/RunningCmapCounterSm.h"

#include "Qos/Counters/CounterTrace.h"
#include "Qos/Counters/RunningCounterChildren.h"

namespace Qos::Agent {

using Agent::runningCounterTracer;

RunningCmapCounterSm::RunningCmapCounterSm(Pelko::Ptr<Qos::Status> const& status)
    : qosStatus_(status) {
   startUp([&] { handleAllPmapTypes(); });
}

RunningCmapCounterSm::~RunningCmapCounterSm() {
   // Dropping the children takes down the machines below them, but leaves the running counters in
   // the status.
   tearDown([&] { pmapTypeSm_.delAll(); });
}

void RunningCmapCounterSm::handleAllPmapTypes() {
   runningCounterTracer().text(5, "void Qos::RunningCmapCounterSm::handleAllPmapTypes()");
   qosStatus()->pmapTypeForEach([&](Qos::MapType type, auto const&) { handlePmapType(type); });
}

void RunningCmapCounterSm::handlePmapType(Qos::MapType type) {
   runningCounterTracer().text(
       5, "void Qos::RunningCmapCounterSm::handlePmapType(Qos::MapType) pmapType: {}", type);
   // Presence is read from the status at this moment, so a repeated call for an unchanged type
   // just finds its child again.
   if (auto const typeStatus = qosStatus()->pmapType(type))
      pmapTypeSmIs(type, typeStatus);
   else
      pmapTypeSmDel(type);
}

Pelko::Ptr<RunningCmapCounterPmapTypeSm> RunningCmapCounterSm::pmapTypeSmIs(
    Qos::MapType type, Pelko::Ptr<Qos::PolicyMapTypeStatus> const& typeStatus) {
   return Agent::runningChildIs(
       pmapTypeSm_, type,
       [&](RunningCmapCounterPmapTypeSm const& c) { return c.typeStatus() == typeStatus; },
       [&] {
          return RunningCmapCounterPmapTypeSm::RunningCmapCounterPmapTypeSmIs(type, typeStatus);
       },
       "pmapTypeSm");
}

void RunningCmapCounterSm::pmapTypeSmDel(Qos::MapType type) {
   pmapTypeSm_.retire(type, Agent::noHook, Agent::noHook);
}

}  // namespace Qos::Agent
