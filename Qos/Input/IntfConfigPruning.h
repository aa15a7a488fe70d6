#pragma once
// The interface entries of the resolved configuration as the selections
// and merges share them: an entry is made when one of them has a value to
// write, and removed once it no longer carries anything (its tx-queue
// configurations holding only defaults go, then the entry when every
// attribute holds its default or no input names the interface).
//
// Removal waits for the end of a run: the whole reaction to one change of
// the inputs, with every selection and merge it makes. A merge that leaves
// an entry empty while a selection of the same run still writes into it
// would otherwise tear the interface down and make it anew.
#include <functional>
#include <unordered_set>
#include <vector>

#include "Qos/Input/InputSet.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/InputEntities.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/WorkCount.h"
#include "platform/Plexa/IntfId.h"

namespace Qos::Agent {

class IntfConfigPruning {
public:
   IntfConfigPruning(InputSet const& inputs, Pelko::Ptr<Qos::Config> const& config)
       : inputs_(inputs), config_(config) {}

   // One run; runs nest, and the entries the run may have emptied are
   // pruned when the outermost one ends. A run without pruning (null)
   // changes nothing.
   class Run {
   public:
      explicit Run(IntfConfigPruning* pruning);
      ~Run();
      Run(Run const&) = delete;
      Run& operator=(Run const&) = delete;

   private:
      IntfConfigPruning* pruning_;
      int exceptions_;
   };

   // Who makes an entry: the two selections whose values the default test
   // leaves out (a fabric PFC DLB value, a PFC port configuration holding
   // only defaults), or any other.
   enum class Maker { other, fabricPfcDlb, pfcPort };
   // The interface's output entry, made when missing. A new entry takes at
   // once the values of those two selections (made(), with its maker, which
   // the selections other than the maker run): an entry made for them alone
   // is pruned, and only their own selections write them, so without this
   // an entry made again later would lack them.
   Pelko::Ptr<Qos::IntfConfig> entryIs(Plexa::IntfId const& intf, Maker maker = Maker::other);
   void madeIs(std::function<void(Plexa::IntfId const&, Maker)> made) { made_ = std::move(made); }

   // A selection or merge may have left the entry without content: it is
   // pruned at the end of the run.
   void settle(Plexa::IntfId const& intf);

   // The entry's default tx-queue configurations go, then the entry when
   // it is default or no input names the interface; at the end of the run.
   void doUpdateIntf(Plexa::IntfId const& intf);
   // The same for every output entry.
   void doUpdateIntf();
   // The same for the interfaces the input has entries for: what an input
   // leaving may leave without content or without an input naming it. Every
   // other entry was pruned by the run that last changed it.
   void doUpdateIntf(Qos::Input::Config const& input);
   // Whether the interface's output entry is default (it has one).
   bool isDefaultConfig(Plexa::IntfId const& intf) const;

   // Output entries looked at, marked or pruned.
   static Pelko::WorkCount const& entriesVisited();

private:
   void runEnds(bool failed);
   void prune(Plexa::IntfId const& intf);

   InputSet const& inputs_;
   Pelko::Ptr<Qos::Config> const& config_;
   std::function<void(Plexa::IntfId const&, Maker)> made_;
   int depth_ = 0;
   std::vector<Plexa::IntfId> pending_;
   std::unordered_set<Plexa::IntfId> pendingSet_;
};

// The default test of one output entry; fabricPfcDlb is not part of it.
bool isDefaultIntfConfig(Qos::IntfConfig const& entry);
// The same of a PFC port configuration.
bool isDefaultPfcPortConfig(Pfc::PortConfig const& pfc);

}  // namespace Qos::Agent
