/*
 * Calls from child machines enter through the virtual functions of ConfigOwner or
 * ServicePolicyHost and are passed straight to one collaborator, with no state or decision added
 * on the way. The collaborators share one ConfigInputs by reference, and some also take the struct
 * itself, so that they can call each other through the same virtuals. ConfigSm drives them
 * directly during start-up and tear-down, and it links the class maps back to the service policies
 * before the replay begins.
 */
#pragma once
// The configuration state machine's private half: its collaborators, held
// by value in the order they refer to each other, and the answers to what
// its children ask (they reach the coordinator only through ConfigOwner). Only the coordinator's
// own units include this header, so a collaborator's header rebuilds them and that collaborator,
// not every user of the machine.
#include "Qos/ClassMap/ServicePolicies.h"
#include "Qos/Config/BufferProfiles.h"
#include "Qos/Config/ClassMapTypes.h"
#include "Qos/Config/ConfigOwner.h"
#include "Qos/Config/ConfigSm.h"
#include "Qos/Config/EcnCounters.h"
#include "Qos/Config/GlobalMirrors.h"
#include "Qos/Config/IntfChildren.h"
#include "Qos/Config/IntfStatusRouting.h"
#include "Qos/Config/NamedMaps.h"
#include "Qos/Config/NumberingMaps.h"
#include "Qos/Config/PolicingChildren.h"
#include "Qos/Config/PolicyMapChildren.h"
#include "Qos/Config/PortSpeeds.h"
#include "Qos/Config/RateResolution.h"
#include "Qos/Config/Reresolution.h"
#include "Qos/Config/TxQueueResolution.h"
#include "Qos/GlobalSync/CliAclConfigSyncSm.h"
#include "Qos/Sm/ChildSlot.h"

namespace Qos::Agent {

// ConfigOwner's destructor is protected and not virtual, so the object can't be deleted through
// that base; ConfigSm owns it by its concrete type.
struct ConfigSm::Collaborators final : ConfigOwner, ServicePolicyHost {
   // Runs while ConfigSm is still being constructed. Only in_, declared ahead of parts_, is ready
   // by then, so nothing built here may use the machine's subscriptions or its initialized flag.
   explicit Collaborators(ConfigSm& sm) : in(sm.inputs()), machine(sm) {}
   // A copy's collaborators would still refer to the original's members.
   Collaborators(Collaborators const&) = delete;
   Collaborators& operator=(Collaborators const&) = delete;

   // What the children ask of the coordinator, each answered by the
   // collaborator that owns it.
   ConfigInputs const& inputs() const override { return in; }
   void updateIntfStatus(Plexa::IntfId intf) override { intfStatus.updateIntfStatusAsked(intf); }
   void handleLagForTxQueues(Plexa::IntfId intf) override { txQueues.handleLagForTxQueues(intf); }
   // The base version does nothing, so without this override a TxQueuesHold would compile but hold
   // nothing.
   void txQueuesHeldIs(bool held) override { txQueues.txQueuesHeldIs(held); }
   void lagInputPortChanged(Plexa::IntfId port) override { numbering.lagInputPortChanged(port); }
   void updateCosRewrite() override { children.updateCosRewrite(); }
   void updateEcnCounterIntfStatus(Plexa::IntfId intf) override {
      ecnCounters.updateEcnCounterIntfStatus(intf);
   }
   void handlePfcPortConfigDeletion(Plexa::IntfId intf) override {
      intfStatus.handlePfcPortConfigDeletion(intf);
   }
   void handleSchedulerCompensation(Plexa::IntfId intf) override;
   Plexa::IntfId getLagIntfId(Plexa::IntfId intf) const override {
      return numbering.getLagIntfId(intf);
   }
   // Replaces the base version, which walks every interface configuration on each call.
   std::vector<Plexa::IntfId> configuredSubIntfs(Plexa::IntfId const& parent) const override {
      return children.configuredSubIntfs(parent);
   }
   Pelko::Ptr<Qos::LagToLagSubIntfNumMap> lagToSharedShapingLagSubIntfMap(
       Plexa::IntfId const& lag) const override {
      return numbering.lagToSharedShapingLagSubIntfMap(lag);
   }
   ServicePolicyFound findIntfServicePolicy(Plexa::IntfId const& intf, Qos::MapType type,
                                            Qos::Direction direction) const override {
      return servicePolicies.findIntfServicePolicy(intf, type, direction);
   }
   void forEachServicePolicyOfLag(
       Plexa::IntfId const& lag,
       FunctionRef<void(Qos::ServicePolicyKey const&, Plexa::IntfId const&)> fn) const override {
      servicePolicies.forEachLagListing(lag, fn);
   }
   bool servicePolicyIntfIs(Qos::ServicePolicyKey const& key, Plexa::IntfId const& member,
                            Plexa::IntfId const& lag, bool add) override {
      return servicePolicies.servicePolicyIntfIs(key, member, lag, add);
   }
   // ConfigOwner has no such question; this one and lagInputGeneration answer ServicePolicyHost.
   // The condition is passed as text, so the compiler doesn't check it.
   std::vector<Plexa::IntfId> lagPorts(Plexa::IntfId const& lag) const override {
      return numbering.lagInputPorts(lag, "!isPeerEthernet( i.key() )");
   }
   std::optional<std::uint64_t> lagInputGeneration() const override {
      return numbering.lagInputGeneration();
   }
   // Tear-down in ~ConfigSm empties the interface children before policing, so a request made
   // while they go still finds policing in place.
   void handleIntfPolicerChange(Qos::IntfPairKey const& pair,
                                InterfacePolicing::PolicerDir dir) override {
      policing.handleIntfPolicerChange(pair, dir);
   }
   void handleIntfPolicerDeletion(Qos::IntfPairKey const& pair,
                                  InterfacePolicing::PolicerDir dir) override {
      policing.handleIntfPolicerDeletion(pair, dir);
   }
   void intfPolicerKeysOf(Plexa::IntfId const& intf,
                          FunctionRef<void(Qos::IntfPairKey const&, InterfacePolicing::PolicerDir)>
                              fn) const override {
      policing.intfPolicerKeysOf(intf, fn);
   }
   void updatePolicerPktSizeAdjProfileToIntfMap(Plexa::IntfId intf) override {
      policing.updatePolicerPktSizeAdjProfileToIntfMap(intf);
   }

   // Refers to ConfigSm's own copy, not the caller's struct. It must stay the first member, since
   // the initialisers below read it.
   ConfigInputs const& in;
   ConfigSm& machine;
   // Each is made with what it reads and calls; one that refers to another
   // comes after it.
   NumberingMaps numbering{in};
   GlobalMirrors globals{in};
   BufferProfiles bufferProfiles{in};
   // Receives *this before the later members exist: its constructor may keep the reference, but a
   // call through it could reach an unbuilt collaborator.
   EcnCounters ecnCounters{in, numbering, *this};
   RateResolution rates{in};
   IntfChildren children{in, *this};
   // The call to intfConfigSms() runs during construction, so children must be declared earlier.
   TxQueueResolution txQueues{in, numbering, rates, children.intfConfigSms()};
   IntfStatusRouting intfStatus{in, numbering, rates, txQueues, *this};
   NamedMaps namedMaps{in};
   Reresolution reresolution{in, numbering, txQueues, *this};
   // Designated initialisers must follow the order in which the target struct declares its fields.
   ServicePolicies servicePolicies{{.config = in.config,
                                    .status = in.status,
                                    .qosAclConfig = in.qosAclConfig,
                                    .lagInputConfig = in.lagInputConfig,
                                    .hwStatus = in.hwStatus,
                                    .aclHwStatus = in.aclHwStatus,
                                    .policyMapCounters = in.policyMapCounters},
                                   *this};
   // The two need each other: this takes servicePolicies here, and ConfigSm's constructor hands
   // classMaps back through classMapAclVersionsIs. Being declared later, classMaps is destroyed
   // first, so the destructor of servicePolicies must not ask for ACL versions.
   ClassMapTypes classMaps{in, servicePolicies};
   PolicyMapChildren policyMaps{in, servicePolicies};
   PolicingChildren policing{in, numbering};
   PortSpeeds portSpeeds{*this};
   // QoS ACL flag sync child.
   ChildSlot<CliAclConfigSyncSm> cliAclConfigSyncSm;
};

}  // namespace Qos::Agent
