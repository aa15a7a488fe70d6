#pragma once
// Tx-queue resolution: the queue statuses of an interface computed from its
// configuration over an unpublished scratch interface status, laid out over
// the port's hardware queues, and only then reconciled with the published
// status, so that readers never see a half-computed queue.
#include <optional>
#include <unordered_map>
#include <vector>

#include "Qos/Config/ConfigInputs.h"
#include "Qos/Config/TxQueuePopulation.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Pelko/DeliveryEndTask.h"
#include "platform/Pelko/WorkCount.h"

namespace Qos::Agent {

class IntfConfigSm;
class Numbering;
class IntfRates;
template <class Key, class Child>
class KeyedChildren;

class TxQueueResolution final : public TxQueuePopulation {
public:
   using IntfChildren = KeyedChildren<Plexa::IntfId, IntfConfigSm>;

   TxQueueResolution(ConfigInputs const& in, Numbering const& numbering, IntfRates const& rates,
                     IntfChildren const& intfChildren)
       : in_(in), numbering_(numbering), rates_(rates), intfChildren_(intfChildren) {}
   TxQueueResolution(TxQueueResolution const&) = delete;
   TxQueueResolution& operator=(TxQueueResolution const&) = delete;

   // The re-resolution entry every queue change reaches, the repopulation
   // of an interface's queues and the computation of their published
   // status.
   void handleLagForTxQueues(Plexa::IntfId intf);
   void populateTxQueues(Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                         Plexa::IntfId intf) override;
   void populatedTxQueuesDrop(Plexa::IntfId const& intf) override;
   // While held, and while a delivery is in progress, the computations
   // asked are collected (each interface's once, in the order first asked;
   // a population with the configuration last asked) and run when the last
   // hold has ended and the outermost delivery ends: one reaction lays an
   // interface's queues out once, however many of its inputs it changes.
   void txQueuesHeldIs(bool held);
   void updatePriorityAllTxQs(Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                              Plexa::IntfId intf);
   // Interfaces' queues laid out over the hardware's.
   static Pelko::WorkCount const& layouts();

   // Queue thresholds in bytes: a latency (nanoseconds) at a drain rate, and
   // a percent of a byte count, both at most the hardware's
   // maxQueueThresholdBytes; a latency never gives 0 bytes.
   Pelko::U32 latencyToBytes(Pelko::U64 shapeRateBits, Pelko::U32 latencyThd) const;
   Pelko::U32 percentToBytes(Pelko::U32 bytes, Pelko::U32 percentThd) const;
   // The per-drop-precedence drop thresholds of a queue status: percents as
   // configured, or a temporal tail-drop threshold in bytes scaled by the
   // drop precedence's percent and, when both are non-zero, by
   // bandwidthWeight / bandwidthTotal.
   void populateDropThresholdPerDp(Pelko::Ptr<Qos::TxQueueStatus> const& txQueueStatus,
                                   Pelko::Ptr<Qos::TxQueueConfig const> const& txQueueConfig,
                                   Pelko::U64 drainRateBits, Pelko::U16 bandwidthWeight,
                                   Pelko::U16 bandwidthTotal) const;

private:
   void recomputeTxQueues(Plexa::IntfId const& intf);
   void resetMemberTxQueues(Qos::IntfConfig const& lagConfig, Plexa::IntfId const& member);
   // Whether the LAG configuration's recomputation visits the member.
   bool lagRecomputes(Qos::IntfConfig const& lagConfig, Plexa::IntfId const& member) const;
   // A population's replay of its configuration's queues: what the replay
   // asks for that configuration's interface the population computes after
   // it, once.
   struct Replay {
      Plexa::IntfId own;
      bool asked = false;
   };
   std::optional<Replay> replay_;
   int holds_ = 0;

   // The computations put off. A population replays and computes `intf`
   // from `cfg`; a recomputation (no `cfg`) computes from what applies when
   // it runs.
   struct Pending {
      Plexa::IntfId intf;
      Pelko::Ptr<Qos::IntfConfig const> cfg;
      // A status there when asked and gone by the run was removed after:
      // the population would have come before the removal.
      bool hadStatus = false;
      bool dropped = false;
      // A recomputation in the same batch computes it: only the replay runs.
      bool covered = false;
   };
   bool defers();
   void recomputeAsked(Plexa::IntfId const& intf);
   void populationAsked(Pelko::Ptr<Qos::IntfConfig const> const& cfg, Plexa::IntfId const& intf);
   void pendingRun();
   bool recomputedInBatch(Pending const& p) const;
   void pendingClear();
   void populate(Pelko::Ptr<Qos::IntfConfig const> const& intfConfig, Plexa::IntfId const& intf,
                 bool compute);
   std::vector<Pending> pending_;
   std::unordered_map<Plexa::IntfId, std::size_t> recomputeAt_;
   std::unordered_map<Plexa::IntfId, std::size_t> populateAt_;
   Pelko::DeliveryEndCall<TxQueueResolution, &TxQueueResolution::pendingRun,
                          &TxQueueResolution::pendingClear>
       pendingRun_{*this};

   // The steps of the computation over the scratch status.
   struct TxQueueRates {
      Plexa::IntfId intf;       // the interface computed
      Pelko::U32 kbpsMax;       // the ceiling of its queues' rates
      Pelko::U64 linkRateBits;  // its carrying port's link rate
   };
   Pelko::U64 txQueueLinkRateBits(Plexa::IntfId const& intf) const;
   Pelko::U32 latencyThresholdBytes(Pelko::U64 drainRateBits, Pelko::U32 value,
                                    Qos::QueueThresholdUnit unit) const;
   std::optional<Qos::QueueThresholdConfig> txQueueThresholdInBytes(
       Qos::QueueThresholdConfig t, Pelko::U64 drainRateBits,
       Qos::TxQueueStatus const* percentOf) const;
   void txQueueEcnStatusIs(Qos::TxQueueStatus& st, Qos::TxQueueConfig const& q,
                           Pelko::U64 drainRateBits) const;
   void deriveTxQueueStatus(Qos::IntfStatus& scratch, Pelko::Ptr<Qos::TxQueueConfig const> const& q,
                            TxQueueRates const& rates);
   void dropUnsupportedTxQueues(Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                                Plexa::IntfId const& intf);
   void layOutHwTxQueues(Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                         Qos::IntfStatus& scratch, TxQueueRates const& rates);
   void layOutRoundRobin(Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                         Qos::IntfStatus& scratch, TxQueueRates const& rates, int maxRR, bool oneP);
   void layOutStrictPriority(Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                             Qos::IntfStatus& scratch, TxQueueRates const& rates, int first,
                             int minSP, bool oneP);
   void unpublishTxQueues(Qos::IntfStatus& published);
   void publishTxQueuesBySlot(Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                              Plexa::IntfId const& intf, Qos::IntfStatus const& scratch);

   ConfigInputs const& in_;
   Numbering const& numbering_;
   IntfRates const& rates_;
   IntfChildren const& intfChildren_;
};

// Nanoseconds in one latency unit (milliseconds or microseconds); any other
// unit is a fatal assertion.
Pelko::U32 latencyUnitToNanoseconds(Qos::QueueThresholdUnit unit);
// Whether a queue status says nothing beyond the defaults (it is then left
// out of its interface's status).
bool isDefaultTxQueueStatus(Qos::TxQueueStatus const& status);
// Whether two WRED threshold entries hold the same thresholds under the same
// parent attribute.
bool dpWredConfigMatch(Pelko::Ptr<Qos::WredDpThreshold const> const& a,
                       Pelko::Ptr<Qos::WredDpThreshold const> const& b);
// The hardware tx-queue in slot `n` of the hardware's table, when the slot
// is filled and the hardware maps its configured queue back to it.
Qos::HwTxQueue const* usableHwTxQueueSlot(Qos::HwStatus const& hw, int n);

}  // namespace Qos::Agent
