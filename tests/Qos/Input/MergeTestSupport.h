/*
 * Builds the hardware side that the queue and PFC merging needs, on top of the state directories
 * the base fixture has already made. The constructor fills it before a test starts the agent. The
 * writing helper goes through an input's interface entry, while the reading helpers go from the
 * interface name into the resolved configuration or the status. Reads follow writes only after the
 * event loop has run.
 */
#pragma once
// The input fixture with hardware that serves eight tx-queues, two ports
// with link status, and the resolved and status sides of queues, scheduler
// groups, ECN counters and PFC port configurations read back.
#include <string>

#include "model/Qos/HardwareEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Interface/InterfaceEntities.h"
#include "tests/Qos/Input/InputTestSupport.h"

namespace InputTest {

inline Qos::TxQueue txq(int id) {
   return Qos::TxQueue{Qos::TxQueueId(id), Qos::QueueType::unicast_};
}

// The second threshold is twice the first, so the default gives 10 and 20 bytes.
inline Qos::QueueThresholdConfig thresholds(Qos::QueueThreshold min = 10) {
   return Qos::QueueThresholdConfig{min, 2 * min, Qos::QueueThresholdUnit::bytes_, Qos::Percent(5),
                                    1};
}

class MergeFixture : public Fixture {
protected:
   MergeFixture() {
      auto hw = Qos::HwStatus::HwStatusIs("global");
      hw->maxQueueThresholdBytesIs(10'000'000);
      hw->isSchGroupConfigurableIs(0, true);
      // Command-line queue i maps to hardware queue i, so queue 3 is the same queue on both sides.
      for (int i = 0; i < 8; ++i) {
         Qos::HwTxQueue const h{static_cast<Pelko::U8>(i), txq(i), 0};
         hw->hwTxQueueIs(Qos::TxQueueId(i), h);
         hw->cliTxQueueToHwTxQueueIs(txq(i), h);
      }
      hw->numHwTxQueuesIs(8);
      // The status is complete and marked initialized before it is placed, so nothing finds it
      // half filled at its path.
      hw->hwInitializedIs(true);
      em->entityIs("qos/hardware/status/global", hw);
      auto phy = Interface::AllEthPhyIntfStatusDir::AllEthPhyIntfStatusDirIs("all");
      for (char const* port : {"Ethernet1", "Ethernet2"})
         phy->intfStatusIs(Plexa::IntfId(port))->speedIs(Interface::EthSpeed::speed100Gbps);
      em->entityIs("interface/status/eth/phy/all", phy);
   }

   Pelko::Ptr<Qos::HwStatus> hw() const { return at<Qos::HwStatus>("qos/hardware/status/global"); }
   Pelko::Ptr<Qos::Status const> status() const { return at<Qos::Status>("qos/status"); }

   static Pelko::Ptr<Qos::TxQueueConfig> queue(Pelko::Ptr<Qos::Input::Config> const& in,
                                               std::string const& intf, int q) {
      return entry(in, intf)->txQueueConfigIs(txq(q));
   }
   Pelko::Ptr<Qos::TxQueueConfig const> outQueue(std::string const& intf, int q) const {
      auto const e = out(intf);
      return e ? e->txQueueConfig(txq(q)) : nullptr;
   }
   Pelko::Ptr<Qos::TxQueueStatus const> statusQueue(std::string const& intf, int q) const {
      // Null at any missing level, including a status not there yet.
      auto const s = status() ? status()->intfStatus(Plexa::IntfId(intf)) : nullptr;
      return s ? s->txQueueStatus(txq(q)) : nullptr;
   }
};

}  // namespace InputTest
