/*
 * Forms the union of the queues that the inputs enable and edits the resolved configuration to
 * match it. The form for one interface collects the queues before it touches the output; the form
 * without an argument runs it for the listed interfaces and then sweeps out leftovers.
 */
#include "Qos/Input/EcnCounterMerge.h"

#include <set>

#include "Qos/Input/InputTrace.h"
#include "Qos/Input/ListedIntfs.h"
#include "model/Qos/InputEntities.h"

namespace Qos::Agent {

// Which enabling input wins a queue decides nothing: every winner asks for
// the counter, written where the entry does not ask for it already.
void EcnCounterMerge::doFindBestEcnIntfQueueCounterConfig(Plexa::IntfId const& intf) {
   InputTrace::tight(6, InputTrace::selectorForm, "doFindBestEcnIntfQueueCounterConfig", intf);
   if (!config_) return;
   std::set<Qos::TxQueue> enabled;
   inputs_.forEach([&](Qos::Input::Config const& in) {
      if (in.intfConfigPriority() == 0) return;
      auto const entry = in.ecnIntfCounterConfig(intf);
      if (!entry) return;
      entry->ecnTxQueueCounterConfigForEach([&](Qos::TxQueue const& q, auto const& c) {
         if (c->counterEnable()) enabled.insert(q);
      });
   });
   auto out = config_->ecnIntfCounterConfig(intf);
   // Returning here keeps an interface entry from being created just to stay empty.
   if (enabled.empty()) {
      if (out) config_->ecnIntfCounterConfigDel(intf);
      return;
   }
   if (!out) out = config_->ecnIntfCounterConfigIs(intf);
   // With queues 1 and 3 enabled and 1 and 2 in the output, 2 is deleted here, then 1 is kept and
   // 3 is created below. The loop deletes the entry it is visiting, so forEach has to allow that.
   out->ecnTxQueueCounterConfigForEach([&](Qos::TxQueue const& q, auto const&) {
      if (!enabled.contains(q)) out->ecnTxQueueCounterConfigDel(q);
   });
   for (auto const& q : enabled) {
      auto const c = out->ecnTxQueueCounterConfigIs(q);
      if (!c->counterEnable()) c->counterEnableIs(true);
   }
}

void EcnCounterMerge::doFindBestEcnIntfQueueCounterConfig() {
   InputTrace::named(6, InputTrace::selectorForm, "doFindBestEcnIntfQueueCounterConfig");
   if (!config_) return;
   auto const listed = [&](Qos::Input::Config const& in, auto&& visit) {
      in.ecnIntfCounterConfigForEach([&](Plexa::IntfId const& intf, auto const&) { visit(intf); });
   };
   forEachListedIntf(inputs_, listed,
                     [&](Plexa::IntfId const& intf) { doFindBestEcnIntfQueueCounterConfig(intf); });
   // Interfaces that some input still names, even one of priority 0, were settled by the loop
   // above.
   config_->ecnIntfCounterConfigForEach([&](Plexa::IntfId const& intf, auto const&) {
      bool named = false;
      inputs_.forEach(
          [&](Qos::Input::Config const& in) { named = named || in.ecnIntfCounterConfig(intf); });
      if (!named) config_->ecnIntfCounterConfigDel(intf);
   });
}

}  // namespace Qos::Agent
