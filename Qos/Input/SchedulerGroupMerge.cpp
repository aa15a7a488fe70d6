/*
 * Resolves the scheduler groups of an interface in three steps: each input's groups are offered
 * with that input's per-interface priority, output groups without a winner are deleted, and the
 * winners' values are written. With priority 10 holding groups a and b and priority 20 holding
 * only b, a comes from the first input and b from the second.
 */
#include "Qos/Input/SchedulerGroupMerge.h"

#include <string>

#include "Qos/Input/BestPerKey.h"
#include "Qos/Input/InputTrace.h"
#include "Qos/Input/ListedIntfs.h"
#include "Qos/Sm/ChangedWrite.h"

namespace Qos::Agent {

void SchedulerGroupMerge::doFindBestIntfSchedulerGroupConfig(Plexa::IntfId const& intf) {
   InputTrace::colon(6, InputTrace::selectorForm, "doFindBestIntfSchedulerGroupConfig", intf);
   if (!config_) return;
   IntfConfigPruning::Run const run(&pruning_);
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
   // With no winner and no output entry there is nothing to delete, and no empty entry is made.
   if (!out && best.chosen().empty()) return;
   if (!out) out = pruning_.entryIs(intf);
   out->schedulerGroupConfigForEach([&](std::string const& name, auto const&) {
      if (best.find(name)) return;
      out->schedulerGroupConfigDel(name);
      pruning_.settle(intf);
   });
   // Both values are copied whole; one equal to the winner's stays.
   for (auto const& [name, winner] : best.chosen()) {
      auto const g = out->schedulerGroupConfigIs(name);
      changedIs(*g, &G::shapeRate, &G::shapeRateIs, winner.entry->shapeRate());
      changedIs(*g, &G::guaranteedBw, &G::guaranteedBwIs, winner.entry->guaranteedBw());
   }
}

void SchedulerGroupMerge::doFindBestIntfSchedulerGroupConfig() {
   InputTrace::named(6, InputTrace::selectorForm, "doFindBestIntfSchedulerGroupConfig");
   // This outer run spans all the interfaces; each call below opens its own inside it.
   IntfConfigPruning::Run const run(&pruning_);
   forEachConfiguredIntf(
       inputs_, [&](Plexa::IntfId const& intf) { doFindBestIntfSchedulerGroupConfig(intf); });
}

}  // namespace Qos::Agent
