#pragma once
// Copies four global flags of the agent-local QoS ACL configuration into the
// QoS status: once at start-up and then on every change of one of them.
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/QosExport.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "model/Qos/PolicyMapEntities.h"
#include "platform/Pelko/Ptr.h"

namespace Qos {
class Status;
}  // namespace Qos
namespace Trace {
class Facility;
}

namespace Qos::Agent {

// The flags copied, X(handler, attribute, Attribute), in the order of the
// start-up copy.
#define QOS_CLI_ACL_SYNC_FLAGS(X)                                          \
   X(handleSviPolicyQosSharing, sviPolicyQosSharing, SviPolicyQosSharing)  \
   X(handlePerIntfCounter, perIntfCounter, PerIntfCounter)                 \
   X(handleRoutedPortSubIntfQosAclSharing, routedPortSubIntfQosAclSharing, \
     RoutedPortSubIntfQosAclSharing)                                       \
   X(handleEnablePolicerDropCounter, enablePolicerDropCounter, EnablePolicerDropCounter)

class CliAclConfigSyncSm : public SmLifecycle<CliAclConfigSyncSm> {
public:
   // Constructs the machine (which copies the flags) and switches it on.
   // Both entities must be present.
   static Pelko::Ptr<CliAclConfigSyncSm> CliAclConfigSyncSmIs(
       Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig,
       Pelko::Ptr<Qos::Status> const& status);

   CliAclConfigSyncSm(Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig,
                      Pelko::Ptr<Qos::Status> const& status);
   ~CliAclConfigSyncSm() override;

   Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig() const { return qosAclConfig_.get(); }
   Pelko::Ptr<Qos::Status> const& status() const { return status_; }
   bool initialized() const { return initialized_; }
   bool subscribed() const { return qosAclConfig_.subscribed(); }

   // The start-up copy of all four flags; a second run is a fatal assertion.
   void handleInitialized();

#define QOS_CLI_ACL_SYNC_DECLARE(handler, ...) void handler();
   QOS_CLI_ACL_SYNC_FLAGS(QOS_CLI_ACL_SYNC_DECLARE)
#undef QOS_CLI_ACL_SYNC_DECLARE

   // The configuration's hooks: each flag's change copies that flag.
   struct QosAclConfigHooks {
      CliAclConfigSyncSm& sm;
#define QOS_CLI_ACL_SYNC_HOOK(handler, attribute, Attribute) \
   void on##Attribute() {                                    \
      sm.handler();                                          \
   }
      QOS_CLI_ACL_SYNC_FLAGS(QOS_CLI_ACL_SYNC_HOOK)
#undef QOS_CLI_ACL_SYNC_HOOK
   };

   // The trace facility of the machine ("QosSm").
   static Trace::Facility& tracer();

private:
   SmInput<Qos::QosAclConfig const> qosAclConfig_;
   Pelko::Ptr<Qos::Status> status_;
   bool initialized_ = false;

public:
   using Rows = InputRows<InputRow<&CliAclConfigSyncSm::qosAclConfig_, QosAclConfigHooks>>;
};

QOS_EXPORT Pelko::Ptr<CliAclConfigSyncSm> cliAclConfigSyncSmFactory(
    Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig, Pelko::Ptr<Qos::Status> const& status);

}  // namespace Qos::Agent
