#pragma once
// Forwards the command line's request to clear the PFC buffer counters to
// the DCB agents: the request time is copied unchanged into the DCB
// configuration when the machine is made and on every change.
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/QosExport.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/InputEntities.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

class PfcClearSm : public SmLifecycle<PfcClearSm> {
public:
   // Constructs the machine (which makes the start-up copy) and switches it
   // on. Either entity may be null.
   static Pelko::Ptr<PfcClearSm> PfcClearSmIs(Pelko::Ptr<Qos::Input::Config const> const& cliConfig,
                                              Pelko::Ptr<Pfc::Config> const& pfcConfig);

   PfcClearSm(Pelko::Ptr<Qos::Input::Config const> const& cliConfig,
              Pelko::Ptr<Pfc::Config> const& pfcConfig);
   ~PfcClearSm() override;

   Pelko::Ptr<Qos::Input::Config const> const& cliConfig() const { return cliConfig_.get(); }
   Pelko::Ptr<Pfc::Config> const& pfcDcbConfig() const { return pfcDcbConfig_; }
   bool subscribed() const { return cliConfig_.subscribed(); }

   // Forwarded also while a zombie: the request is the command line's own.
   struct CliConfigHooks {
      PfcClearSm& sm;
      void onClearBufferCounters() { sm.forward(); }
   };

private:
   void forward();

   SmInput<Qos::Input::Config const> cliConfig_;
   Pelko::Ptr<Pfc::Config> pfcDcbConfig_;

public:
   using Rows = InputRows<InputRow<&PfcClearSm::cliConfig_, CliConfigHooks, Delivery::always>>;
};

QOS_EXPORT Pelko::Ptr<PfcClearSm> pfcClearSmFactory(
    Pelko::Ptr<Qos::Input::Config const> const& cliConfig,
    Pelko::Ptr<Pfc::Config> const& pfcConfig);

}  // namespace Qos::Agent
