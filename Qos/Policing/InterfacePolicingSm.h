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
// configuration's entries, the start-up order and the routing of changes;
// each family's requests are made by a collaborator of its private half.
// The followers of the entries stay attached from construction to
// destruction, also while the machine is switched off.
#include <iosfwd>
#include <memory>
#include <string>

#include "Qos/Sm/FunctionRef.h"
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/QosExport.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "model/InterfacePolicing/CodefRequests.h"
#include "model/InterfacePolicing/PolicingEntriesEntities.h"
#include "model/Qos/PolicingEntities.h"
#include "platform/Kiv/Optional.h"
#include "platform/Pelko/WorkCount.h"
#include "platform/Trace/Facility.h"

namespace Qos::Agent {

class PolicingOwner;

class InterfacePolicingSm : public SmLifecycle<InterfacePolicingSm> {
public:
   using Dir = InterfacePolicing::PolicerDir;
   using CurrId = Kiv::Optional<Qos::UniqueId>;

   // What it is made with; a machine made with equal inputs (entities by
   // identity) is kept, one made with others replaced.
   struct Inputs {
      PolicingOwner* configSm = nullptr;
      Pelko::Ptr<Qos::PolicingConfig const> config;
      Pelko::Ptr<Qos::PolicingStatus> status;
      Pelko::Ptr<InterfacePolicing::IntfPolicingCodefConfig> codefConfig;
      Pelko::Ptr<InterfacePolicing::IntfPolicingCodefStatus const> codefStatus;
      Pelko::Ptr<Qos::QosPolicingMap> qosPolicingMap;
      bool aggregateLag = false;
      friend bool operator==(Inputs const&, Inputs const&) = default;
   };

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
   // packet-size adjustment profiles.
   void handleInitialized();
   // Its steps: each withdraws what the status holds without
   // configuration (or out of step with the LAG membership), then requests
   // what the status lacks or holds in another version.
   void doPolicerProfileSync();
   void doPolicerInstanceSync();
   void doIntfPolicerSync();
   void doIntfPolicerOutputSync();
   void doIntfPolicerCpuSync();
   void doPriorityGroupInstanceSync();
   void handlePolicerPktSizeAdjProfile();

   // The interface policer configured for `key` in direction `dir` applied
   // by the LAG rules; withdrawn, exactly as the status holds it, an input
   // policer's counter baseline with it.
   void handleIntfPolicerChange(Qos::IntfPairKey const& key, Dir dir);
   void handleIntfPolicerDeletion(Qos::IntfPairKey const& key, Dir dir);
   void handleIntfPolicingShadowDeletion(Qos::IntfPairKey const& key, Dir dir);

   // The collection rules: an entry replaced (currId: the new entry's
   // uniqueId) or removed (none); an entry committed.
   void handleProfileConfig(InterfacePolicing::PolicerName const& name, CurrId currId);
   void handlePolicerInstance(InterfacePolicing::PolicerName const& name, CurrId currId);
   void handlePriorityGroupInstance(InterfacePolicing::PolicerName const& name, CurrId currId);
   void handleIntfPolicer(Qos::IntfPairKey const& key, Dir dir, CurrId currId);
   void handleProfileConfigChange(InterfacePolicing::PolicerName const& name);
   void handlePolicerInstanceChange(InterfacePolicing::PolicerName const& name);
   void handlePriorityGroupInstanceChange(InterfacePolicing::PolicerName const& name);
   // A delete request for what the status holds of the name; nothing (not
   // even a trace) while it holds nothing.
   void handleProfileDeletion(InterfacePolicing::PolicerName const& name);
   void handlePolicerInstanceDeletion(InterfacePolicing::PolicerName const& name);
   void handlePriorityGroupInstanceDeletion(InterfacePolicing::PolicerName const& name);
   void handlePolicerPktSizeAdjChange(InterfacePolicing::PolicerPktSizeAdjProfileName const& name);
   void handlePolicerPktSizeAdjProfile(InterfacePolicing::PolicerPktSizeAdjProfileName const& name);

   // fn(key, direction) for every configured interface-policer key carried
   // by `intf` (a port, or a LAG), the input direction's first.
   void configuredKeysOf(Plexa::IntfId const& intf,
                         FunctionRef<void(Qos::IntfPairKey const&, Dir)> fn) const;

   // A response came or went: the very record answered leaves the request
   // set.
   void handleIntfPolicingCodefStatus(InterfacePolicing::CodefRequestPtr const& request);

   // Adds a request to the request set (traced and dropped without one).
   void addRequest(InterfacePolicing::CodefRequestPtr const& request);

   // Switching on again withdraws the requests answered meanwhile.
   void onNotificationActive(bool on);

   // Its address, as the head of its trace lines.
   std::string printedForm() const;
   // The trace facility ("QosSm").
   static Trace::Facility& tracer();
   // Work counts: the requests added, and the entries (configured,
   // applied, LAG ports) the handlers and start-up syncs look at.
   static Pelko::WorkCount const& requestsMade();
   static Pelko::WorkCount& entriesVisited();

   struct ConfigHooks {
      InterfacePolicingSm& sm;
      void onPolicerPktSizeAdjProfile(InterfacePolicing::PolicerPktSizeAdjProfileName const& name) {
         sm.handlePolicerPktSizeAdjProfile(name);
      }
   };
   struct ResponseHooks {
      InterfacePolicingSm& sm;
      void onResponse(InterfacePolicing::CodefRequestPtr const& request) {
         sm.handleIntfPolicingCodefStatus(request);
      }
   };

private:
   struct Parts;

   Inputs in_;
   // The followed two of the inputs.
   SmInput<Qos::PolicingConfig const> config_;
   SmInput<InterfacePolicing::IntfPolicingCodefStatus const> codefStatus_;
   std::unique_ptr<Parts> parts_;

public:
   using Rows = InputRows<InputRow<&InterfacePolicingSm::config_, ConfigHooks>,
                          InputRow<&InterfacePolicingSm::codefStatus_, ResponseHooks>>;
};

QOS_EXPORT Pelko::Ptr<InterfacePolicingSm> interfacePolicingSmFactory(
    InterfacePolicingSm::Inputs const& inputs);

}  // namespace Qos::Agent
