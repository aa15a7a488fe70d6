#include "Qos/Input/SchedulerGroupMerge.h"

#include <string>

#include "Qos/Input/InputTrace.h"
#include "Qos/Input/MergeSupport.h"

namespace Qos::Agent {

void SchedulerGroupMerge::doFindBestIntfSchedulerGroupConfig(Plexa::IntfId const& intf) {
   InputTrace::colon(6, InputTrace::selectorForm, "doFindBestIntfSchedulerGroupConfig", intf);
   if (!config_) return;
   using G = Qos::SchedulerGroupConfig;
   BestPerKey<std::string, G> best;
   inputs_.forEach([&](Qos::Input::Config const& in) {
      auto const entry = in.intfConfig(intf);
      if (!entry) return;
      Pelko::U32 const priority = in.intfConfigPriority();
      entry->schedulerGroupConfigForEach(
          [&](std::string const& name, Pelko::Ptr<G const> const& g) {
             best.offer(name, priority, g);
          });
   });
   auto out = config_->intfConfig(intf);
   if (!out && best.chosen().empty()) return;
   if (!out) out = config_->intfConfigIs(intf);
   bool removed = false;
   out->schedulerGroupConfigForEach([&](std::string const& name, auto const&) {
      if (best.find(name)) return;
      out->schedulerGroupConfigDel(name);
      removed = true;
   });
   for (auto const& [name, winner] : best.chosen()) {
      auto const g = out->schedulerGroupConfigIs(name);
      assign(*g, &G::shapeRate, &G::shapeRateIs, winner.entry->shapeRate());
      assign(*g, &G::guaranteedBw, &G::guaranteedBwIs, winner.entry->guaranteedBw());
   }
   if (removed) settleIntfConfig(inputs_, *config_, intf);
}

void SchedulerGroupMerge::doFindBestIntfSchedulerGroupConfig() {
   InputTrace::named(6, InputTrace::selectorForm, "doFindBestIntfSchedulerGroupConfig");
   forEachConfiguredIntf(
       inputs_, [&](Plexa::IntfId const& intf) { doFindBestIntfSchedulerGroupConfig(intf); });
}

}  // namespace Qos::Agent
