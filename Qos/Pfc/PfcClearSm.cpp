#include "Qos/Pfc/PfcClearSm.h"

namespace Qos::Agent {

Pelko::Ptr<PfcClearSm> PfcClearSm::PfcClearSmIs(
    Pelko::Ptr<Qos::Input::Config const> const& cliConfig,
    Pelko::Ptr<Pfc::Config> const& pfcConfig) {
   return switchedOn(cliConfig, pfcConfig);
}

Pelko::Ptr<PfcClearSm> pfcClearSmFactory(Pelko::Ptr<Qos::Input::Config const> const& cliConfig,
                                         Pelko::Ptr<Pfc::Config> const& pfcConfig) {
   return PfcClearSm::PfcClearSmIs(cliConfig, pfcConfig);
}

PfcClearSm::PfcClearSm(Pelko::Ptr<Qos::Input::Config const> const& cliConfig,
                       Pelko::Ptr<Pfc::Config> const& pfcConfig)
    : cliConfig_(cliConfig), pfcDcbConfig_(pfcConfig) {
   startUp([&] { forward(); });
}

PfcClearSm::~PfcClearSm() {
   tearDown();
}

// The request time goes as it is, not re-stamped, and also when the DCB
// configuration already holds it: each write is a request.
void PfcClearSm::forward() {
   if (!pfcDcbConfig_) return;
   pfcDcbConfig_->clearBufferCountersIs(cliConfig_ ? cliConfig_->clearBufferCounters() : 0);
}

}  // namespace Qos::Agent
