#include "Qos/Input/IntfConfigPruning.h"

#include "Qos/Input/InputTrace.h"
#include "Qos/Input/TxQueueDefaults.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/BuiltInNames.h"
#include "model/Qos/ConfigEntities.h"

namespace Qos::Agent {

// A timer configuration with its flag clear counts as default whatever
// values stand behind the flag.
bool isDefaultPfcPortConfig(Pfc::PortConfig const& pfc) {
   if (pfc.enabled() || pfc.priorities() != 0 || !pfc.watchdogEnabled()) return false;
   if (pfc.watchdogPortAction() != Pfc::WatchdogAction::none) return false;
   auto const& timer = pfc.portTimerConfig();
   return timer == Pfc::PortTimerConfig() || !timer.usePortTimerValues;
}

bool isDefaultIntfConfig(Qos::IntfConfig const& c) {
   using namespace BuiltInNames;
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

void IntfConfigPruning::doUpdateIntf(Plexa::IntfId const& intf) {
   InputTrace::colon(6, InputTrace::selectorForm, "doUpdateIntf", intf);
   if (!config_) return;
   if (auto const entry = config_->intfConfig(intf)) prune(intf, *entry);
}

void IntfConfigPruning::doUpdateIntf() {
   InputTrace::named(6, InputTrace::selectorForm, "doUpdateIntf");
   if (!config_) return;
   config_->intfConfigForEach([&](Plexa::IntfId const& intf, Pelko::Ptr<Qos::IntfConfig> const& e) {
      InputTrace::colon(6, InputTrace::selectorForm, "doUpdateIntf", intf);
      prune(intf, *e);
   });
}

void IntfConfigPruning::prune(Plexa::IntfId const& intf, Qos::IntfConfig& entry) {
   entry.txQueueConfigForEach([&](Qos::TxQueue const& q, Pelko::Ptr<Qos::TxQueueConfig> const& c) {
      if (isDefaultTxQueueConfig(*c)) entry.txQueueConfigDel(q);
   });
   if (isDefaultIntfConfig(entry) || !inputs_.anyConfigures(intf)) config_->intfConfigDel(intf);
}

}  // namespace Qos::Agent
