/*
 * Decides when entries of the resolved configuration come and go. Selections make an entry through
 * entryIs and mark it through settle, which puts the interface on a pending list once. Runs are
 * counted by depth, and only the end of the outermost one walks the list and prunes. Each prune
 * judges the entry as it stands then, so a mark is only a request to look, never a decision to
 * delete.
 */
#include "Qos/Input/IntfConfigPruning.h"

#include <exception>

#include "Qos/Input/InputAssert.h"
#include "Qos/Input/InputTrace.h"
#include "Qos/Input/TxQueueDefaults.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/BuiltInNames.h"
#include "model/Qos/ConfigEntities.h"

namespace Qos::Agent {

namespace {

Pelko::WorkCount visited("Qos::Agent::IntfConfigPruning entries visited");

}  // namespace

Pelko::WorkCount const& IntfConfigPruning::entriesVisited() {
   return visited;
}

// A timer configuration with its flag clear counts as default whatever
// values stand behind the flag.
bool isDefaultPfcPortConfig(Pfc::PortConfig const& pfc) {
   // The watchdog is on in a default configuration, so a disabled watchdog is content and keeps
   // the entry.
   if (pfc.enabled() || pfc.priorities() != 0 || !pfc.watchdogEnabled()) return false;
   if (pfc.watchdogPortAction() != Pfc::WatchdogAction::none) return false;
   auto const& timer = pfc.portTimerConfig();
   return timer == Pfc::PortTimerConfig() || !timer.usePortTimerValues;
}

bool isDefaultIntfConfig(Qos::IntfConfig const& c) {
   using namespace BuiltInNames;
   // One value away from its default is enough to keep the entry. Any tx queue or scheduler group
   // counts as content whatever it holds, so prune removes the default tx queues before it asks.
   return !c.shapeRate().rate.isValid() && !c.guaranteedBw().bw.isValid() &&
          c.trustMode() == Qos::TrustMode::trustModeUnset_ && !c.defaultCos().isValid() &&
          !c.defaultDscp().isValid() && c.dscpRewriteMapName() == defaultMap &&
          c.tcDpToExpMapName() == defaultMap && c.cosToTcProfileName() == globalProfile &&
          c.expToTcProfileName() == globalProfile && c.dscpToTcMapName() == defaultMap &&
          c.dscpToDscpRewriteMapName() == defaultMap &&
          c.tcToCosMapName() == Qos::TcToCosMapName::defaultMapName() &&
          c.cpuTcToCosMapName() == Qos::TcToCosMapName::defaultMapName() &&
          c.policerPktSizeAdjProfileName() == defaultPktSizeAdjProfile &&
          !c.schedulerCompensation().isValid() && !c.dscpPreserveIpMplsEncapMode() &&
          c.schedulerGroupName().empty() && c.txQueueConfigSize() == 0 &&
          c.schedulerGroupConfigSize() == 0 &&
          (!c.pfcPortConfig() || isDefaultPfcPortConfig(*c.pfcPortConfig()));
}

// The count of exceptions in flight is noted here so that the destructor can tell its own failure
// from an older one: a run opened while another exception unwinds starts at 1, ends at 1 and still
// prunes.
IntfConfigPruning::Run::Run(IntfConfigPruning* pruning)
    : pruning_(pruning), exceptions_(std::uncaught_exceptions()) {
   if (pruning_) ++pruning_->depth_;
}

// A run that an exception leaves prunes nothing: the process ends on it.
IntfConfigPruning::Run::~Run() {
   if (pruning_) pruning_->runEnds(std::uncaught_exceptions() > exceptions_);
}

// The lists start empty again after a run that marked entries, so that
// the run after a large one (the start-up) costs what it marks.
void IntfConfigPruning::runEnds(bool failed) {
   // Nested runs stop here: with two open, the inner end takes the depth from 2 to 1 and returns,
   // the outer one from 1 to 0 and prunes.
   if (--depth_ != 0 || pending_.empty()) return;
   if (!failed) {
      // Pruning publishes; what others write on it never reaches back
      // here, and a run it opened would only add to the list.
      ++depth_;
      // Entries marked during the loop are appended to the same list, so it goes by index, rereads
      // the size and copies the interface; an iterator or reference would not survive the vector
      // growing.
      for (std::size_t i = 0; i < pending_.size(); ++i) {
         Plexa::IntfId const intf = pending_[i];
         prune(intf);
      }
      --depth_;
   }
   std::vector<Plexa::IntfId>().swap(pending_);
   std::unordered_set<Plexa::IntfId>().swap(pendingSet_);
}

// Needs a run open around the caller's write. Without one, the run inside settle is the outermost,
// and the new, still empty entry is pruned before it is returned.
Pelko::Ptr<Qos::IntfConfig> IntfConfigPruning::entryIs(Plexa::IntfId const& intf, Maker maker) {
   if (!config_) return nullptr;
   if (auto const existing = config_->intfConfig(intf)) return existing;
   auto const made = config_->intfConfigIs(intf);
   QOS_INPUT_ASSERT(made, "intfConfig");
   settle(intf);
   // The entry is already in the configuration, so a selection run from here that asks for it
   // takes the early return above and does not come back to this line.
   if (made_) made_(intf, maker);
   return made;
}

void IntfConfigPruning::settle(Plexa::IntfId const& intf) {
   Run const run(this);
   // The set keeps an interface from being listed twice, however many selections of the run mark
   // it.
   if (pendingSet_.insert(intf).second) pending_.push_back(intf);
}

bool IntfConfigPruning::isDefaultConfig(Plexa::IntfId const& intf) const {
   InputTrace::colon(6, InputTrace::selectorForm, "isDefaultConfig", intf);
   // A missing entry answers false, not default.
   auto const entry = config_ ? config_->intfConfig(intf) : nullptr;
   return entry && isDefaultIntfConfig(*entry);
}

void IntfConfigPruning::doUpdateIntf(Plexa::IntfId const& intf) {
   InputTrace::colon(6, InputTrace::selectorForm, "doUpdateIntf", intf);
   visited.add();
   if (config_ && config_->intfConfig(intf)) settle(intf);
}

void IntfConfigPruning::doUpdateIntf() {
   InputTrace::named(6, InputTrace::selectorForm, "doUpdateIntf");
   if (!config_) return;
   // The run spans the whole walk, so the marks are pruned after it and no entry is deleted from
   // the collection being walked.
   Run const run(this);
   config_->intfConfigForEach(
       [&](Plexa::IntfId const& intf, Pelko::Ptr<Qos::IntfConfig> const&) { doUpdateIntf(intf); });
}

void IntfConfigPruning::doUpdateIntf(Qos::Input::Config const& input) {
   InputTrace::named(6, InputTrace::selectorForm, "doUpdateIntf");
   if (!config_) return;
   Run const run(this);
   input.intfConfigForEach([&](Plexa::IntfId const& intf,
                               Pelko::Ptr<Qos::IntfConfig const> const&) { doUpdateIntf(intf); });
}

void IntfConfigPruning::prune(Plexa::IntfId const& intf) {
   visited.add();
   auto const entry = config_ ? config_->intfConfig(intf) : nullptr;
   // The entry may have gone since it was marked.
   if (!entry) return;
   entry->txQueueConfigForEach([&](Qos::TxQueue const& q, Pelko::Ptr<Qos::TxQueueConfig> const& c) {
      if (isDefaultTxQueueConfig(*c)) entry->txQueueConfigDel(q);
   });
   // Without an input naming the interface the entry goes even if it still holds values other than
   // defaults.
   if (isDefaultConfig(intf) || !inputs_.anyConfigures(intf)) config_->intfConfigDel(intf);
}

}  // namespace Qos::Agent
