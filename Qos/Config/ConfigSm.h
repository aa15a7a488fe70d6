#pragma once
// The configuration state machine, the centre of the agent: it turns the
// resolved QoS configuration, with the hardware status, LAG membership and
// sub-interface status, into the QoS status. It is the coordinator of that
// work: it keeps the inputs, the subscriptions, the routing of changes, the
// start-up replay order, activation and zombie spreading and the tear-down
// order; each concern lives in a collaborator it holds by value
// (ConfigCollaborators.h, which only its own units include) and calls where
// the order of writes and traces says.
#include <iosfwd>
#include <memory>

#include "Qos/Config/ConfigInputs.h"
#include "Qos/Config/ConfigTrace.h"
#include "Qos/Sm/QosExport.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"

namespace Qos {
class QosAclConfig;
class Status;
}  // namespace Qos

namespace Qos::Agent {

class BufferProfiles;
class ClassMapTypes;
class CliAclConfigSyncSm;
class ConfigOwner;
class EcnCounters;
class IntfChildren;
class IntfStatusRouting;
class NamedMaps;
class NumberingMaps;
class PolicingChildren;
class PolicyMapChildren;
class PortSpeeds;
class RateResolution;
class Reresolution;
class ServicePolicies;
class TxQueueResolution;

class ConfigSm : public Pelko::Node {
public:
   struct Attr {
      static constexpr Pelko::FieldId root = 137;
   };
   using Inputs = ConfigInputs;

   // Constructs the machine and switches it on.
   static Pelko::Ptr<ConfigSm> ConfigSmIs(Inputs const& inputs);

   // Stores the inputs, follows the present ones, makes the nested machines
   // of what exists and runs the start-up replay.
   explicit ConfigSm(Inputs const& inputs);
   ~ConfigSm() override;

   // The inputs and outputs it was made with.
   Inputs const& inputs() const { return in_; }
   bool initialized() const { return initialized_; }

   // Start-up: the one-time replay (a second run is a fatal assertion) and
   // its per-interface part.
   void handleInitialized();
   void initIntfConfig();
   // The class-map and policy-map type machines, after every type status
   // they may look up.
   void initCMapAndPMap();

   // Switches the subscriptions and everything the machine owns on or off;
   // nothing when the machine is in that state already.
   void hasNotificationActiveIs(bool active);
   // Marks the machine and its nested machines; its child state machines
   // keep their own mark.
   void kivDoZombieReactors(bool zombie) override;

   // The sub-interface status directory's own attribute that re-runs the
   // default shaping of sub-interfaces; the platform's type does not name it.
   static constexpr Pelko::FieldId subIntfStatusDirAttr = 258;

   // A LAG's status added, changed or removed re-resolves its members; a
   // removed one also drops the LAG's shaping child.
   void handleLagIntfStatus(Plexa::IntfId const& lag);
   // Reactions to the hardware status and the configuration's ECN delay.
   void handleHwStatusInitialized();
   void handleEcnDelayThreshold();

   // What the machine's children call; they are made with it as owner.
   ConfigOwner* childrenOwner();

   // The collaborators.
   NumberingMaps& numbering();          // LAG and sub-interface numbering
   PortSpeeds& portSpeeds();            // Ethernet ports' link speeds
   IntfChildren& children();            // interface, LAG-membership, switch-port children
   Reresolution& reresolution();        // re-resolution on other inputs
   EcnCounters& ecnCounters();          // ECN counter requests
   RateResolution const& rates();       // rates against an interface's ceilings
   IntfStatusRouting& intfStatus();     // interface status routing and population
   TxQueueResolution& txQueues();       // scratch status, layout, publication
   NamedMaps& namedMaps();              // named maps and profiles
   BufferProfiles& bufferProfiles();    // QoS buffer profiles
   ClassMapTypes& classMaps();          // class-map type children
   PolicyMapChildren& policyMaps();     // policy-map type machines
   PolicingChildren& policing();        // interface-policing machine and task
   ServicePolicies& servicePolicies();  // service-policy machines

   // QoS ACL flag sync child. Made with both entities (a null one is
   // refused); one made with the same two is kept, one made with others is
   // replaced. The remover takes it out, switched off and a zombie; null
   // when none.
   Pelko::Ptr<CliAclConfigSyncSm> cliAclConfigSyncSmIs(
       Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig,
       Pelko::Ptr<Qos::Status> const& status);
   Pelko::Ptr<CliAclConfigSyncSm> cliAclConfigSyncSmDel();
   Pelko::Ptr<CliAclConfigSyncSm> const& cliAclConfigSyncSm() const;

   // The trace facility of the machine ("QosSm").
   static Trace::Facility& tracer() { return configTracer(); }

private:
   struct Collaborators;
   // The dispatch functions and the routing of each followed input's
   // changes (ConfigSmDispatch.cpp).
   friend struct ConfigRouting;
   // Subscribes to (on) or leaves (off) every followed input, in order.
   void inputsFollowedIs(bool on);

   Inputs in_;
   std::unique_ptr<Collaborators> const parts_;
   bool initialized_ = false;
};

// The printed form at the head of the machine's trace lines: "ConfigSm::".
std::ostream& operator<<(std::ostream& os, ConfigSm const& sm);

QOS_EXPORT Pelko::Ptr<ConfigSm> configSmFactory(ConfigSm::Inputs const& inputs);

}  // namespace Qos::Agent
