// The scheduler groups of one interface turned into status, with their
// rates resolved against the interface's ceiling.
#include <vector>

#include "Qos/Config/IntfStatusRouting.h"

#include "Qos/Config/ConfigTrace.h"
#include "Qos/Config/IntfRates.h"
#include "Qos/Config/Numbering.h"
#include "Qos/Sm/ChangedWrite.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {
Pelko::WorkCount numberingVisited(
    "Qos::Agent::IntfStatusRouting numbering entries visited for groups leaving");
}  // namespace

Pelko::WorkCount const& IntfStatusRouting::groupNumberingVisited() {
   return numberingVisited;
}

// A group without a name names no scheduling group: it gets no status.
void IntfStatusRouting::populateSchedulerGroups(Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                                                Plexa::IntfId intf) {
   PELKO_ASSERT_MSG(intfConfig != nullptr, "qosIntfConfig != nullptr");
   TRACE_AT(configTracer(), 8, "ConfigSm::populateSchedulerGroups( {}, {} )", intfConfig->intfId(),
            intf);
   auto st = in_.status->intfStatus(intf);
   if (!st) {
      TRACE_AT(configTracer(), 0, "ConfigSm::populateSchedulerGroups creating intfStatus for {}",
               intf);
      st = in_.status->intfStatusIs(intf);
      st->trustModeIs(intfConfig->trustMode());
      st->defaultCosIs(intfConfig->defaultCos());
      st->defaultDscpIs(intfConfig->defaultDscp());
   }
   // Groups are defined on ports and LAGs; a sub-interface names one of its
   // parent's, and a group configured on the sub-interface itself has no
   // machine to follow it, so it gets no status either.
   bool const definesGroups = !Plexa::SubIntfId::isSubIntfId(intf);
   intfConfig->schedulerGroupConfigForEach([&](Pelko::String const& name, auto const& group) {
      if (name.empty() || !definesGroups) return;
      Pelko::U32 const kbpsMax = rates_.intfKbpsMax(intf, intfConfig);
      Qos::ShapeRate const shape =
          rates_.configToStatusShapeRate(intf, group->shapeRate(), kbpsMax);
      Qos::GuaranteedBw const bw =
          rates_.configToStatusGuaranteedBw(intf, group->guaranteedBw(), kbpsMax);
      auto out = st->schedulerGroupStatus(name);
      if (!out) out = st->schedulerGroupStatusIs(name);
      changedIs(*out, &Qos::SchedulerGroupStatus::shapeRate,
                &Qos::SchedulerGroupStatus::shapeRateIs, shape);
      changedIs(*out, &Qos::SchedulerGroupStatus::guaranteedBw,
                &Qos::SchedulerGroupStatus::guaranteedBwIs, bw);
   });

   std::vector<Pelko::String> gone;
   st->schedulerGroupStatusForEach([&](Pelko::String const& name, auto const&) {
      auto const cfg = intfConfig->schedulerGroupConfig(name);
      if (!cfg || name.empty() || !definesGroups) gone.push_back(name);
   });
   for (auto const& name : gone) {
      Numbering::IntfSchedulingGroup const key{intf, name};
      if (auto const entry = numbering_.intfSchGroupToSubIntfNumMap(key)) {
         numberingVisited.add();
         entry->subIntfNumDelAll();
         numbering_.intfSchGroupToSubIntfNumMapDel(key);
      }
      st->schedulerGroupStatusDel(name);
   }
}

}  // namespace Qos::Agent
