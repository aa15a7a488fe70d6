#pragma once
// Interface status: the routing of a change of any interface to the
// statuses it determines (a LAG's and a LAG sub-interface's land on their
// members), the writing of one status from the configuration pair that
// applies, the default trust, the shaping a LAG shares among its members
// with one LAG shaping child per LAG, and the scheduler-group statuses.
#include <unordered_set>
#include <vector>

#include "Qos/Config/ConfigInputs.h"
#include "Qos/Config/ConfigOwner.h"
#include "Qos/Config/children/LagShapingSm.h"
#include "Qos/Sm/SmCollections.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/ConfigEntities.h"
#include "platform/Bridging/BridgingEntities.h"
#include "platform/Interface/InterfaceEntities.h"
#include "platform/Kiv/Collections.h"
#include "platform/Pelko/DeliveryEndTask.h"
#include "platform/Pelko/WorkCount.h"

namespace Qos::Agent {

class Numbering;
class IntfRates;
class TxQueuePopulation;

class IntfStatusRouting {
public:
   IntfStatusRouting(ConfigInputs const& in, Numbering& numbering, IntfRates const& rates,
                     TxQueuePopulation& txQueues, ConfigOwner& owner)
       : in_(in), numbering_(numbering), rates_(rates), txQueues_(txQueues), owner_(owner) {}
   IntfStatusRouting(IntfStatusRouting const&) = delete;
   IntfStatusRouting& operator=(IntfStatusRouting const&) = delete;

   void updateIntfStatus(Plexa::IntfId intf);
   // A re-resolution asked by a child or another collaborator. While a
   // delivery is in progress the interfaces asked are collected, each once
   // in the order first asked, and re-resolved when the outermost delivery
   // ends: however many of an interface's inputs one reaction changes, its
   // status is populated once, from the inputs as the reaction left them.
   void updateIntfStatusAsked(Plexa::IntfId const& intf);
   // Interface statuses populated (configured or not).
   static Pelko::WorkCount const& populations();
   // null intfConfig: the unconfigured-interface rules.
   void populateStatus(Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                       Pelko::Ptr<Bridging::SwitchIntfConfig const> const& switchIntfConfig,
                       Plexa::IntfId intf, bool lagMember);
   // The status an interface without configuration gets when it is neither
   // a switch port nor a LAG member.
   void populateStatusUnconfigured(Plexa::IntfId const& intfId);
   // Withdraws the interface's PFC port status.
   void handlePfcPortConfigDeletion(Plexa::IntfId intf);

   // The trust mode an interface gets by default.
   Qos::TrustMode obtainDefaultTrust(
       Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
       Pelko::Ptr<Bridging::SwitchIntfConfig const> const& switchIntfConfig,
       Plexa::IntfId intfId) const;

   // A LAG's shape rate as one member gets it: resolved against the
   // member's ceiling and, when shared, divided among the listed members.
   Qos::ShapeRate lagMemberShapeRate(Plexa::IntfId const& intfId,
                                     Pelko::Ptr<Qos::IntfConfig const> const& lagIntfConfig);
   // One LAG shaping child per LAG whose members got a shape rate; the
   // factory hands back the child of the same status and refuses another.
   Pelko::Ptr<LagShapingSm> lagShapingSmIs(
       Pelko::Ptr<Interface::EthLagIntfStatus const> const& lagIntfStatus);
   void lagShapingSmDel(Plexa::IntfId const& lagIntfId);
   Pelko::Ptr<LagShapingSm> lagShapingSm(Plexa::IntfId const& lagIntfId) const {
      return lagShapingSm_.find(lagIntfId);
   }
   void lagShapingSmNotificationActiveIs(bool on) { lagShapingSm_.notificationActiveIs(on); }
   // Tear-down: no child calls back any more.
   void lagShapingSmDelAll();

   // An interface's scheduler-group statuses from its configuration; groups
   // no longer configured go with their sub-interface numbering entries.
   void populateSchedulerGroups(Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                                Plexa::IntfId intf);
   // Numbering entries looked at for the groups that leave a status.
   static Pelko::WorkCount const& groupNumberingVisited();

   // Interfaces whose status was written since construction.
   void verifiedIntfStatusIs(Plexa::IntfId const& intfId, bool verified) {
      verifiedIntfStatus_.set(intfId, verified);
   }
   bool verifiedIntfStatus(Plexa::IntfId const& intfId) const {
      bool const* v = verifiedIntfStatus_.find(intfId);
      return v && *v;
   }

private:
   void defaultStatusIs(Plexa::IntfId const& intfId, Qos::TrustMode trust);
   void updateLagSubIntfStatus(Plexa::IntfId const& intf);
   void updateLagStatus(Plexa::IntfId const& lag);
   void updateLagMemberStatus(Plexa::IntfId const& intf, Plexa::IntfId const& lag);
   void updatePortStatus(Plexa::IntfId const& intf);
   void populateConfiguredStatus(Qos::IntfConfig const& cfg,
                                 Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                                 Plexa::IntfId const& intf, bool lagMember,
                                 Qos::TrustMode defaultTrust);
   void populateUnconfiguredStatus(
       Pelko::Ptr<Bridging::SwitchIntfConfig const> const& switchIntfConfig,
       Plexa::IntfId const& intf, bool lagMember, Qos::TrustMode defaultTrust);
   Pelko::Ptr<Pfc::PortConfig const> enabledOwnPfc(Plexa::IntfId const& intf) const;
   Qos::TrustMode classificationTrust(Plexa::IntfId const& intf, Qos::TrustMode trust) const;
   void askedRun();
   void askedClear();

   ConfigInputs const& in_;
   Numbering& numbering_;
   IntfRates const& rates_;
   TxQueuePopulation& txQueues_;
   ConfigOwner& owner_;
   KeyedChildren<Plexa::IntfId, LagShapingSm> lagShapingSm_;
   Kiv::HashedColl<Plexa::IntfId, bool> verifiedIntfStatus_;
   // The re-resolutions put off to the end of the delivery; last, so that
   // the task leaves the queue before the rest goes.
   std::vector<Plexa::IntfId> asked_;
   std::unordered_set<Plexa::IntfId> askedSet_;
   Pelko::DeliveryEndCall<IntfStatusRouting, &IntfStatusRouting::askedRun,
                          &IntfStatusRouting::askedClear>
       askedRun_{*this};
};

}  // namespace Qos::Agent
