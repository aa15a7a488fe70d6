/*
 * Resolves the PFC port configuration of one interface, or of each one the inputs configure. The
 * inputs are scanned for the winning child first, and only then is the resolved entry touched: its
 * child is removed, or created if need be and brought up to date setting by setting. Pruning an
 * entry left without content is handed to IntfConfigPruning, within a run opened before the scan.
 */
#include "Qos/Input/PfcPortSelection.h"

#include "Qos/Input/InputTrace.h"
#include "Qos/Input/ListedIntfs.h"
#include "Qos/Sm/ChangedWrite.h"

namespace Qos::Agent {

namespace {

using InputTrace::selectorForm;
using InputTrace::tracer;

}  // namespace

// The resolved child is kept and updated in place, so that its readers see
// changed settings rather than a new port configuration; a setting that
// holds the winner's value already stays as it is.
void PfcPortSelection::doFindBestPfcPortConfig(Plexa::IntfId const& intf) {
   InputTrace::colon(6, selectorForm, "doFindBestPfcPortConfig", intf);
   if (!config_) return;
   IntfConfigPruning::Run const run(&pruning_);
   Pelko::Ptr<Pfc::PortConfig const> best;
   Pelko::U32 bestPriority = 0;
   inputs_.forEach([&](Qos::Input::Config const& in) {
      // Skips inputs that cannot win before looking up their entry. With priorities 5, 7 and 7,
      // all having a child, the first 7 wins; priority 0 never does.
      if (bestPriority >= in.intfConfigPriority()) return;
      auto const entry = in.intfConfig(intf);
      if (auto pfc = entry ? entry->pfcPortConfig() : nullptr) {
         best = std::move(pfc);
         bestPriority = in.intfConfigPriority();
      }
   });
   auto out = config_->intfConfig(intf);
   if (!best) {
      // An entry without a child is left alone, so nothing is deleted or settled needlessly.
      if (out && out->pfcPortConfig()) {
         out->pfcPortConfigDel();
         pruning_.settle(intf);
      }
   } else {
      if (!out) out = pruning_.entryIs(intf, IntfConfigPruning::Maker::pfcPort);
      auto const child = out->pfcPortConfigIs(intf.stringValue());
      using P = Pfc::PortConfig;
      changedIs(*child, &P::enabled, &P::enabledIs, best->enabled());
      changedIs(*child, &P::priorities, &P::prioritiesIs, best->priorities());
      changedIs(*child, &P::watchdogEnabled, &P::watchdogEnabledIs, best->watchdogEnabled());
      changedIs(*child, &P::watchdogPortAction, &P::watchdogPortActionIs,
                best->watchdogPortAction());
      changedIs(*child, &P::portTimerConfig, &P::portTimerConfigIs, best->portTimerConfig());
      // Defaults alone keep no entry.
      if (isDefaultPfcPortConfig(*child)) pruning_.settle(intf);
   }
   if (tracer().enabled(6))
      tracer().text(6, "{}doFindBestPfcPortConfig : best intf Config has priority {}", selectorForm,
                    bestPriority);
}

void PfcPortSelection::doFindBestPfcPortConfig() {
   InputTrace::named(6, selectorForm, "doFindBestPfcPortConfig");
   IntfConfigPruning::Run const run(&pruning_);
   // The walk collects the interfaces before the first selection and visits each once, however
   // many inputs name it; a resolved entry that no input names is not visited.
   forEachConfiguredIntf(inputs_,
                         [&](Plexa::IntfId const& intf) { doFindBestPfcPortConfig(intf); });
}

}  // namespace Qos::Agent
