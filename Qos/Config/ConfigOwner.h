#pragma once
// What the configuration state machine's children may ask of it: the
// re-resolutions their changes call for, the LAG of a port, the shared
// shaping numbers of a LAG and read access to the inputs. Children hold a
// raw pointer to it, which the owner clears when it lets them go.
#include <vector>

#include "Qos/ClassMap/ServicePolicyFound.h"
#include "Qos/Config/ConfigInputs.h"
#include "Qos/Sm/FunctionRef.h"
#include "model/InterfacePolicing/Enums.h"
#include "model/Qos/IntfPairKey.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

class ConfigOwner {
public:
   virtual ConfigInputs const& inputs() const = 0;
   // The interface's status re-resolved from its configuration.
   virtual void updateIntfStatus(Plexa::IntfId intf) = 0;
   // The interface's queue statuses (and its LAG members') recomputed.
   virtual void handleLagForTxQueues(Plexa::IntfId intf) = 0;
   // While held, the recomputations asked are collected and each runs once
   // when the last hold ends (inside a delivery: when the delivery ends).
   // An owner that computes at once ignores it.
   virtual void txQueuesHeldIs(bool /*held*/) {}
   // The port's LAG in the LAG input changed; heard before the port's
   // membership acts on it. An owner that keeps no index ignores it.
   virtual void lagInputPortChanged(Plexa::IntfId /*port*/) {}
   virtual void updateCosRewrite() = 0;
   virtual void updateEcnCounterIntfStatus(Plexa::IntfId intf) = 0;
   virtual void handlePfcPortConfigDeletion(Plexa::IntfId intf) = 0;
   virtual void handleSchedulerCompensation(Plexa::IntfId intf) = 0;
   // The LAG the port is a member of; the empty id for none.
   virtual Plexa::IntfId getLagIntfId(Plexa::IntfId intf) const = 0;
   // The sub-interfaces of `parent` that have a configuration entry. An
   // owner that keeps no index walks the configuration.
   virtual std::vector<Plexa::IntfId> configuredSubIntfs(Plexa::IntfId const& parent) const {
      std::vector<Plexa::IntfId> subs;
      if (!inputs().config) return subs;
      inputs().config->intfConfigForEach([&](Plexa::IntfId const& intf, auto const&) {
         if (Plexa::SubIntfId::isSubIntfId(intf) && Plexa::SubIntfId::parentIntfId(intf) == parent)
            subs.push_back(intf);
      });
      return subs;
   }
   // The LAG's sub-interfaces sharing its shaping; null when none.
   virtual Pelko::Ptr<Qos::LagToLagSubIntfNumMap> lagToSharedShapingLagSubIntfMap(
       Plexa::IntfId const& lag) const = 0;
   // The first configured service policy of that map type and direction
   // that lists the interface.
   virtual ServicePolicyFound findIntfServicePolicy(Plexa::IntfId const& intf, Qos::MapType type,
                                                    Qos::Direction direction) const = 0;
   // Every configured service policy, whatever its map type and direction,
   // that lists the LAG or one of its sub-interfaces, with the interface it
   // lists, in the configuration's order.
   virtual void forEachServicePolicyOfLag(
       Plexa::IntfId const& lag,
       FunctionRef<void(Qos::ServicePolicyKey const&, Plexa::IntfId const&)> fn) const = 0;
   // The pair joins (add) or leaves the status of the service policy of
   // `key`; false when no machine follows that key.
   virtual bool servicePolicyIntfIs(Qos::ServicePolicyKey const& key, Plexa::IntfId const& member,
                                    Plexa::IntfId const& lag, bool add) = 0;
   // The interface policer configured for the pair in that direction
   // applied, or what was applied for it withdrawn; passed over while no
   // interface-policing machine stands.
   virtual void handleIntfPolicerChange(Qos::IntfPairKey const& /*pair*/,
                                        InterfacePolicing::PolicerDir /*dir*/) {}
   virtual void handleIntfPolicerDeletion(Qos::IntfPairKey const& /*pair*/,
                                          InterfacePolicing::PolicerDir /*dir*/) {}
   // fn(key, direction) for every configured interface-policer key the
   // interface carries (a port: its own and its sub-interfaces'; a LAG: its
   // own and its sub-interfaces'); none while no interface-policing machine
   // stands.
   virtual void intfPolicerKeysOf(
       Plexa::IntfId const& /*intf*/,
       FunctionRef<void(Qos::IntfPairKey const&, InterfacePolicing::PolicerDir)> /*fn*/) const {}
   // The interface's membership in the interface sets of the packet-size
   // adjustment profiles brought up to date.
   virtual void updatePolicerPktSizeAdjProfileToIntfMap(Plexa::IntfId /*intf*/) {}

protected:
   ~ConfigOwner() = default;
};

// Holds the owner's queue recomputations for its own lifetime; a machine
// that asks several times while it starts takes one.
class TxQueuesHold {
public:
   explicit TxQueuesHold(ConfigOwner* owner) : owner_(owner) {
      if (owner_) owner_->txQueuesHeldIs(true);
   }
   TxQueuesHold(TxQueuesHold const&) = delete;
   TxQueuesHold& operator=(TxQueuesHold const&) = delete;
   // Runs what was asked; nothing while an exception leaves the scope.
   ~TxQueuesHold() noexcept(false) {
      if (owner_) owner_->txQueuesHeldIs(false);
   }

private:
   ConfigOwner* owner_;
};

}  // namespace Qos::Agent
