#pragma once
// Copies four global flags of the agent-local QoS ACL configuration into the
// QoS status: once at start-up and then on every change of one of them.
#include "Qos/Sm/QosExport.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Publisher.h"

namespace Qos {
class QosAclConfig;
class Status;
}  // namespace Qos
namespace Trace {
class Facility;
}

namespace Qos::Agent {

// The flags copied, X(handler, attribute), in the order of the start-up copy.
#define QOS_CLI_ACL_SYNC_FLAGS(X)                                          \
   X(handleSviPolicyQosSharing, sviPolicyQosSharing)                       \
   X(handlePerIntfCounter, perIntfCounter)                                 \
   X(handleRoutedPortSubIntfQosAclSharing, routedPortSubIntfQosAclSharing) \
   X(handleEnablePolicerDropCounter, enablePolicerDropCounter)

class CliAclConfigSyncSm : public Pelko::Node {
public:
   // Constructs the machine (which copies the flags) and switches it on.
   // Both entities must be present.
   static Pelko::Ptr<CliAclConfigSyncSm> CliAclConfigSyncSmIs(
       Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig,
       Pelko::Ptr<Qos::Status> const& status);

   CliAclConfigSyncSm(Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig,
                      Pelko::Ptr<Qos::Status> const& status);
   ~CliAclConfigSyncSm() override;

   Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig() const { return qosAclConfig_; }
   Pelko::Ptr<Qos::Status> const& status() const { return status_; }
   bool initialized() const { return initialized_; }
   bool subscribed() const { return qosAclConfigSub_.subscribed(); }

   void hasNotificationActiveIs(bool active);
   void kivDoZombieReactors(bool zombie) override;

   // The start-up copy of all four flags; a second run is a fatal assertion.
   void handleInitialized();

#define QOS_CLI_ACL_SYNC_DECLARE(handler, attribute) \
   void handler();                                   \
   void kiv_handleQosAclConfig_##attribute() {       \
      handler();                                     \
   }
   QOS_CLI_ACL_SYNC_FLAGS(QOS_CLI_ACL_SYNC_DECLARE)
#undef QOS_CLI_ACL_SYNC_DECLARE

   static void qosAclConfigDispatch(Pelko::Publisher const* publisher,
                                    Pelko::Subscriber* subscriber, Pelko::FieldId attr,
                                    void const* key, void const* value);

   // The trace facility of the machine ("QosSm").
   static Trace::Facility& tracer();

private:
   Pelko::Ptr<Qos::QosAclConfig const> qosAclConfig_;
   Pelko::Subscriber qosAclConfigSub_{this, nullptr};
   Pelko::Ptr<Qos::Status> status_;
   bool initialized_ = false;
};

QOS_EXPORT Pelko::Ptr<CliAclConfigSyncSm> cliAclConfigSyncSmFactory(
    Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig, Pelko::Ptr<Qos::Status> const& status);

}  // namespace Qos::Agent
