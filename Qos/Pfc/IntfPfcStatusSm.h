#pragma once
// Keeps one interface's port entry of the DCB configuration in step with the
// interface's resolved PFC port status: the entry exists while the status
// has one, carries its settings and its watchdog timers with the
// operational polling interval computed for them, and says whether the
// watchdog is to run on the port.
#include <string>

#include "Qos/Pfc/CountedInputRow.h"
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/QosExport.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Pelko/Duration.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/WorkCount.h"

namespace Trace {
class Facility;
}

namespace Qos::Agent {

class IntfPfcStatusSm : public SmLifecycle<IntfPfcStatusSm> {
public:
   // Constructs the machine (which writes the port entry) and switches it
   // on. The interface status must be present; a null DCB configuration
   // leaves nothing to write.
   static Pelko::Ptr<IntfPfcStatusSm> IntfPfcStatusSmIs(
       Pelko::Ptr<Qos::IntfStatus const> const& intfStatus,
       Pelko::Ptr<Pfc::Config> const& pfcConfig);

   IntfPfcStatusSm(Pelko::Ptr<Qos::IntfStatus const> const& intfStatus,
                   Pelko::Ptr<Pfc::Config> const& pfcConfig);
   ~IntfPfcStatusSm() override;

   Pelko::Ptr<Qos::IntfStatus const> const& intfStatus() const { return intfStatus_.get(); }
   Pelko::Ptr<Pfc::Config> const& pfcDcbConfig() const { return pfcDcbConfig_; }
   Pelko::Ptr<Pfc::PortConfig const> const& pfcPortStatus() const { return pfcPortStatus_.get(); }
   Plexa::IntfId const& intfId() const { return intfStatus_->intfId(); }
   bool initialized() const { return initialized_; }

   // Follows `status` in place of the PFC port status followed now, then
   // makes the entry exist exactly while one is followed.
   void pfcPortStatusIs(Pelko::Ptr<Pfc::PortConfig const> const& status);
   void pfcPortStatusDel() { pfcPortStatusIs(nullptr); }

   void handlePfcPortStatus();
   void handlePfcIntfStatus();
   void handlePfcTimerIntfStatus();
   // The operational polling interval of the followed timers; logs a
   // conflict every time it is found.
   Pelko::Duration handlePfcPortWatchdogConfig();
   void updatePfcWatchdogActiveStatus();
   void handleInitialized();
   // Called by the mirror before it drops the machine: the entry goes.
   void doPrepareToDie();

   // The global operational polling interval of the DCB configuration
   // changed: the mirror, which follows the DCB configuration for every
   // port, tells each of its machines. Taken while the machine follows its
   // inputs and is no zombie, as a change of an input would be.
   void pfcDcbConfigOperPollingIntervalChanged();

   // Changes delivered to the per-port machines, the mirror's word of the
   // global interval among them.
   static Pelko::WorkCount const& dispatches();
   static Trace::Facility& tracer();

   struct IntfStatusHooks {
      IntfPfcStatusSm& sm;
      // Also while a zombie: the entry keeps existing exactly while the
      // status has a PFC port status.
      void onPfcPortStatus() { sm.pfcPortStatusIs(sm.intfStatus()->pfcPortStatus()); }
   };
   struct PortStatusHooks {
      IntfPfcStatusSm& sm;
      void onEnabled() { sm.handlePfcIntfStatus(); }
      void onPriorities() { sm.handlePfcIntfStatus(); }
      void onWatchdogEnabled() { sm.handlePfcIntfStatus(); }
      void onWatchdogPortAction() { sm.handlePfcIntfStatus(); }
      void onPortTimerConfig() { sm.handlePfcTimerIntfStatus(); }
   };

private:
   static Pelko::WorkCount& dispatchCount();

   std::string const& name() const { return intfId().stringValue(); }
   Pelko::Ptr<Pfc::PortConfig> entry() const;
   // The entry, made with the followed status's enable flag when absent.
   Pelko::Ptr<Pfc::PortConfig> entryIs();

   SmInput<Qos::IntfStatus const> intfStatus_;
   Pelko::Ptr<Pfc::Config> pfcDcbConfig_;
   SmInput<Pfc::PortConfig const> pfcPortStatus_;
   // The port entry as last looked up (see entry()).
   mutable Pelko::Ptr<Pfc::PortConfig> entry_;
   bool initialized_ = false;

public:
   using Rows = InputRows<CountedInputRow<&IntfPfcStatusSm::intfStatus_, IntfStatusHooks,
                                          Delivery::always, &IntfPfcStatusSm::dispatchCount>,
                          CountedInputRow<&IntfPfcStatusSm::pfcPortStatus_, PortStatusHooks,
                                          Delivery::unlessZombie, &IntfPfcStatusSm::dispatchCount>>;
};

QOS_EXPORT Pelko::Ptr<IntfPfcStatusSm> intfPfcStatusSmFactory(
    Pelko::Ptr<Qos::IntfStatus const> const& intfStatus, Pelko::Ptr<Pfc::Config> const& pfcConfig);

}  // namespace Qos::Agent
