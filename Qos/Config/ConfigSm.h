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
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/QosExport.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "platform/Pelko/Ptr.h"

namespace Qos {
class QosAclConfig;
class Status;
}  // namespace Qos

namespace Qos::Agent {

class CliAclConfigSyncSm;

class ConfigSm : public SmLifecycle<ConfigSm> {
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

   // Switching and the zombie mark reach everything the machine owns; its
   // child state machines keep their own mark.
   void onNotificationActive(bool active);
   void onZombie(bool zombie);

   // The sub-interface status directory's own attribute that re-runs the
   // default shaping of sub-interfaces; the platform's type does not name it.
   static constexpr Pelko::FieldId subIntfStatusDirAttr = 258;

   // A LAG's status added, changed or removed re-resolves its members; a
   // removed one also drops the LAG's shaping child.
   void handleLagIntfStatus(Plexa::IntfId const& lag);
   // Reactions to the hardware status and the configuration's ECN delay.
   void handleHwStatusInitialized();
   void handleEcnDelayThreshold();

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

   // Where each followed input's changes go (ConfigSmDispatch.cpp): through
   // the input's generated hooks to the collaborator that handles them.
   template <class Input>
   struct Route {
      static void deliver(ConfigSm& sm, Pelko::FieldId attr, void const* key);
   };
   friend struct ConfigRoutes;

   Inputs in_;
   std::unique_ptr<Collaborators> const parts_;
   // The followed inputs, in the order they are subscribed to.
   SmInput<Qos::Config const> config_;
   SmInput<Qos::Input::Config const> qosCliConfig_;
   SmInput<Qos::HwConfig const> hwConfig_;
   SmInput<Qos::HwStatus const> hwStatus_;
   SmInput<Lag::Input::Config const> lagInputConfig_;
   SmInput<Interface::EthLagIntfStatusDir const> lagStatusDir_;
   SmInput<Interface::SubIntfStatusDir const> subIntfStatusDir_;
   SmInput<Bridging::Config const> bridgingConfig_;
   SmInput<Interface::AllEthPhyIntfStatusDir const> ethPhyIntfStatusDir_;
   SmInput<Qos::QosAclConfig const> qosAclConfig_;
   bool initialized_ = false;

   template <auto slot, class Input>
   using Row = InputRowVia<slot, Route<Input>>;

public:
   using Rows =
       InputRows<Row<&ConfigSm::config_, Qos::Config>,
                 Row<&ConfigSm::qosCliConfig_, Qos::Input::Config>,
                 Row<&ConfigSm::hwConfig_, Qos::HwConfig>, Row<&ConfigSm::hwStatus_, Qos::HwStatus>,
                 Row<&ConfigSm::lagInputConfig_, Lag::Input::Config>,
                 Row<&ConfigSm::lagStatusDir_, Interface::EthLagIntfStatusDir>,
                 Row<&ConfigSm::subIntfStatusDir_, Interface::SubIntfStatusDir>,
                 Row<&ConfigSm::bridgingConfig_, Bridging::Config>,
                 Row<&ConfigSm::ethPhyIntfStatusDir_, Interface::AllEthPhyIntfStatusDir>,
                 Row<&ConfigSm::qosAclConfig_, Qos::QosAclConfig>>;
};

// The printed form at the head of the machine's trace lines: "ConfigSm::".
std::ostream& operator<<(std::ostream& os, ConfigSm const& sm);

QOS_EXPORT Pelko::Ptr<ConfigSm> configSmFactory(ConfigSm::Inputs const& inputs);

}  // namespace Qos::Agent
