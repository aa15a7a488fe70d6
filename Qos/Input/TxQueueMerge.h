#pragma once
// Chooses, queue by queue, the tx-queue configuration of each interface
// from the input with the highest per-interface priority and writes it into
// the resolved configuration, with the AQM configurations the hardware
// takes together (AqmCapabilities.h). A queue whose winner carries nothing but
// defaults, and a queue no input with a priority above 0 configures, has
// no resolved configuration.
#include <optional>

#include "Qos/Input/AqmCapabilities.h"
#include "Qos/Input/InputSet.h"
#include "Qos/Input/IntfConfigPruning.h"
#include "Qos/Input/TxQueueDefaults.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/WorkCount.h"
#include "platform/Plexa/IntfId.h"

namespace Qos::Agent {

class TxQueueMerge {
public:
   TxQueueMerge(InputSet const& inputs, Pelko::Ptr<Qos::Config> const& config,
                Pelko::Ptr<Qos::HwStatus const> const& hwStatus, IntfConfigPruning& pruning)
       : inputs_(inputs), config_(config), hwStatus_(hwStatus), pruning_(pruning) {}

   // Every queue of the interface, from all inputs.
   void doFindBestIntfTxQueueConfig(Plexa::IntfId const& intf);
   // The same for every interface some input configures.
   void doFindBestIntfTxQueueConfig();
   // The same for a change of the hardware status that none of the merge's
   // inputs follows (its readiness): the run's trace lines, but the merge
   // itself only when the queues were not all merged with today's
   // hardware capabilities and resolved configuration, since it would
   // write nothing.
   void doFindBestIntfTxQueueConfigOnHwChange();

   // Interfaces merged, for the work counts.
   static Pelko::WorkCount const& intfsMerged();

private:
   void traceFullRun() const;

   InputSet const& inputs_;
   Pelko::Ptr<Qos::Config> const& config_;
   Pelko::Ptr<Qos::HwStatus const> const& hwStatus_;
   IntfConfigPruning& pruning_;
   // What every configured interface was last merged with; empty when
   // some interface may hold a merge of other capabilities or of no
   // resolved configuration.
   struct MergedWith {
      AqmCapabilities hw;
      Qos::Config const* config;
      bool operator==(MergedWith const&) const = default;
   };
   std::optional<MergedWith> mergedWith_;
   MergedWith now() const;
};

// Makes the resolved queue configuration out equal to the winner w with
// only the AQM configurations of admitted. Removals come before writes, so
// that no reader meets two configurations that exclude each other.
void writeTxQueueConfig(Qos::TxQueueConfig& out, Qos::TxQueueConfig const& w,
                        AqmSet const& admitted);

}  // namespace Qos::Agent
