// The lossless priorities of the DCB configuration: a class of service is
// lossless while at least one port entry's priorities include it, whoever
// wrote the entry.
#include <string>

#include "Qos/Pfc/PfcStatusSm.h"
#include "platform/Pelko/Assert.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

// Changes before the start-up rebuild are counted by it.
void PfcStatusSm::handlePfcPrioritiesChange(Pelko::String const& name,
                                            std::optional<Pelko::U8> priorities) {
   if (!initialized() || !pfcStatus_) return;
   TRACE_AT(tracer(), 8, "PfcStatusSm::handlePfcPrioritiesChange ( {} )", name);
   Pelko::U8 const current = priorities.value_or(0);
   Pelko::U8 const previous = priorities ? pfcStatus_->portPrioritiesExchange(name, current)
                                         : pfcStatus_->portPrioritiesDel(name);
   updatePfcPriorities(previous, current);
}

void PfcStatusSm::updatePfcPriorities(Pelko::U8 previous, Pelko::U8 current) {
   TRACE_AT(tracer(), 8, "PfcStatusSm::updatePfcPriorities prevPriorities: {} currPriorities: {}",
            previous, current);
   if (previous == current || !pfcStatus_ || !pfcDcbConfig_) return;
   for (unsigned bit = 0; bit < Qos::Cos::slots; ++bit) {
      bool const was = (previous >> bit) & 1u;
      bool const is = (current >> bit) & 1u;
      if (was == is) continue;
      Qos::Cos const cos(bit);
      Pelko::U32 const count = pfcStatus_->prioritiesCount(cos);
      if (is) {
         pfcDcbConfig_->losslessPrioritiesIs(cos);
         pfcStatus_->prioritiesCountIs(cos, count + 1);
         continue;
      }
      PELKO_ASSERT_EXPLAINED(count > 0,
                             "Expected a positive ref count for cos: " + std::to_string(bit));
      pfcStatus_->prioritiesCountIs(cos, count - 1);
      if (count == 1) pfcDcbConfig_->losslessPrioritiesDel(cos);
   }
}

// Lossless priorities left in the DCB configuration that no port entry
// uses go, the unset class 8 among them.
void PfcStatusSm::updatePfcPriorities() {
   TRACE_AT(tracer(), 8, "PfcStatusSm::updatePfcPriorities");
   if (!pfcStatus_ || !pfcDcbConfig_) return;
   pfcStatus_->portPrioritiesDelAll();
   pfcStatus_->portPrioritiesReserve(pfcDcbConfig_->portConfigSize());
   pfcStatus_->prioritiesCountDelAll();
   pfcDcbConfig_->portConfigForEach([&](Pelko::String const& name, auto const& port) {
      pfcStatus_->portPrioritiesIs(name, port->priorities());
      updatePfcPriorities(0, port->priorities());
   });
   for (unsigned bit = 0; bit < Qos::Cos::slots; ++bit) {
      Qos::Cos const cos(bit);
      if (pfcStatus_->prioritiesCount(cos) == 0) pfcDcbConfig_->losslessPrioritiesDel(cos);
   }
}

}  // namespace Qos::Agent
