/*
 * Copies flags one way, from the ACL configuration to the status, with one handler per flag
 * generated from the header's list. Construction runs them all through handleInitialized; later a
 * hook calls the one whose flag changed. A handler is passed no value: it reads the configuration
 * at the moment it runs, so both paths share the same copy.
 */
#include "Qos/GlobalSync/CliAclConfigSyncSm.h"

#include "model/Qos/StatusEntities.h"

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
   return switchedOn(qosAclConfig, status);
}

Pelko::Ptr<CliAclConfigSyncSm> cliAclConfigSyncSmFactory(
    Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig,
    Pelko::Ptr<Qos::Status> const& status) {
   return CliAclConfigSyncSm::CliAclConfigSyncSmIs(qosAclConfig, status);
}

CliAclConfigSyncSm::CliAclConfigSyncSm(Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig,
                                       Pelko::Ptr<Qos::Status> const& status)
    : qosAclConfig_(qosAclConfig), status_(status) {
   // Runs after both entities are stored, because the handlers dereference them without a null
   // check.
   startUp([&] { handleInitialized(); });
}

CliAclConfigSyncSm::~CliAclConfigSyncSm() {
   // Called from this destructor because the members are destroyed before the base's destructor
   // runs.
   tearDown();
}

void CliAclConfigSyncSm::handleInitialized() {
   TRACE_AT(tracer(), 8, "CliAclConfigSyncSm::handleInitialized");
   tracer().record(8, "void Qos::Agent::CliAclConfigSyncSm::handleInitialized()");
   // The flag is set before the copies, so even a call made from within a handler would stop here.
   PELKO_ASSERT(!initialized());
   initialized_ = true;
#define QOS_CLI_ACL_SYNC_CALL(handler, ...) handler();
   QOS_CLI_ACL_SYNC_FLAGS(QOS_CLI_ACL_SYNC_CALL)
#undef QOS_CLI_ACL_SYNC_CALL
}

// Written without comparing: the status follows the configuration even
// where something else wrote the attribute in between.
#define QOS_CLI_ACL_SYNC_DEFINE(handler, attribute, ...)                         \
   void CliAclConfigSyncSm::handler() {                                          \
      TRACE_AT(tracer(), 8, "CliAclConfigSyncSm::" #handler);                    \
      tracer().record(8, "void Qos::Agent::CliAclConfigSyncSm::" #handler "()"); \
      Pelko::Ptr<Qos::Status> const status = status_;                            \
      status->attribute##Is(qosAclConfig_->attribute());                         \
   }
// For perIntfCounter this defines handlePerIntfCounter(), which calls perIntfCounterIs() with the
// configuration's perIntfCounter().
QOS_CLI_ACL_SYNC_FLAGS(QOS_CLI_ACL_SYNC_DEFINE)
#undef QOS_CLI_ACL_SYNC_DEFINE

}  // namespace Qos::Agent
