#pragma once
// What the configuration state machine's children may ask of it: the
// re-resolutions their changes call for, the LAG of a port, the shared
// shaping numbers of a LAG and read access to the inputs. Children hold a
// raw pointer to it, which the owner clears when it lets them go.
#include "Qos/ClassMap/ServicePolicyFound.h"
#include "Qos/Config/ConfigInputs.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

class ConfigOwner {
public:
   virtual ConfigInputs const& inputs() const = 0;
   // The interface's status re-resolved from its configuration.
   virtual void updateIntfStatus(Plexa::IntfId intf) = 0;
   // The interface's queue statuses (and its LAG members') recomputed.
   virtual void handleLagForTxQueues(Plexa::IntfId intf) = 0;
   virtual void updateCosRewrite() = 0;
   virtual void updateEcnCounterIntfStatus(Plexa::IntfId intf) = 0;
   virtual void handlePfcPortConfigDeletion(Plexa::IntfId intf) = 0;
   virtual void handleSchedulerCompensation(Plexa::IntfId intf) = 0;
   // The LAG the port is a member of; the empty id for none.
   virtual Plexa::IntfId getLagIntfId(Plexa::IntfId intf) const = 0;
   // The LAG's sub-interfaces sharing its shaping; null when none.
   virtual Pelko::Ptr<Qos::LagToLagSubIntfNumMap> lagToSharedShapingLagSubIntfMap(
       Plexa::IntfId const& lag) const = 0;
   // The first configured service policy of that map type and direction
   // that lists the interface.
   virtual ServicePolicyFound findIntfServicePolicy(Plexa::IntfId const& intf, Qos::MapType type,
                                                    Qos::Direction direction) const = 0;
   // The pair joins (add) or leaves the status of the service policy of
   // `key`; false when no machine follows that key.
   virtual bool servicePolicyIntfIs(Qos::ServicePolicyKey const& key, Plexa::IntfId const& member,
                                    Plexa::IntfId const& lag, bool add) = 0;

protected:
   ~ConfigOwner() = default;
};

}  // namespace Qos::Agent
