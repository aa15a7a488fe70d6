#pragma once
// Hardware tx-queue tables, queue configurations and a printed form of the
// published queue statuses, for the tx-queue tests.
#include <string>

#include <fmt/format.h>

#include "tests/Qos/Config/ConfigSmTest.h"

namespace ConfigSmTest {

inline Qos::TxQueue txq(int id) {
   return Qos::TxQueue{Qos::TxQueueId(id), Qos::QueueType::unicast_};
}

// Hardware with `n` queues, hardware queue i serving configured queue i in
// a configurable scheduling group.
inline void hardwareIs(Qos::HwStatus& hw, int n, bool initialized = true) {
   hw.maxQueueThresholdBytesIs(10'000'000);
   hw.isSchGroupConfigurableIs(0, true);
   for (int i = 0; i < n; ++i) {
      Qos::HwTxQueue const h{static_cast<Pelko::U8>(i), txq(i), 0};
      hw.hwTxQueueIs(Qos::TxQueueId(i), h);
      hw.cliTxQueueToHwTxQueueIs(txq(i), h);
   }
   hw.numHwTxQueuesIs(static_cast<Pelko::U8>(n));
   hw.hwInitializedIs(initialized);
}

// One line per published queue status of `intf`: priority, bandwidth,
// weight, rates and every threshold; empty when there is none.
inline std::string describeTxQueues(Qos::Status const& status, Plexa::IntfId const& intf) {
   auto const st = status.intfStatus(intf);
   if (!st) return "";
   std::string out;
   st->txQueueStatusForEach([&](Qos::TxQueue const& q, auto const& s) {
      out += fmt::format("{} pri={} bw={} bww={} shape={} gbw={} weight={} sched={} lat={} ", q,
                         s->priority(), s->bandwidth(), s->bandwidthWeight(), s->shapeRate(),
                         s->guaranteedBw(), s->weightStatus(), s->schedulerProfile(),
                         s->latencyThreshold());
      out += fmt::format(
          "delayEcn={} {} ecn={} delay={} wred={} nonEct={} decn={}", s->delayEcnEnabled(),
          s->ecnDelayThreshold(), s->ecnStatus() ? fmt::format("{}", *s->ecnStatus()) : "-",
          s->ecnDelayStatus() ? fmt::format("{}", *s->ecnDelayStatus()) : "-",
          s->wredStatus() ? fmt::format("{}", *s->wredStatus()) : "-",
          s->nonEctStatus() ? fmt::format("{}", *s->nonEctStatus()) : "-",
          s->bufferBasedDecnStatus() ? fmt::format("{}", *s->bufferBasedDecnStatus()) : "-");
      s->dropThresholdsForEach([&](Qos::DropPrecedence dp, Qos::DropThreshold const& t) {
         out += fmt::format(" drop{}={}", dp, t);
      });
      if (auto const dp = s->dpStatus())
         dp->dpWredStatusForEach([&](Qos::DropPrecedence d, auto const& w) {
            out += fmt::format(" dpWred{}=({},{},{},{},{})", d, w->minThreshold(),
                               w->maxThreshold(), w->unit(), w->maxDropRate(), w->weight());
         });
      out += "\n";
   });
   return out;
}

// The port-to-LAG map and the LAG and sub-interface numbering sets, one key
// each, into a map of printed outputs.
template <class Outputs>
void addNumberingOutputs(ConfigSmInputs const& in, Outputs& out) {
   in.intfToLagMap->portToLagForEach([&](Plexa::IntfId const& port, Plexa::IntfId const& lag) {
      out["portToLag " + port.stringValue()] = lag.stringValue();
   });
   in.lagNums->lagToLagSubIntfMapForEach([&](Plexa::IntfId const& lag, auto const& nums) {
      nums->lagSubIntfNumForEach([&](Pelko::U32 n) { out[fmt::format("lagSub {}.{}", lag, n)]; });
   });
   in.subIntfNums->intfToSubIntfNumMapForEach([&](Plexa::IntfId const& port, auto const& nums) {
      nums->subIntfNumForEach([&](Pelko::U32 n) { out[fmt::format("sub {}.{}", port, n)]; });
   });
}

}  // namespace ConfigSmTest
