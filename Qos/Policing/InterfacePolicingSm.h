#pragma once
// The configuration side of interface policing. It follows the resolved
// policing configuration and turns every committed change of an entry (its
// `uniqueId` written, the entry replaced or removed) into request records
// in the request set, which the request task (QosInterfacePolicingCodefSm)
// applies and answers in the response set; an answered request is
// withdrawn here. It writes no status itself but for the packet-size
// adjustment profiles, which it mirrors at once.
//
// The machine is the coordinator: its inputs, the follower of the
// configuration's entries, the start-up order, the request set and the
// response side; each family's requests are made by a collaborator of its
// private half (InterfacePolicingSmCollaborators.h, which only its own
// units include), which also answers the changes its owner tells it of
// (events()). The followers of the entries stay attached from
// construction to destruction, also while the machine is switched off.
#include <iosfwd>
#include <memory>
#include <string>

#include "Qos/Policing/InterfacePolicingEvents.h"
#include "Qos/Policing/InterfacePolicingInputs.h"
#include "Qos/Policing/PolicingRequestSink.h"
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/QosExport.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "model/InterfacePolicing/CodefRequests.h"
#include "model/InterfacePolicing/PolicingEntriesEntities.h"
#include "model/Qos/PolicingEntities.h"
#include "platform/Pelko/WorkCount.h"

namespace Qos::Agent {

class PolicingOwner;

class InterfacePolicingSm : public SmLifecycle<InterfacePolicingSm>, public PolicingRequestSink {
public:
   using Dir = InterfacePolicing::PolicerDir;
   using CurrId = Kiv::Optional<Qos::UniqueId>;
   using Inputs = InterfacePolicingInputs;

   // Constructs the machine (its start-up replay fills the request set)
   // and switches it on.
   static Pelko::Ptr<InterfacePolicingSm> InterfacePolicingSmIs(Inputs const& inputs);

   explicit InterfacePolicingSm(Inputs const& inputs);
   ~InterfacePolicingSm() override;

   Inputs const& inputs() const { return in_; }
   // The owner; null once the owner has let the machine go.
   PolicingOwner* configSm() const { return in_.configSm; }
   void configSmIs(PolicingOwner* owner) { in_.configSm = owner; }
   Pelko::Ptr<Qos::PolicingConfig const> const& config() const { return in_.config; }
   Pelko::Ptr<Qos::PolicingStatus> const& status() const { return in_.status; }
   Pelko::Ptr<InterfacePolicing::IntfPolicingCodefConfig> const& codefConfig() const {
      return in_.codefConfig;
   }
   Pelko::Ptr<InterfacePolicing::IntfPolicingCodefStatus const> const& codefStatus() const {
      return in_.codefStatus;
   }
   Pelko::Ptr<Qos::QosPolicingMap> const& qosPolicingMap() const { return in_.qosPolicingMap; }
   bool aggregateLag() const { return in_.aggregateLag; }

   // The start-up replay: profiles, policer instances, the interface
   // policers of the three directions, priority-group instances, then the
   // packet-size adjustment profiles. Each sync withdraws what the status
   // holds without configuration (or out of step with the LAG membership),
   // then requests what the status lacks or holds in another version.
   void handleInitialized();

   // The changes the machine reacts to, each answered by its collaborator.
   InterfacePolicingEvents& events();
   InterfacePolicingEvents const& events() const;

   // A response came or went: the very record answered leaves the request
   // set.
   void handleIntfPolicingCodefStatus(InterfacePolicing::CodefRequestPtr const& request);

   // Adds a request to the request set (traced and dropped without one).
   void addRequest(InterfacePolicing::CodefRequestPtr const& request) override;

   // Switching on again withdraws the requests answered meanwhile.
   void onNotificationActive(bool on);

   // Its address, as the head of its trace lines.
   std::string printedForm() const override;
   using PolicingRequestSink::tracer;
   // Work count: the requests added.
   static Pelko::WorkCount const& requestsMade();

   struct ConfigHooks {
      InterfacePolicingSm& sm;
      void onPolicerPktSizeAdjProfile(InterfacePolicing::PolicerPktSizeAdjProfileName const& name) {
         sm.events().handlePolicerPktSizeAdjProfile(name);
      }
   };
   struct ResponseHooks {
      InterfacePolicingSm& sm;
      void onResponse(InterfacePolicing::CodefRequestPtr const& request) {
         sm.handleIntfPolicingCodefStatus(request);
      }
   };

private:
   struct Collaborators;

   Inputs in_;
   // The followed two of the inputs.
   SmInput<Qos::PolicingConfig const> config_;
   SmInput<InterfacePolicing::IntfPolicingCodefStatus const> codefStatus_;
   std::unique_ptr<Collaborators> parts_;

public:
   using Rows = InputRows<InputRow<&InterfacePolicingSm::config_, ConfigHooks>,
                          InputRow<&InterfacePolicingSm::codefStatus_, ResponseHooks>>;
};

QOS_EXPORT Pelko::Ptr<InterfacePolicingSm> interfacePolicingSmFactory(
    InterfacePolicingSm::Inputs const& inputs);

}  // namespace Qos::Agent
