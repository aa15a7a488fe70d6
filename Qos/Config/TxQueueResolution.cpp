// Which interfaces' tx-queues are computed from which configuration: a
// plain interface from its own, each member port of a LAG from the LAG's,
// each member's same-numbered sub-interface from the LAG sub-interface's.
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "Qos/Config/TxQueueResolution.h"

#include "Qos/Config/ConfigTrace.h"
#include "Qos/Config/Numbering.h"
#include "Qos/Config/children/IntfConfigSm.h"
#include "model/Qos/IntfClassification.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

// What a member keeps of a queue its LAG no longer configures, until the
// computation decides whether the queue stays.
void unconfiguredTxQueueStatusIs(Qos::TxQueueStatus& st) {
   st.shapeRateIs(Qos::ShapeRate::unset());
   st.guaranteedBwIs(Qos::GuaranteedBw::unset());
   st.weightStatusIs(0);
   st.ecnStatusDel();
   st.bufferBasedDecnStatusDel();
   st.ecnDelayStatusDel();
   st.delayEcnEnabledIs(false);
   st.ecnDelayThresholdIs(Qos::EcnDelayThreshold::unset());
   st.schedulerProfileIs(Qos::TxQueueSchedulerProfileName("default"));
   st.wredStatusDel();
   if (auto const dp = st.dpStatus()) dp->dpWredStatusDelAll();
   st.nonEctStatusDel();
   st.dropThresholdsDelAll();
   st.latencyThresholdIs(Qos::LatencyThreshold());
}

void resetUnconfiguredTxQueues(Qos::IntfStatus& member, Qos::IntfConfig const& cfg) {
   std::vector<Pelko::Ptr<Qos::TxQueueStatus>> stale;
   member.txQueueStatusForEach([&](Qos::TxQueue const& q, auto const& st) {
      if (!cfg.txQueueConfig(q)) stale.push_back(st);
   });
   for (auto const& st : stale) unconfiguredTxQueueStatusIs(*st);
}

}  // namespace

// Put off while a reaction runs, replay and computation alike: however
// many of the interface's inputs the reaction changes, its queues are
// replayed and laid out once, from the configuration last asked.
void TxQueueResolution::populateTxQueues(Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                                         Plexa::IntfId intf) {
   Plexa::IntfId const own = intfConfig ? intfConfig->intfId() : Plexa::IntfId();
   TRACE_AT(configTracer(), 8, "ConfigSm::populateTxQueues ( {}, {} )", own, intf);
   if (configTracer().enabled(8))
      configTracer().record(8, "populateTxQueues {} {}", own.shortName(), intf.shortName());
   if (!intfConfig) return;
   populationAsked(intfConfig, intf);
}

// The queue machines the replay makes or re-binds each ask for the
// interface's queues; one computation after the replay serves them all.
// Asked for a LAG (or LAG sub-interface) configuration being populated on
// one member, the replay's asks would have reset and computed that member
// among the others, whose queues nothing here changes. Without `compute`
// only the replay runs (a recomputation computes the interface).
void TxQueueResolution::populate(Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                                 Plexa::IntfId const& intf, bool compute) {
   Plexa::IntfId const own = intfConfig->intfId();
   // The child calls back into this machine and may lose queue children on
   // the way; it is held for the whole walk.
   Pelko::Ptr<IntfConfigSm> const child = intfChildren_.find(own);
   if (!child) return;
   std::vector<Qos::TxQueue> queues;
   intfConfig->txQueueConfigForEach(
       [&](Qos::TxQueue const& q, auto const&) { queues.push_back(q); });
   std::optional<Replay> const outer = std::exchange(replay_, Replay{own});
   try {
      for (auto const& q : queues) child->handleTxQueueConfig(q);
   } catch (...) {
      replay_ = outer;
      throw;
   }
   bool const asked = replay_->asked;
   replay_ = outer;
   if (!compute) return;
   if (asked && own != intf) {
      if (Qos::isLagPort(own))
         resetMemberTxQueues(*intfConfig, intf);
      else
         recomputeAsked(own);
   }
   updatePriorityAllTxQs(intfConfig, intf);
}

void TxQueueResolution::populatedTxQueuesDrop(Plexa::IntfId const& intf) {
   auto const it = populateAt_.find(intf);
   if (it == populateAt_.end()) return;
   pending_[it->second].dropped = true;
   populateAt_.erase(it);
}

void TxQueueResolution::txQueuesHeldIs(bool held) {
   if (held) {
      ++holds_;
      return;
   }
   if (--holds_ > 0) return;
   if (std::uncaught_exceptions()) {
      pendingClear();
      return;
   }
   if (!pendingRun_.deliveryEndAsked()) pendingRun();
}

bool TxQueueResolution::defers() {
   return holds_ > 0 || pendingRun_.deliveryEndAsked();
}

void TxQueueResolution::recomputeAsked(Plexa::IntfId const& intf) {
   if (!defers()) {
      recomputeTxQueues(intf);
      return;
   }
   if (recomputeAt_.emplace(intf, pending_.size()).second)
      pending_.push_back(Pending{.intf = intf, .cfg = nullptr});
}

void TxQueueResolution::populationAsked(Pelko::Ptr<Qos::IntfConfig const> const& cfg,
                                        Plexa::IntfId const& intf) {
   if (!defers()) {
      populate(cfg, intf, true);
      return;
   }
   bool const hadStatus = in_.status && in_.status->intfStatus(intf);
   auto const [it, added] = populateAt_.emplace(intf, pending_.size());
   if (added) {
      pending_.push_back({intf, cfg, hadStatus});
      return;
   }
   Pending& p = pending_[it->second];
   p.cfg = cfg;
   p.hadStatus = hadStatus;
}

// What a computation asks while the batch runs goes into the next batch;
// an exception drops what is left.
void TxQueueResolution::pendingRun() {
   if (holds_ > 0) return;
   try {
      while (!pending_.empty()) {
         std::vector<Pending> batch = std::move(pending_);
         pending_.clear();
         populateAt_.clear();
         for (auto& p : batch)
            if (p.cfg && !p.dropped) p.covered = recomputedInBatch(p);
         recomputeAt_.clear();
         for (auto const& p : batch) {
            if (p.dropped) continue;
            if (!p.cfg)
               recomputeTxQueues(p.intf);
            else if (!p.hadStatus || (in_.status && in_.status->intfStatus(p.intf)))
               populate(p.cfg, p.intf, !p.covered);
         }
      }
   } catch (...) {
      pendingClear();
      throw;
   }
}

void TxQueueResolution::pendingClear() {
   pending_.clear();
   recomputeAt_.clear();
   populateAt_.clear();
}

void TxQueueResolution::handleLagForTxQueues(Plexa::IntfId intf) {
   TRACE_AT(configTracer(), 8, "ConfigSm::handleLagForTxQueues ( {} )", intf);
   if (configTracer().enabled(8))
      configTracer().record(8, "handleLagForTxQueues {}", intf.shortName());
   if (replay_ && replay_->own == intf) {
      replay_->asked = true;
      return;
   }
   recomputeAsked(intf);
}

// The member is one the LAG's recomputation visits: a port configured into
// the LAG, or such a port's sub-interface of the LAG sub-interface's
// number, with a published status.
void TxQueueResolution::resetMemberTxQueues(Qos::IntfConfig const& lagConfig,
                                            Plexa::IntfId const& member) {
   if (!lagRecomputes(lagConfig, member)) return;
   if (auto const st = in_.status->intfStatus(member)) resetUnconfiguredTxQueues(*st, lagConfig);
}

bool TxQueueResolution::lagRecomputes(Qos::IntfConfig const& lagConfig,
                                      Plexa::IntfId const& member) const {
   if (!in_.config || !in_.status || in_.config->intfConfig(lagConfig.intfId()).ptr() != &lagConfig)
      return false;
   Plexa::IntfId const own = lagConfig.intfId();
   bool const sub = Plexa::SubIntfId::isSubIntfId(own);
   if (sub != Plexa::SubIntfId::isSubIntfId(member)) return false;
   Plexa::IntfId const port = Plexa::SubIntfId::parentIntfId(member);
   Plexa::IntfId const lag = Plexa::SubIntfId::parentIntfId(own);
   if (numbering_.getLagIntfId(port) != lag) return false;
   return !sub || Plexa::EthIntfId::subIntf(member) == Plexa::PortChannelIntfId::subIntf(own);
}

// A population the batch's recomputation of its configuration's interface
// computes as well: from the same configuration, onto a status that is
// there (reset and computation run twice leave what they leave once).
bool TxQueueResolution::recomputedInBatch(Pending const& p) const {
   Plexa::IntfId const own = p.cfg->intfId();
   if (!recomputeAt_.contains(own) || !in_.config || !in_.status) return false;
   if (in_.config->intfConfig(own) != p.cfg || !in_.status->intfStatus(p.intf)) return false;
   if (own == p.intf) return true;
   return Qos::isLagPort(own) && lagRecomputes(*p.cfg, p.intf);
}

void TxQueueResolution::recomputeTxQueues(Plexa::IntfId const& intf) {
   if (!in_.config || !in_.status) return;
   if (!Qos::isLagPort(intf)) {
      if (!numbering_.getLagIntfId(intf).empty()) return;
      auto const cfg = in_.config->intfConfig(intf);
      if (cfg && in_.status->intfStatus(intf)) updatePriorityAllTxQs(cfg, intf);
      return;
   }
   // Without a configuration of the LAG (or LAG sub-interface) its members
   // keep what they have: their status is rewritten when the configuration
   // comes or goes.
   auto const cfg = in_.config->intfConfig(intf);
   if (!Plexa::SubIntfId::isSubIntfId(intf)) {
      if (!cfg) return;
      for (auto const& port : numbering_.lagInputPorts(intf, "!isPeerEthernet( iter.key() )")) {
         auto const member = in_.status->intfStatus(port);
         if (!member) continue;
         resetUnconfiguredTxQueues(*member, *cfg);
         updatePriorityAllTxQs(cfg, port);
      }
      return;
   }
   Pelko::U16 const n = Plexa::PortChannelIntfId::subIntf(intf);
   Plexa::IntfId const lag = Plexa::SubIntfId::parentIntfId(intf);
   TRACE_AT(configTracer(), 8, "ConfigSm::handleLagForTxQueues : {} is sub-intf of {}", intf, lag);
   if (!cfg) return;
   for (auto const& port :
        numbering_.lagInputPorts(lag, "!isPeerEthernet( phyIntfIterator.key() )")) {
      Plexa::IntfId const sub(port.stringValue() + "." + std::to_string(n));
      TRACE_AT(configTracer(), 8,
               "ConfigSm::handleLagForTxQueues : {} Processing subIntf: {} for member intf: {} of "
               "lag: {}",
               intf, sub, port, lag);
      auto const member = in_.status->intfStatus(sub);
      if (!member) continue;
      resetUnconfiguredTxQueues(*member, *cfg);
      updatePriorityAllTxQs(cfg, sub);
   }
}

}  // namespace Qos::Agent
