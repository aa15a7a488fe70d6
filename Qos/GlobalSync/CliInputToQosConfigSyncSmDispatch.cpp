// The global sync's dispatch: each followed attribute of its inputs routed
// to its handler. A zombie runs no handler, but still follows the input's
// E2ECC sub-entity.
#include "Qos/GlobalSync/CliInputToQosConfigSyncSm.h"
#include "Qos/Sm/SmDispatch.h"

namespace Qos::Agent {

namespace {

using Sm = CliInputToQosConfigSyncSm;

// The cast is unchecked, so the dispatch functions may only be given subscribers owned by this
// type of machine.
Sm* ownerOf(Pelko::Subscriber* subscriber) {
   return static_cast<Sm*>(subscriber->owner());
}

}  // namespace

// The key travels untyped, since its type depends on the attribute; it is cast only once onSetting
// has matched that attribute.
void Sm::cliConfigDispatch(Pelko::Publisher const*, Pelko::Subscriber* subscriber,
                           Pelko::FieldId attr, void const* key, void const*) {
   runGuarded(ownerOf(subscriber), [&](Sm& sm) { sm.onCliConfig(attr, key); });
}

void Sm::hwStatusDispatch(Pelko::Publisher const*, Pelko::Subscriber* subscriber,
                          Pelko::FieldId attr, void const*, void const*) {
   runGuarded(ownerOf(subscriber), [&](Sm& sm) { sm.onHwStatus(attr); });
}

void Sm::globalIntfConfigDispatch(Pelko::Publisher const*, Pelko::Subscriber* subscriber,
                                  Pelko::FieldId attr, void const*, void const*) {
   // Other attributes are dropped before the guarded run is entered.
   if (attr != Interface::GlobalIntfConfig::Attr::loadInterval) return;
   runGuarded(ownerOf(subscriber), [](Sm& sm) {
      if (!sm.zombie()) sm.handleGlobalConfigLoadInterval();
   });
}

void Sm::e2eccConfigDispatch(Pelko::Publisher const*, Pelko::Subscriber* subscriber,
                             Pelko::FieldId attr, void const*, void const*) {
   // Covers a flag change inside the sub-entity already followed; a replaced sub-entity arrives
   // through onCliConfig instead.
   if (attr != Qos::QosE2eccConfig::Attr::globalEnabled) return;
   runGuarded(ownerOf(subscriber), [](Sm& sm) {
      if (!sm.zombie()) sm.handleE2eccConfig();
   });
}

void Sm::onCliConfig(Pelko::FieldId attr, void const* key) {
   // Comes before the zombie test, so that a zombie does not keep following a replaced sub-entity;
   // e2eccConfigIs makes its own zombie test before it copies.
   if (attr == Qos::Input::Config::Attr::e2eccConfig) {
      e2eccConfigIs(cliConfig_->e2eccConfig());
      return;
   }
   // Also ahead of the zombie test; a true result ends the dispatch here.
   if (onNamedMap(attr, key)) return;
   if (zombie()) return;
   // The result is ignored: an attribute without a route changes nothing.
   onSetting(attr, key);
}

// Either direction of the readiness flag re-runs the scheduler-profile
// copy; the capability flags alone do not. A new traffic-class count
// copies again the maps whose copy walks the traffic classes.
void Sm::onHwStatus(Pelko::FieldId attr) {
   // Needed here because neither of the two calls below is preceded by another zombie test in this
   // path.
   if (zombie()) return;
   if (attr == Qos::HwStatus::Attr::hwInitialized)
      initializeTxQueueToSchedulerProfile();
   else if (attr == Qos::HwStatus::Attr::numTrafficClasses)
      namedMapsTrafficClassesChanged();
}

// Returns true once a handler has been called, even if that handler then skipped its copy. The key
// is read only for per-index and keyed attributes.
bool Sm::onSetting(Pelko::FieldId attr, void const* key) {
   using Attr = Qos::Input::Config::Attr;
   switch (attr) {
// For pfcGlobalEnabled this becomes a case that calls handlePfcGlobalEnabled() and returns true.
// Case labels must be distinct, so an attribute routed twice does not compile.
#define QOS_CLI_SYNC_ROUTE(handler, attribute, ...) \
   case Attr::attribute:                            \
      handler();                                    \
      return true;
      QOS_CLI_SYNC_PLAIN_SETTINGS(QOS_CLI_SYNC_ROUTE)
      QOS_CLI_SYNC_WATCHDOG_SETTINGS(QOS_CLI_SYNC_ROUTE)
      QOS_CLI_SYNC_SHOWN_SETTINGS(QOS_CLI_SYNC_ROUTE)
      QOS_CLI_SYNC_CLEAR_REQUESTS(QOS_CLI_SYNC_ROUTE)
      QOS_CLI_SYNC_ROUTE(handleGlobalEcnConfig, globalEcnConfig)
      QOS_CLI_SYNC_ROUTE(handleReservedControlPg, reservedControlPg)
      QOS_CLI_SYNC_ROUTE(handlePfcWatchdogOverrideAction, overrideAction)
#undef QOS_CLI_SYNC_ROUTE
#define QOS_CLI_SYNC_ROUTE_INDEX(handler, attribute, Index, sep) \
   case Attr::attribute:                                         \
      handler(keyOf<Index>(key));                                \
      return true;
      QOS_CLI_SYNC_INDEX_MAPS(QOS_CLI_SYNC_ROUTE_INDEX)
#undef QOS_CLI_SYNC_ROUTE_INDEX
      case Attr::tosPreserveIpv4OverGueEnabled:
      case Attr::tosPreserveIpv6OverGueEnabled:
         // The handler takes no argument, so a change of either attribute runs the same code.
         handleTosPreserveIpOverGueEnabled();
         return true;
      case Attr::hwMonitoredPri:
         // The type given to keyOf must be the attribute's own key type, as nothing here checks
         // it.
         handleHwMonitoredPri(keyOf<Pelko::U8>(key));
         return true;
      case Attr::globalTxQueueToSchedulerProfile:
         // Copies this one queue's profile, while a readiness change walks all the queue slots.
         handleGlobalTxQueueToSchedulerProfile(keyOf<Qos::TxQueueId>(key));
         return true;
      default:
         return false;
   }
}

}  // namespace Qos::Agent
