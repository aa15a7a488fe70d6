/*
 * Mirrors a fixed list of attributes from a configuration entity to a status entity, in that
 * direction only. One subscription feeds a static dispatch function, which turns the attribute id
 * into a call of the matching handler; the handler reads the current value and writes it to the
 * status. Construction subscribes first and then runs every handler once. The handlers, their
 * start-up calls and the switch cases all expand from the same macro list, so an attribute added
 * there appears in all three.
 */
#include "Qos/GlobalSync/ConfigCliAclConfigSyncSm.h"

#include <exception>

#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/StatusEntities.h"

#include "Qos/Sm/SmCollections.h"
#include "Qos/Sm/SmDispatch.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

Trace::Facility& CliAclConfigSyncSm::tracer() {
   static Trace::Facility& f = Trace::facility("QosSm");
   return f;
}

Pelko::Ptr<CliAclConfigSyncSm> CliAclConfigSyncSm::CliAclConfigSyncSmIs(
    Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig,
    Pelko::Ptr<Qos::Status> const& status) {
   auto sm = Pelko::make<CliAclConfigSyncSm>(qosAclConfig, status);
   sm->hasNotificationActiveIs(true);
   return sm;
}

Pelko::Ptr<CliAclConfigSyncSm> cliAclConfigSyncSmFactory(
    Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig,
    Pelko::Ptr<Qos::Status> const& status) {
   return CliAclConfigSyncSm::CliAclConfigSyncSmIs(qosAclConfig, status);
}

// Should the start-up copy throw, the subscriber's destruction leaves the
// input again.
CliAclConfigSyncSm::CliAclConfigSyncSm(Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig,
                                       Pelko::Ptr<Qos::Status> const& status)
    : qosAclConfig_(qosAclConfig), status_(status) {
   // Subscribing comes before the copy, so no gap opens between reading a flag and following it.
   subscriptionIs(qosAclConfigSub_, qosAclConfig_, &qosAclConfigDispatch, true);
   handleInitialized();
}

CliAclConfigSyncSm::~CliAclConfigSyncSm() {
   try {
      hasNotificationActiveIs(false);
      kivDoZombieReactors(true);
      // The switch-off above returns early if the flag was already clear, which would leave the
      // constructor's subscription in place. This call still needs qosAclConfig_, so the
      // references are dropped only afterwards.
      subscriptionIs(qosAclConfigSub_, qosAclConfig_, &qosAclConfigDispatch, false);
      status_.reset();
      qosAclConfig_.reset();
   } catch (std::exception const& e) {
      Pelko::uncaughtInHandler(__FILE__, __LINE__, e);
   }
}

void CliAclConfigSyncSm::handleInitialized() {
   TRACE_AT(tracer(), 8, "CliAclConfigSyncSm::handleInitialized");
   tracer().record(8, "void Qos::Agent::CliAclConfigSyncSm::handleInitialized()");
   PELKO_ASSERT(!initialized());
   // Set before the handlers run, so a nested call would already hit the assertion.
   initialized_ = true;
#define QOS_CLI_ACL_SYNC_CALL(handler, attribute) handler();
   QOS_CLI_ACL_SYNC_FLAGS(QOS_CLI_ACL_SYNC_CALL)
#undef QOS_CLI_ACL_SYNC_CALL
}

// Written without comparing: the status follows the configuration even
// where something else wrote the attribute in between.
#define QOS_CLI_ACL_SYNC_DEFINE(handler, attribute)                              \
   void CliAclConfigSyncSm::handler() {                                          \
      TRACE_AT(tracer(), 8, "CliAclConfigSyncSm::" #handler);                    \
      tracer().record(8, "void Qos::Agent::CliAclConfigSyncSm::" #handler "()"); \
      Pelko::Ptr<Qos::Status> const status = status_;                            \
      status->attribute##Is(qosAclConfig_->attribute());                         \
   }
// For example, handlePerIntfCounter() calls
// status->perIntfCounterIs(qosAclConfig_->perIntfCounter()).
QOS_CLI_ACL_SYNC_FLAGS(QOS_CLI_ACL_SYNC_DEFINE)
#undef QOS_CLI_ACL_SYNC_DEFINE

void CliAclConfigSyncSm::hasNotificationActiveIs(bool active) {
   if (active == notificationActive()) return;
   notificationActiveFlagIs(active);
   bool const wasZombie = zombie();
   // The dispatch returns at once under this mark, so a notification delivered by the switch
   // itself runs no handler. The earlier mark is restored rather than cleared, so a zombie stays
   // one.
   zombieFlagIs(true);
   subscriptionIs(qosAclConfigSub_, qosAclConfig_, &qosAclConfigDispatch, active);
   zombieFlagIs(wasZombie);
}

void CliAclConfigSyncSm::kivDoZombieReactors(bool zombie) {
   if (zombie != this->zombie()) zombieFlagIs(zombie);
}

void CliAclConfigSyncSm::qosAclConfigDispatch(Pelko::Publisher const*,
                                              Pelko::Subscriber* subscriber, Pelko::FieldId attr,
                                              void const*, void const*) {
   // The cast relies on qosAclConfigSub_ being initialised with this as its owner.
   auto* sm = static_cast<CliAclConfigSyncSm*>(subscriber->owner());
   if (sm->zombie()) return;
   switch (attr) {
#define QOS_CLI_ACL_SYNC_CASE(handler, attribute)                 \
   case Qos::QosAclConfig::Attr::attribute:                       \
      runGuarded(sm, [](CliAclConfigSyncSm& s) { s.handler(); }); \
      break;
      // The key and value arguments go unused, because each handler reads the configuration again.
      QOS_CLI_ACL_SYNC_FLAGS(QOS_CLI_ACL_SYNC_CASE)
#undef QOS_CLI_ACL_SYNC_CASE
      default:
         break;
   }
}

}  // namespace Qos::Agent
