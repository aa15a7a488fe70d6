#include "Qos/Pfc/PfcClearSm.h"

#include <exception>

#include "Qos/Sm/SmCollections.h"
#include "Qos/Sm/SmDispatch.h"
#include "platform/Pelko/Assert.h"

namespace Qos::Agent {

Pelko::Ptr<PfcClearSm> PfcClearSm::PfcClearSmIs(
    Pelko::Ptr<Qos::Input::Config const> const& cliConfig,
    Pelko::Ptr<Pfc::Config> const& pfcConfig) {
   auto sm = Pelko::make<PfcClearSm>(cliConfig, pfcConfig);
   sm->hasNotificationActiveIs(true);
   return sm;
}

Pelko::Ptr<PfcClearSm> pfcClearSmFactory(Pelko::Ptr<Qos::Input::Config const> const& cliConfig,
                                         Pelko::Ptr<Pfc::Config> const& pfcConfig) {
   return PfcClearSm::PfcClearSmIs(cliConfig, pfcConfig);
}

// Should the start-up copy throw, the subscriber's destruction leaves the
// input again.
PfcClearSm::PfcClearSm(Pelko::Ptr<Qos::Input::Config const> const& cliConfig,
                       Pelko::Ptr<Pfc::Config> const& pfcConfig)
    : cliConfig_(cliConfig), pfcDcbConfig_(pfcConfig) {
   subscriptionIs(cliConfigSub_, cliConfig_, &cliConfigDispatch, true);
   forward();
}

PfcClearSm::~PfcClearSm() {
   try {
      hasNotificationActiveIs(false);
      kivDoZombieReactors(true);
      subscriptionIs(cliConfigSub_, cliConfig_, &cliConfigDispatch, false);
      pfcDcbConfig_.reset();
      cliConfig_.reset();
   } catch (std::exception const& e) {
      Pelko::uncaughtInHandler(__FILE__, __LINE__, e);
   }
}

void PfcClearSm::hasNotificationActiveIs(bool active) {
   if (active == notificationActive()) return;
   notificationActiveFlagIs(active);
   bool const wasZombie = zombie();
   zombieFlagIs(true);
   subscriptionIs(cliConfigSub_, cliConfig_, &cliConfigDispatch, active);
   zombieFlagIs(wasZombie);
}

void PfcClearSm::kivDoZombieReactors(bool zombie) {
   if (zombie != this->zombie()) zombieFlagIs(zombie);
}

// The request time goes as it is, not re-stamped, and also when the DCB
// configuration already holds it: each write is a request.
void PfcClearSm::forward() {
   if (!pfcDcbConfig_) return;
   pfcDcbConfig_->clearBufferCountersIs(cliConfig_ ? cliConfig_->clearBufferCounters() : 0);
}

// Forwarded also while a zombie: the request is the command line's own.
void PfcClearSm::cliConfigDispatch(Pelko::Publisher const*, Pelko::Subscriber* subscriber,
                                   Pelko::FieldId attr, void const*, void const*) {
   if (attr != Qos::Input::Config::Attr::clearBufferCounters) return;
   runGuarded(static_cast<PfcClearSm*>(subscriber->owner()), [](PfcClearSm& s) { s.forward(); });
}

}  // namespace Qos::Agent
