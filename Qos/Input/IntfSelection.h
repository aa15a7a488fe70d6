#pragma once
// Chooses, attribute by attribute, what each interface entry of the
// resolved configuration carries: the value of the input with the highest
// per-interface priority among those that set it. Each routine looks at
// every input afresh and rewrites one attribute of the output entry, which
// it creates only for a value other than the unset one. An entry that a
// selection leaves at its defaults, or that no input names any longer, is
// pruned at the end of the run (IntfConfigPruning.h).
#include <vector>

#include "Qos/Input/InputSet.h"
#include "Qos/Input/IntfConfigPruning.h"
#include "Qos/Input/IntfSelections.h"
#include "Qos/Sm/ChangedWrite.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/InputEntities.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Plexa/IntfId.h"

namespace Qos::Agent {

class IntfSelection {
public:
   IntfSelection(InputSet const& inputs, Pelko::Ptr<Qos::Config> const& config,
                 Pelko::Ptr<Qos::Input::Config const> const& cliConfig, IntfConfigPruning& pruning)
       : inputs_(inputs), config_(config), cliConfig_(cliConfig), pruning_(pruning) {}

   // One interface as a run of selections sees it: the entries the inputs
   // have for it, in the directory's order with their inputs' priorities,
   // and its output entry. The inputs stay as they are during a run; only
   // the run itself changes the output entry.
   struct IntfView {
      struct Candidate {
         Pelko::U32 priority;
         Pelko::Ptr<Qos::IntfConfig const> entry;
      };
      Plexa::IntfId intf;
      std::vector<Candidate> candidates;
      Pelko::Ptr<Qos::IntfConfig> out;
   };
   IntfView view(Plexa::IntfId const& intf) const;

#define QOS_INPUT_SELECTION_DECLARE(attribute, Hook, routine, trace, level) \
   void routine(Plexa::IntfId intf) {                                       \
      IntfConfigPruning::Run const run(&pruning_);                          \
      IntfView v = view(intf);                                              \
      routine(v);                                                           \
   }                                                                        \
   void routine(IntfView& v);
   QOS_INPUT_INTF_SELECTIONS(QOS_INPUT_SELECTION_DECLARE)
#undef QOS_INPUT_SELECTION_DECLARE

   // Every selection of the interface, on one view of it.
   void selectAll(Plexa::IntfId const& intf);

   // The two traffic-class-to-CoS names again, for every interface that an
   // input points at the map: it entered or left the resolved configuration.
   void doFindBestTcToCosNamedMapOnConfigChange(Qos::TcToCosMapName const& mapName);

private:
   // The entry of the candidate with the greatest priority among those
   // whose entry satisfies counts: a strictly greater priority displaces
   // the one found so far, so of equal priorities the first input in the
   // directory's order keeps it and priority 0 never wins.
   template <class Counts>
   static IntfView::Candidate const* best(IntfView const& v, Counts&& counts);

   // Writes value into the output entry with set: an existing entry takes
   // it unless it holds it already (and is pruned at the end of the run
   // when value is unset); a missing one is made only for a value that is
   // not unset.
   template <class V>
   void write(IntfView& v, V const& value, bool unset, V const& (Qos::IntfConfig::*get)() const,
              void (Qos::IntfConfig::*set)(V const&));

   // Chooses the attribute's value (an entry's value counts when
   // counts(value) holds), writes it and answers it.
   template <class V, class Counts>
   V selectValue(IntfView& v, V const& (Qos::IntfConfig::*get)() const,
                 void (Qos::IntfConfig::*set)(V const&), Counts&& counts, V const& unset);

   // The name rule: a name equal to the default counts as not set, and so
   // does a traffic-class-to-CoS name that the resolved configuration holds
   // no map of.
   template <class Name>
   void selectName(IntfView& v, Name const& (Qos::IntfConfig::*get)() const,
                   void (Qos::IntfConfig::*set)(Name const&), Name const& defaultName);

   bool hasTcToCosMap(Qos::TcToCosMapName const& name) const;

   InputSet const& inputs_;
   Pelko::Ptr<Qos::Config> const& config_;
   Pelko::Ptr<Qos::Input::Config const> const& cliConfig_;
   IntfConfigPruning& pruning_;
};

template <class Counts>
IntfSelection::IntfView::Candidate const* IntfSelection::best(IntfView const& v, Counts&& counts) {
   IntfView::Candidate const* found = nullptr;
   Pelko::U32 bestPriority = 0;
   for (auto const& c : v.candidates) {
      if (bestPriority < c.priority && counts(*c.entry)) {
         found = &c;
         bestPriority = c.priority;
      }
   }
   return found;
}

template <class V>
void IntfSelection::write(IntfView& v, V const& value, bool unset,
                          V const& (Qos::IntfConfig::*get)() const,
                          void (Qos::IntfConfig::*set)(V const&)) {
   if (v.out) {
      changedIs(*v.out, get, set, value);
      if (unset) pruning_.settle(v.intf);
      return;
   }
   if (unset) return;
   v.out = pruning_.entryIs(v.intf);
   if (v.out) ((*v.out).*set)(value);
}

template <class V, class Counts>
V IntfSelection::selectValue(IntfView& v, V const& (Qos::IntfConfig::*get)() const,
                             void (Qos::IntfConfig::*set)(V const&), Counts&& counts,
                             V const& unset) {
   auto const* winner = best(v, [&](Qos::IntfConfig const& c) { return counts((c.*get)()); });
   V const value = winner ? ((*winner->entry).*get)() : unset;
   write(v, value, !winner, get, set);
   return value;
}

}  // namespace Qos::Agent
