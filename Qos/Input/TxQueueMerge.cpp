#include "Qos/Input/TxQueueMerge.h"

#include <map>

#include "Qos/Input/AqmCapabilities.h"
#include "Qos/Input/BestPerKey.h"
#include "Qos/Input/InputTrace.h"
#include "Qos/Input/ListedIntfs.h"
#include "Qos/Input/TxQueueDefaults.h"
#include "Qos/Sm/ChangedWrite.h"

namespace Qos::Agent {

namespace {

using Q = Qos::TxQueueConfig;

// One AQM configuration of the queue: the removals pass (setting false)
// removes it when the winner lacks it or it is not admitted, the setting
// pass writes it otherwise; either only when that changes it.
template <class Get, class Set, class Del>
void aqmStep(Q& out, Q const& w, bool admitted, bool setting, Get get, Set set, Del del) {
   auto const& wanted = (w.*get)();
   bool const keep = admitted && bool(wanted);
   if (keep != setting) return;
   auto const& held = (out.*get)();
   if (keep) {
      if (held != wanted) (out.*set)(*wanted);
   } else if (held) {
      (out.*del)();
   }
}

void aqmPass(Q& out, Q const& w, AqmSet const& a, bool setting) {
   aqmStep(out, w, a.ecn, setting, &Q::ecnConfig, &Q::ecnConfigIs, &Q::ecnConfigDel);
   aqmStep(out, w, a.bufferBasedDecn, setting, &Q::bufferBasedDecnConfig,
           &Q::bufferBasedDecnConfigIs, &Q::bufferBasedDecnConfigDel);
   aqmStep(out, w, a.ecnDelay, setting, &Q::ecnDelayConfig, &Q::ecnDelayConfigIs,
           &Q::ecnDelayConfigDel);
   aqmStep(out, w, a.nonEct, setting, &Q::nonEctConfig, &Q::nonEctConfigIs, &Q::nonEctConfigDel);
   aqmStep(out, w, a.wred, setting, &Q::wredConfig, &Q::wredConfigIs, &Q::wredConfigDel);
}

// An entry that differs from the winner's in any value is removed and made
// again: a threshold entry is replaced, never changed.
void dpWredRemovals(Qos::DpConfig& dp, Pelko::Ptr<Qos::DpConfig const> const& wanted) {
   dp.dpWredConfigForEach(
       [&](Qos::DropPrecedence const& d, Pelko::Ptr<Qos::WredDpThreshold> const& held) {
          auto const w = wanted ? wanted->dpWredConfig(d) : nullptr;
          if (!w || !dpWredConfigMatches(held, w)) dp.dpWredConfigDel(d);
       });
}

void dpWredWrites(Qos::DpConfig& dp, Pelko::Ptr<Qos::DpConfig const> const& wanted) {
   if (!wanted) return;
   wanted->dpWredConfigForEach(
       [&](Qos::DropPrecedence const& d, Pelko::Ptr<Qos::WredDpThreshold const> const& w) {
          dp.dpWredConfigIs(d, w->minThreshold(), w->maxThreshold(), w->unit(), w->maxDropRate(),
                            w->weight());
       });
}

// Drop precedences 0 to 2, each written or removed.
void dropThresholdsOf(Q& out, Q const& w) {
   for (int d = 0; d <= 2; ++d) {
      Qos::DropPrecedence const dp(d);
      if (auto const* v = w.dropThresholds(dp)) {
         auto const* held = out.dropThresholds(dp);
         if (!held || !(*held == *v)) out.dropThresholdsIs(dp, *v);
      } else {
         out.dropThresholdsDel(dp);
      }
   }
}

}  // namespace

// A value equal to the winner's stays in place, and so does a drop-
// precedence threshold entry equal to the winner's.
void writeTxQueueConfig(Q& out, Q const& w, AqmSet const& a) {
   // Every resolved queue has its drop-precedence child.
   auto const dp = out.dpConfigIs();
   auto const wantedDp = a.dpWred ? w.dpConfig() : nullptr;
   aqmPass(out, w, a, false);
   dpWredRemovals(*dp, wantedDp);

   changedIs(out, &Q::priority, &Q::priorityIs, w.priority());
   changedIs(out, &Q::bandwidth, &Q::bandwidthIs, w.bandwidth());
   changedIs(out, &Q::shapeRate, &Q::shapeRateIs, w.shapeRate());
   changedIs(out, &Q::guaranteedBw, &Q::guaranteedBwIs, w.guaranteedBw());
   changedIs(out, &Q::bandwidthWeight, &Q::bandwidthWeightIs, w.bandwidthWeight());
   dpWredWrites(*dp, wantedDp);
   changedIs(out, &Q::delayEcnEnabled, &Q::delayEcnEnabledIs, w.delayEcnEnabled());
   changedIs(out, &Q::ecnDelayThreshold, &Q::ecnDelayThresholdIs, w.ecnDelayThreshold());
   changedIs(out, &Q::schedulerProfile, &Q::schedulerProfileIs, w.schedulerProfile());
   changedIs(out, &Q::weightConfig, &Q::weightConfigIs, w.weightConfig());
   dropThresholdsOf(out, w);
   changedIs(out, &Q::dropThreshold, &Q::dropThresholdIs, w.dropThreshold());
   aqmPass(out, w, a, true);
   changedIs(out, &Q::latencyThreshold, &Q::latencyThresholdIs, w.latencyThreshold());
}

namespace {
Pelko::WorkCount merged("Qos::Agent::TxQueueMerge interfaces merged");
}  // namespace

Pelko::WorkCount const& TxQueueMerge::intfsMerged() {
   return merged;
}

TxQueueMerge::MergedWith TxQueueMerge::now() const {
   return {AqmCapabilities::of(hwStatus_.ptr()), config_.ptr()};
}

void TxQueueMerge::doFindBestIntfTxQueueConfig(Plexa::IntfId const& intf) {
   InputTrace::colon(6, InputTrace::selectorForm, "doFindBestIntfTxQueueConfig", intf);
   if (mergedWith_ && *mergedWith_ != now()) mergedWith_.reset();
   if (!config_) return;
   merged.add();
   IntfConfigPruning::Run const run(&pruning_);
   BestPerKey<Qos::TxQueue, Q> best;
   inputs_.forEach([&](Qos::Input::Config const& in) {
      auto const entry = in.intfConfig(intf);
      if (!entry) return;
      Pelko::U32 const priority = in.intfConfigPriority();
      entry->txQueueConfigForEach(
          [&](Qos::TxQueue const& q, Pelko::Ptr<Q const> const& c) { best.offer(q, priority, c); });
   });
   // A winner left with defaults alone, once the hardware has had its say,
   // keeps its queue out as much as no winner does.
   auto const hw = now().hw;
   std::map<Qos::TxQueue, std::pair<Q const*, AqmSet>> writes;
   for (auto const& [q, winner] : best.chosen()) {
      AqmSet const admitted = admittedAqm(aqmOf(*winner.entry), hw);
      if (!isDefaultTxQueueConfig(*winner.entry, admitted))
         writes.emplace(q, std::pair{winner.entry.ptr(), admitted});
   }
   auto out = config_->intfConfig(intf);
   if (!out && writes.empty()) return;
   if (!out) out = pruning_.entryIs(intf);
   out->txQueueConfigForEach([&](Qos::TxQueue const& q, auto const&) {
      if (writes.contains(q)) return;
      out->txQueueConfigDel(q);
      pruning_.settle(intf);
   });
   for (auto const& [q, w] : writes)
      writeTxQueueConfig(*out->txQueueConfigIs(q), *w.first, w.second);
}

void TxQueueMerge::doFindBestIntfTxQueueConfig() {
   InputTrace::named(6, InputTrace::selectorForm, "doFindBestIntfTxQueueConfig");
   IntfConfigPruning::Run const run(&pruning_);
   forEachConfiguredIntf(inputs_,
                         [&](Plexa::IntfId const& intf) { doFindBestIntfTxQueueConfig(intf); });
   if (config_) mergedWith_ = now();
}

// Every input change merges its interfaces at once, so the queues stay
// merged with what they were last merged with until the capabilities or
// the resolved configuration move.
void TxQueueMerge::doFindBestIntfTxQueueConfigOnHwChange() {
   if (!mergedWith_ || *mergedWith_ != now()) return doFindBestIntfTxQueueConfig();
   traceFullRun();
}

void TxQueueMerge::traceFullRun() const {
   if (!InputTrace::tracer().enabled(6)) return;
   InputTrace::named(6, InputTrace::selectorForm, "doFindBestIntfTxQueueConfig");
   forEachConfiguredIntf(inputs_, [&](Plexa::IntfId const& intf) {
      InputTrace::colon(6, InputTrace::selectorForm, "doFindBestIntfTxQueueConfig", intf);
   });
}

}  // namespace Qos::Agent
