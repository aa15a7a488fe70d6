// The selections of an interface's trust, defaults, rates, scheduling and
// fabric settings, and of its packet-size adjustment profile name.
#include "Qos/Input/IntfSelection.h"
#include "Qos/Input/InputTrace.h"
#include "Qos/Input/IntfConfigPruning.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/BuiltInNames.h"
#include "model/Qos/ConfigEntities.h"

namespace Qos::Agent {

namespace {

using InputTrace::selectorForm;
using InputTrace::tracer;

bool isFabric(Plexa::IntfId const& intf) {
   return Plexa::FabricIntfId::isFabricIntfId(intf);
}

// A template so that one test can be passed to selectValue for each value type that has isValid().
template <class B>
bool isSet(B const& v) {
   return v.isValid();
}

}  // namespace

// Gathers what the selections of one interface need: the entry of each input that has one, with
// that input's priority, and the present output entry. The output is null when there is none;
// nothing is made here, so an interface without values gets no entry.
IntfSelection::IntfView IntfSelection::view(Plexa::IntfId const& intf) const {
   IntfView v{intf, {}, config_ ? config_->intfConfig(intf) : nullptr};
   inputs_.forEach([&](Qos::Input::Config const& in) {
      if (auto entry = in.intfConfig(intf))
         v.candidates.push_back({in.intfConfigPriority(), std::move(entry)});
   });
   return v;
}

void IntfSelection::selectAll(Plexa::IntfId const& intf) {
   // Keeps the output entry in place until the last routine is done, even if an early one writes
   // the default into its only value.
   IntfConfigPruning::Run const run(&pruning_);
   // All routines share this view, so the inputs are gathered once, and an output entry that one
   // routine makes and stores in the view is there for the next.
   IntfView v = view(intf);
#define QOS_INPUT_SELECTION_RUN(attribute, Hook, routine, trace, level) routine(v);
   // Expands to one call per row of the selection table; a selection added to the table is run
   // here without further change.
   QOS_INPUT_INTF_SELECTIONS(QOS_INPUT_SELECTION_RUN)
#undef QOS_INPUT_SELECTION_RUN
}

void IntfSelection::doFindBestTrustMode(IntfView& v) {
   InputTrace::colon(6, selectorForm, "doFindBestTrustMode", v.intf);
   // Fabric interfaces keep whatever the output holds. The other routines here do the same, except
   // doFindBestFabricPfcDlb, which handles fabric interfaces alone.
   if (isFabric(v.intf)) return;
   auto const unset = Qos::TrustMode::trustModeUnset_;
   // The unset mode plays two parts: an input's entry that holds it does not take part, and it is
   // what the output returns to when no entry is left. An input that configures only the
   // interface's cos therefore does not hide another input's trust mode.
   auto const best = selectValue(
       v, &Qos::IntfConfig::trustMode, &Qos::IntfConfig::trustModeIs,
       [&](Qos::TrustMode m) { return m != unset; }, unset);
   TRACE_AT(tracer(), 6, "doFindBestTrustMode: best trustMode is {}", best);
}

void IntfSelection::doFindBestDefaultCos(IntfView& v) {
   InputTrace::colon(6, selectorForm, "doFindBestDefaultCos", v.intf);
   if (isFabric(v.intf)) return;
   // isSet keeps entries without a cos out of the choice; the default-constructed value is the
   // fallback.
   auto const best = selectValue(v, &Qos::IntfConfig::defaultCos, &Qos::IntfConfig::defaultCosIs,
                                 isSet<Qos::Cos>, Qos::Cos());
   TRACE_AT(tracer(), 6, "doFindBestDefaultCos: best defaultCos is {}", best);
}

void IntfSelection::doFindBestDefaultDscp(IntfView& v) {
   InputTrace::colon(6, selectorForm, "doFindBestDefaultDscp", v.intf);
   if (isFabric(v.intf)) return;
   auto const best = selectValue(v, &Qos::IntfConfig::defaultDscp, &Qos::IntfConfig::defaultDscpIs,
                                 isSet<Qos::Dscp>, Qos::Dscp());
   TRACE_AT(tracer(), 6, "doFindBestDefaultDscp: best defaultDscp is {}", best);
}

// A rate of 838,000,001 does not count whatever its other parts; the
// winner's rate is copied whole.
void IntfSelection::doFindBestShapeRate(IntfView& v) {
   InputTrace::colon(6, selectorForm, "doFindBestShapeRate", v.intf);
   if (isFabric(v.intf)) return;
   auto const best = selectValue(
       v, &Qos::IntfConfig::shapeRate, &Qos::IntfConfig::shapeRateIs,
       [](Qos::ShapeRate const& r) { return r.rate.isValid(); }, Qos::ShapeRate::unset());
   TRACE_AT(tracer(), 6, "doFindBestShapeRate: best shapeRate is {}{}", best.rate.value(),
            best.percent.isValid() ? " percent " : "");
}

void IntfSelection::doFindBestGuaranteedBw(IntfView& v) {
   InputTrace::colon(6, selectorForm, "doFindBestGuaranteedBw", v.intf);
   if (isFabric(v.intf)) return;
   // Only the bandwidth part decides whether an entry counts. The fallback must be a value the
   // default test of the pruning accepts, or an interface with nothing configured would keep its
   // output entry.
   auto const best = selectValue(
       v, &Qos::IntfConfig::guaranteedBw, &Qos::IntfConfig::guaranteedBwIs,
       [](Qos::GuaranteedBw const& g) { return g.bw.isValid(); }, Qos::GuaranteedBw::unset());
   TRACE_AT(tracer(), 6, "doFindBestGuaranteedBw: best bandwidth is {}", best.bw.value());
}

void IntfSelection::doFindBestSchedulerCompensation(IntfView& v) {
   InputTrace::tight(6, selectorForm, "doFindBestSchedulerCompensation", v.intf);
   if (isFabric(v.intf)) return;
   auto const best = selectValue(v, &Qos::IntfConfig::schedulerCompensation,
                                 &Qos::IntfConfig::schedulerCompensationIs,
                                 isSet<Qos::SchedulerCompensation>, Qos::SchedulerCompensation());
   TRACE_AT(tracer(), 6, "doFindBestSchedulerCompensation: best schedulerCompensation is {}",
            int(best.value()));
}

void IntfSelection::doFindBestSchedulerGroupName(IntfView& v) {
   InputTrace::colon(6, selectorForm, "doFindBestSchedulerGroupName", v.intf);
   if (isFabric(v.intf)) return;
   // An empty name means no scheduler group, so an input cannot use it to override a group that
   // another input names.
   auto const best = selectValue(
       v, &Qos::IntfConfig::schedulerGroupName, &Qos::IntfConfig::schedulerGroupNameIs,
       [](Pelko::String const& name) { return !name.empty(); }, Pelko::String());
   TRACE_AT(tracer(), 6, "doFindBestSchedulerGroupName: best scheduler group name is {}", best);
}

// Whole entries rather than values, starting from the command line's: the
// entry of the best input whose entry has a PFC port configuration and a
// nonzero value wins, else the command line's own value stands. Only
// fabric interfaces carry it.
void IntfSelection::doFindBestFabricPfcDlb(IntfView& v) {
   InputTrace::colon(6, selectorForm, "doFindBestFabricPfcDlb", v.intf);
   if (!isFabric(v.intf)) return;
   // Both conditions must hold in the same entry. An entry with the value 3 but no PFC port
   // configuration does not win; if the command line's entry holds 2, then 2 is written.
   auto const* winner =
       best(v, [](Qos::IntfConfig const& c) { return c.pfcPortConfig() && c.fabricPfcDlb() != 0; });
   // Looked up only when no input wins, and null when there is no command-line configuration or it
   // lacks the interface.
   auto const cli = winner || !cliConfig_ ? nullptr : cliConfig_->intfConfig(v.intf);
   auto const& entry = winner ? winner->entry : cli;
   // An entry is made even for a command-line value of 0, and the end of the run prunes it if
   // nothing else fills it. Naming the maker lets the callback for new entries leave out this
   // selection, which is already writing its value.
   if (entry && !v.out) v.out = pruning_.entryIs(v.intf, IntfConfigPruning::Maker::fabricPfcDlb);
   // The value alone does not keep an entry: the default test leaves it out.
   if (v.out) {
      // With neither a winner nor a command-line entry, an existing output is set back to 0;
      // without an output there is nothing to reset.
      changedIs(*v.out, &Qos::IntfConfig::fabricPfcDlb, &Qos::IntfConfig::fabricPfcDlbIs,
                entry ? entry->fabricPfcDlb() : Pelko::U8(0));
      pruning_.settle(v.intf);
   }
   // Priority 0 is also printed when the command line's value stands or no entry was found.
   TRACE_AT(tracer(), 6, "{}doFindBestFabricPfcDlb : best intf Config has priority {}",
            selectorForm, winner ? winner->priority : 0u);
}

// Only the command line's entry supplies the name. Without one the
// interface takes the default name, as it would at a fresh start.
void IntfSelection::handlePolicerPktSizeAdjProfileName(IntfView& v) {
   InputTrace::paren(6, selectorForm, "handlePolicerPktSizeAdjProfileName", v.intf);
   if (isFabric(v.intf)) return;
   auto const cli = cliConfig_ ? cliConfig_->intfConfig(v.intf) : nullptr;
   InterfacePolicing::PolicerPktSizeAdjProfileName const unset(
       BuiltInNames::defaultPktSizeAdjProfile);
   // When the command line's entry goes, the name falls back to the default instead of keeping the
   // last one.
   auto const name = cli ? cli->policerPktSizeAdjProfileName() : unset;
   // The third argument tells write whether the name is the default, which by itself is no content
   // for an output entry.
   write(v, name, name == unset, &Qos::IntfConfig::policerPktSizeAdjProfileName,
         &Qos::IntfConfig::policerPktSizeAdjProfileNameIs);
}

}  // namespace Qos::Agent
