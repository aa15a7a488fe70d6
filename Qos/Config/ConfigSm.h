#pragma once
// The configuration state machine, the centre of the agent: it turns the
// resolved QoS configuration, with the hardware status, LAG membership and
// sub-interface status, into the QoS status. It is the coordinator of that
// work: it keeps the inputs, the subscriptions, the routing of changes, the
// start-up replay order, activation and zombie spreading and the tear-down
// order; each concern lives in a collaborator it holds by value and calls
// where the order of writes and traces says.
#include <iosfwd>

#include "Qos/ClassMap/ServicePolicies.h"
#include "Qos/Config/BufferProfiles.h"
#include "Qos/Config/ClassMapTypes.h"
#include "Qos/Config/ConfigInputs.h"
#include "Qos/Config/ConfigOwner.h"
#include "Qos/Config/ConfigTrace.h"
#include "Qos/Config/EcnCounters.h"
#include "Qos/Config/GlobalMirrors.h"
#include "Qos/Config/IntfChildren.h"
#include "Qos/Config/IntfStatusRouting.h"
#include "Qos/Config/NamedMaps.h"
#include "Qos/Config/NumberingMaps.h"
#include "Qos/Config/PolicyMapChildren.h"
#include "Qos/Config/RateResolution.h"
#include "Qos/Config/Reresolution.h"
#include "Qos/Config/TxQueueResolution.h"
#include "Qos/GlobalSync/ConfigCliAclConfigSyncSm.h"
#include "Qos/Sm/QosChildSlot.h"
#include "Qos/Sm/QosExport.h"
#include "Qos/Sm/SmCollections.h"
#include "model/Qos/NumberingEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Interface/InterfaceEntities.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Publisher.h"

namespace Trace {
class Facility;
}

namespace Qos::Agent {

class Root;

class ConfigSm : public Pelko::Node, public ConfigOwner, public ServicePolicyHost {
public:
   struct Attr {
      static constexpr Pelko::FieldId root = 137;
   };

   using Dispatch = void(Pelko::Publisher const* publisher, Pelko::Subscriber* subscriber,
                         Pelko::FieldId attr, void const* key, void const* value);

   // Follows one Ethernet port's status for the port's link speed.
   class NestedSm_EthPhyIntfStatus : public NestedSm<ConfigSm, Interface::EthPhyIntfStatus> {
   public:
      using NestedSm::NestedSm;
      void onAttribute(Pelko::FieldId attr, void const* key) override;
      // A known speed re-resolves the port's status.
      void handleSpeed();

   protected:
      // Re-pointed at another status object of the port: its speed counts.
      void onNotifier() override;
   };

   using Inputs = ConfigInputs;

   // Constructs the machine and switches it on.
   static Pelko::Ptr<ConfigSm> ConfigSmIs(Inputs const& inputs);

   // Stores the inputs, follows the present ones, makes the nested machines
   // of what exists and runs the start-up replay.
   explicit ConfigSm(Inputs const& inputs);
   ~ConfigSm() override;

   // The inputs and outputs it was made with.
   Inputs const& inputs() const override { return in_; }
   bool initialized() const { return initialized_; }

   // Start-up: the one-time replay (a second run is a fatal assertion) and
   // its per-interface part.
   void handleInitialized();
   void initIntfConfig();

   // Switches the subscriptions and everything the machine owns on or off;
   // nothing when the machine is in that state already.
   void hasNotificationActiveIs(bool active);
   // Marks the machine and its nested machines; its child state machines
   // keep their own mark.
   void kivDoZombieReactors(bool zombie) override;

   // The dispatch functions of the followed inputs.
   static Dispatch configDispatch;
   static Dispatch qosCliConfigDispatch;
   static Dispatch hwConfigDispatch;
   static Dispatch hwStatusDispatch;
   static Dispatch ethPhyIntfStatusDirDispatch;
   static Dispatch lagStatusDirDispatch;
   static Dispatch lagInputConfigDispatch;
   static Dispatch subIntfStatusDirDispatch;
   static Dispatch bridgingConfigDispatch;
   // The sub-interface status directory's own attribute that re-runs the
   // default shaping of sub-interfaces; the platform's type does not name it.
   static constexpr Pelko::FieldId subIntfStatusDirAttr = 258;

   // A LAG's status added, changed or removed re-resolves its members; a
   // removed one also drops the LAG's shaping child.
   void handleLagIntfStatus(Plexa::IntfId const& lag);

   // Reactions to the hardware status.
   void handleHwStatusInitialized();
   void handleEcnDelayThreshold();

   // The collaborators, and the calls of the children that they answer.
   // The LAG and sub-interface numbering.
   NumberingMaps& numbering() { return numbering_; }
   NumberingMaps const& numbering() const { return numbering_; }
   void lagInputPortChanged(Plexa::IntfId port) override { numbering_.lagInputPortChanged(port); }
   Plexa::IntfId getLagIntfId(Plexa::IntfId intfId) const override {
      return numbering_.getLagIntfId(intfId);
   }
   Pelko::Ptr<Qos::LagToLagSubIntfNumMap> lagToSharedShapingLagSubIntfMap(
       Plexa::IntfId const& lagIntfId) const override {
      return numbering_.lagToSharedShapingLagSubIntfMap(lagIntfId);
   }

   // Nested machines: factories (re-pointing an existing one) and removers,
   // and the entity a nested machine follows (null when there is none).
   Pelko::Ptr<NestedSm_EthPhyIntfStatus> ethPhyIntfStatusIs(
       Pelko::Ptr<Interface::EthPhyIntfStatus const> const& status);
   void ethPhyIntfStatusDel(Plexa::IntfId const& intfId) { ethPhyIntfStatus_.del(intfId); }
   void ethPhyIntfStatusDelAll() { ethPhyIntfStatus_.delAll(); }
   Interface::EthPhyIntfStatus const* ethPhyIntfStatus(Plexa::IntfId const& intfId) const;
   NestedSm_EthPhyIntfStatus* ethPhyIntfStatusSm(Plexa::IntfId const& intfId) const {
      return ethPhyIntfStatus_.find(intfId);
   }

   // The interface, LAG membership and switch-port children.
   IntfChildren& children() { return children_; }
   IntfChildren const& children() const { return children_; }
   void updateCosRewrite() override { children_.updateCosRewrite(); }
   void handlePfcPortConfigDeletion(Plexa::IntfId intf) override {
      intfStatus_.handlePfcPortConfigDeletion(intf);
   }
   void handleSchedulerCompensation(Plexa::IntfId intf) override;

   // Re-resolution on inputs other than the configuration.
   Reresolution& reresolution() { return reresolution_; }

   // ECN counter requests.
   EcnCounters& ecnCounters() { return ecnCounters_; }
   // Rate resolution against an interface's ceilings.
   RateResolution const& rates() const { return rates_; }
   // Interface status routing and population.
   IntfStatusRouting& intfStatus() { return intfStatus_; }
   void updateIntfStatus(Plexa::IntfId intf) override { intfStatus_.updateIntfStatus(intf); }
   // Tx-queue resolution: scratch status, layout, publication.
   TxQueueResolution& txQueues() { return txQueues_; }
   void handleLagForTxQueues(Plexa::IntfId intf) override { txQueues_.handleLagForTxQueues(intf); }
   void txQueuesHeldIs(bool held) override { txQueues_.txQueuesHeldIs(held); }
   void updateEcnCounterIntfStatus(Plexa::IntfId intf) override {
      ecnCounters_.updateEcnCounterIntfStatus(intf);
   }

   // Named maps and profiles.
   NamedMaps& namedMaps() { return namedMaps_; }

   // QoS buffer profiles.
   BufferProfiles& bufferProfiles() { return bufferProfiles_; }

   // The class-map type children (cmapTypeConfigSm).
   ClassMapTypes& classMaps() { return classMaps_; }
   ClassMapTypes const& classMaps() const { return classMaps_; }
   // The policy-map type machines.
   PolicyMapChildren& policyMaps() { return policyMaps_; }

   // QoS ACL flag sync child.
   // Made with both entities (a null one is refused); one made with the
   // same two is kept, one made with others is replaced.
   Pelko::Ptr<CliAclConfigSyncSm> cliAclConfigSyncSmIs(
       Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig,
       Pelko::Ptr<Qos::Status> const& status);
   // Takes the child out, switched off and a zombie; null when none.
   Pelko::Ptr<CliAclConfigSyncSm> cliAclConfigSyncSmDel() { return cliAclConfigSyncSm_.del(); }
   Pelko::Ptr<CliAclConfigSyncSm> const& cliAclConfigSyncSm() const {
      return cliAclConfigSyncSm_.get();
   }

   // Service-policy machines.
   ServicePolicies& servicePolicies() { return servicePolicies_; }
   ServicePolicyFound findIntfServicePolicy(Plexa::IntfId const& intf, Qos::MapType type,
                                            Qos::Direction direction) const override {
      return servicePolicies_.findIntfServicePolicy(intf, type, direction);
   }
   bool servicePolicyIntfIs(Qos::ServicePolicyKey const& key, Plexa::IntfId const& member,
                            Plexa::IntfId const& lag, bool add) override {
      return servicePolicies_.servicePolicyIntfIs(key, member, lag, add);
   }

   // The trace facility of the machine ("QosSm").
   static Trace::Facility& tracer() { return configTracer(); }

private:
   Inputs in_;
   // The collaborators, each made with what it reads and calls; one that
   // refers to another comes after it.
   NumberingMaps numbering_{in_};
   GlobalMirrors globals_{in_};
   BufferProfiles bufferProfiles_{in_};
   EcnCounters ecnCounters_{in_, numbering_, *this};
   RateResolution rates_{in_};
   IntfChildren children_{in_, *this};
   TxQueueResolution txQueues_{in_, numbering_, rates_, children_.intfConfigSms()};
   IntfStatusRouting intfStatus_{in_, numbering_, rates_, txQueues_, *this};
   NamedMaps namedMaps_{in_};
   Reresolution reresolution_{in_, numbering_, txQueues_, *this};
   ClassMapTypes classMaps_{in_};
   ServicePolicies servicePolicies_{{.config = in_.config,
                                     .status = in_.status,
                                     .qosAclConfig = in_.qosAclConfig,
                                     .lagInputConfig = in_.lagInputConfig,
                                     .hwStatus = in_.hwStatus,
                                     .aclHwStatus = in_.aclHwStatus},
                                    *this};
   PolicyMapChildren policyMaps_{in_, servicePolicies_};
   // Routing of each followed input's changes, run under the dispatch
   // functions' guard.
   void onConfig(Pelko::FieldId attr, void const* key);
   void onQosCliConfig(Pelko::FieldId attr, void const* key);
   void onHwConfig(Pelko::FieldId attr, void const* key);
   void onHwStatus(Pelko::FieldId attr, void const* key);
   void onEthPhyIntfStatusDir(Pelko::FieldId attr, void const* key);
   void onLagStatusDir(Pelko::FieldId attr, void const* key);
   void onLagInputConfig(Pelko::FieldId attr, void const* key);
   void onSubIntfStatusDir(Pelko::FieldId attr, void const* key);
   void onBridgingConfig(Pelko::FieldId attr, void const* key);
   // Subscribes to (on) or leaves (off) every followed input, in order.
   void inputsFollowedIs(bool on);

   Pelko::Subscriber configSub_{this, nullptr};
   Pelko::Subscriber qosCliConfigSub_{this, nullptr};
   Pelko::Subscriber hwConfigSub_{this, nullptr};
   Pelko::Subscriber hwStatusSub_{this, nullptr};
   Pelko::Subscriber lagStatusDirSub_{this, nullptr};
   Pelko::Subscriber ethPhyIntfStatusDirSub_{this, nullptr};
   Pelko::Subscriber lagInputConfigSub_{this, nullptr};
   Pelko::Subscriber subIntfStatusDirSub_{this, nullptr};
   Pelko::Subscriber bridgingConfigSub_{this, nullptr};
   NestedColl<Plexa::IntfId, NestedSm_EthPhyIntfStatus> ethPhyIntfStatus_;
   bool initialized_ = false;
   // QoS ACL flag sync child.
   ChildSlot<CliAclConfigSyncSm> cliAclConfigSyncSm_;
};

// The printed form at the head of the machine's trace lines: "ConfigSm::".
std::ostream& operator<<(std::ostream& os, ConfigSm const& sm);

QOS_EXPORT Pelko::Ptr<ConfigSm> configSmFactory(ConfigSm::Inputs const& inputs);

}  // namespace Qos::Agent
