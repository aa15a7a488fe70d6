#include "Qos/Input/PfcPortSelection.h"

#include "Qos/Input/InputTrace.h"
#include "Qos/Input/IntfConfigPruning.h"
#include "Qos/Input/MergeSupport.h"

namespace Qos::Agent {

namespace {

using InputTrace::selectorForm;
using InputTrace::tracer;

}  // namespace

// The resolved child is kept and updated in place, so that its readers see
// changed settings rather than a new port configuration.
void PfcPortSelection::doFindBestPfcPortConfig(Plexa::IntfId const& intf) {
   InputTrace::colon(6, selectorForm, "doFindBestPfcPortConfig", intf);
   if (!config_) return;
   Pelko::Ptr<Pfc::PortConfig const> best;
   Pelko::U32 bestPriority = 0;
   inputs_.forEach([&](Qos::Input::Config const& in) {
      if (bestPriority >= in.intfConfigPriority()) return;
      auto const entry = in.intfConfig(intf);
      if (auto pfc = entry ? entry->pfcPortConfig() : nullptr) {
         best = std::move(pfc);
         bestPriority = in.intfConfigPriority();
      }
   });
   // A winner holding the PFC defaults alone gives the interface none, as
   // the pruning would leave it none.
   auto out = config_->intfConfig(intf);
   if (!best || isDefaultPfcPortConfig(*best)) {
      if (out && out->pfcPortConfig()) {
         out->pfcPortConfigDel();
         settleIntfConfig(inputs_, *config_, intf);
      }
   } else {
      if (!out) out = config_->intfConfigIs(intf);
      using P = Pfc::PortConfig;
      auto const child = out->pfcPortConfigIs(intf.stringValue());
      assign(*child, &P::enabled, &P::enabledIs, best->enabled());
      assign(*child, &P::priorities, &P::prioritiesIs, best->priorities());
      assign(*child, &P::watchdogEnabled, &P::watchdogEnabledIs, best->watchdogEnabled());
      assign(*child, &P::watchdogPortAction, &P::watchdogPortActionIs, best->watchdogPortAction());
      assign(*child, &P::portTimerConfig, &P::portTimerConfigIs, best->portTimerConfig());
   }
   if (tracer().enabled(6))
      tracer().text(6, "{}doFindBestPfcPortConfig : best intf Config has priority {}", selectorForm,
                    bestPriority);
}

void PfcPortSelection::doFindBestPfcPortConfig() {
   InputTrace::named(6, selectorForm, "doFindBestPfcPortConfig");
   forEachConfiguredIntf(inputs_,
                         [&](Plexa::IntfId const& intf) { doFindBestPfcPortConfig(intf); });
}

}  // namespace Qos::Agent
