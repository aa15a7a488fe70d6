// Re-resolution of a LAG's statuses on a change of its member list.
#include "Qos/Config/children/LagShapingSm.h"

#include <ostream>
#include <string>
#include <vector>

#include "Qos/Config/ConfigTrace.h"
#include "platform/Toggle/Toggle.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

Plexa::IntfId LagShapingSm::intfId() const {
   return lagIntfStatus() ? lagIntfStatus()->intfId() : Plexa::IntfId();
}

void LagShapingSm::handleLagMember() {
   TRACE_AT(configTracer(), 8, "LagShapingSm( {} )::handleLagMember", intfId());
   if (!configSm()) return;
   // Taken once by value, so the names built below keep to the same LAG even if the status
   // followed changes during an update.
   Plexa::IntfId const lag = intfId();
   configSm()->updateIntfStatus(lag);
   // With the toggle off, the LAG itself is still re-resolved, but its sub-interfaces are not.
   if (!Toggle::getToggleState("SharedShapingOnLagSubIntf")) return;
   auto const shared = configSm() ? configSm()->lagToSharedShapingLagSubIntfMap(lag) : nullptr;
   if (!shared) return;
   std::vector<Pelko::U32> nums;
   // The numbers are gathered before any sub-interface is updated, so the map entry is not being
   // walked while a re-resolution runs.
   shared->lagSubIntfNumForEach([&](Pelko::U32 n) { nums.push_back(n); });
   for (Pelko::U32 n : nums) {
      // Number 100 on a LAG whose string is Port-Channel5 gives Port-Channel5.100.
      std::string const name = lag.stringValue() + "." + std::to_string(n);
      TRACE_AT(configTracer(), 8, "LagShapingSm( {} )::handleLagMemberPortchannel SubIntf = {}",
               lag, name);
      // The owner is tested on each round, as an earlier update may have cleared it.
      if (configSm()) configSm()->updateIntfStatus(Plexa::IntfId(name));
   }
}

std::ostream& operator<<(std::ostream& os, LagShapingSm const& sm) {
   return os << "LagShapingSm( " << sm.intfId() << " )::";
}

}  // namespace Qos::Agent
