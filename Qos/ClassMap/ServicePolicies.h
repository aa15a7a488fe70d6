#pragma once
// The configuration state machine's service policies: one machine per
// service-policy configuration entry, the start-up reconciliation of the
// statuses an earlier run left, and the finders the machines and the LAG
// membership children ask which service policy holds an interface.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "Qos/ClassMap/ServicePolicyConfigSm.h"
#include "Qos/ClassMap/ServicePolicyIndex.h"
#include "Qos/ClassMap/ServicePolicyOwner.h"
#include "Qos/ClassMap/ServicePolicyUpdates.h"
#include "Qos/Sm/FunctionRef.h"
#include "Qos/Sm/SmCollections.h"

namespace Qos::Agent {

// What the owner of the collection answers for it.
class ServicePolicyHost {
public:
   virtual Plexa::IntfId getLagIntfId(Plexa::IntfId intf) const = 0;
   // The ports the LAG input configures into `lag`, in its order; a
   // peer-Ethernet port among the input's entries is a fatal assertion.
   virtual std::vector<Plexa::IntfId> lagPorts(Plexa::IntfId const& lag) const = 0;
   // Moves on with every change of a port's LAG; none while the host does
   // not keep track.
   virtual std::optional<std::uint64_t> lagInputGeneration() const = 0;

protected:
   ~ServicePolicyHost() = default;
};

class ServicePolicies final : public ServicePolicyOwner, public ServicePolicyUpdates {
public:
   using Machines = KeyedChildren<Qos::ServicePolicyKey, ServicePolicyConfigSm>;

   ServicePolicies(ServicePolicyInputs in, ServicePolicyHost const& host)
       : in_(std::move(in)), host_(host), index_(in_) {}
   ServicePolicies(ServicePolicies const&) = delete;
   ServicePolicies& operator=(ServicePolicies const&) = delete;

   // One machine per configuration entry, on the activity manager's clock:
   // made when the entry comes, prepared (its status goes) and retired when
   // it goes or is replaced by another entity. The owner has given the
   // change to the index first (servicePolicyConfigIndexed).
   void handleServicePolicyConfig(Qos::ServicePolicyKey const& key);
   // The entry of `key` came, went or was replaced: taken into the index
   // (also while the owner is a zombie and makes no machine).
   void servicePolicyConfigIndexed(Qos::ServicePolicyKey const& key) {
      index_.configEntryChanged(key);
   }
   Pelko::Ptr<ServicePolicyConfigSm> servicePolicyConfigSmIs(
       ServicePolicyOwner* configSm, Qos::ServicePolicyKey const& key,
       Pelko::Ptr<Qos::ServicePolicyConfig const> const& servicePolicyConfig,
       Pelko::Ptr<Kiv::Clock const> const& clock);
   Pelko::Ptr<ServicePolicyConfigSm> servicePolicyConfigSmDel(Qos::ServicePolicyKey const& key) {
      return machines_.del(key);
   }
   std::size_t servicePolicyConfigSmSize() const { return machines_.size(); }
   Machines const& machines() const { return machines_; }

   // Start-up: the pairs recorded by an earlier run checked against the
   // LAG and service-policy configuration, the machines made, and the
   // input version raised where a policy-map's classes or named policers
   // changed meanwhile.
   void initServicePolicyCfg();
   // Start-up, last: every named-policer status with configuration takes
   // the configuration's unique id.
   void resetNamedPolicerStatuses();

   // The LAG membership children's moves: the pair joins (add) or leaves
   // the status of the service policy of `key`; false when no machine
   // follows that key.
   bool servicePolicyIntfIs(Qos::ServicePolicyKey const& key, Plexa::IntfId const& member,
                            Plexa::IntfId const& lag, bool add);

   void updateServicePolicyVersion(Qos::MapType type, Pelko::String const& pmapName) override;
   void updateServicePolicyDP1Status(Qos::MapType type, Pelko::String const& pmapName) override;

   // The neighbour that is called when it exists.
   void classMapAclVersionsIs(ClassMapAclVersions const* versions) { aclVersions_ = versions; }

   // Switching and tear-down (no machine prepares to die: the statuses
   // stay for the next start). The index follows while the machines do
   // and is followed before them, so it has taken a change in before a
   // machine acts on it; while off, the finders walk.
   void notificationActiveIs(bool on);
   void servicePolicyConfigSmDelAll();

   // Service policies and interfaces looked at by the finders and the
   // machines' interface walks, for the work checks.
   static Pelko::WorkCount const& intfsVisited() { return ServicePolicyIndex::visits(); }

   // What the machines ask.
   ServicePolicyInputs const& servicePolicyInputs() const override { return in_; }
   void configuredIntfChanged(Qos::ServicePolicyKey const& key,
                              Plexa::IntfId const& intf) override {
      index_.configIntfChanged(key, intf);
   }
   ServicePolicyFound findIntfServicePolicy(Plexa::IntfId const& intf, Qos::MapType type,
                                            Qos::Direction direction) const override;
   ServicePolicyFound findServicePolicyStatusWithIntf(Plexa::IntfId const& intf,
                                                      Plexa::IntfId const& lag, Qos::MapType type,
                                                      Qos::Direction direction) const override;
   Plexa::IntfId getLagIntfId(Plexa::IntfId intf) const override {
      return host_.getLagIntfId(intf);
   }
   bool lagStatusHolds(Plexa::IntfId const& member, Plexa::IntfId const& lag, Qos::MapType type,
                       Qos::Direction direction) const override;
   std::vector<Plexa::IntfId> lagPorts(Plexa::IntfId const& lag) const override {
      return host_.lagPorts(lag);
   }
   // Every configured service policy, whatever its map type and direction,
   // that lists `lag` or one of its sub-interfaces, with the interface it
   // lists, in the configuration's order.
   void forEachLagListing(
       Plexa::IntfId const& lag,
       FunctionRef<void(Qos::ServicePolicyKey const&, Plexa::IntfId const&)> fn) const;
   std::optional<IntfWalkStamp> intfWalkStamp(Qos::MapType type,
                                              Qos::Direction direction) const override;
   ServicePolicyConfigSm* servicePolicyConfigSm(Qos::ServicePolicyKey const& key) const override {
      return machines_.find(key).ptr();
   }
   PolicyMapCounters* counterPollSm() const override {
      return in_.policyMapCounters ? in_.policyMapCounters->get() : nullptr;
   }
   ClassMapAclVersions const* classMapAclVersions() const override { return aclVersions_; }

private:
   // Step 1 of the start-up: the stale pairs and statuses removed.
   void reconcileStatusIntfs();
   // Whether the recorded pair still stands, and else why not; `found`
   // names the service policy that lists its interface now. Traces the
   // outcome.
   enum class PairOutcome { stands, lagChanged, unlisted, moved };
   PairOutcome pairStands(Qos::ServicePolicyKey const& key, Qos::IntfPairKey const& pair,
                          ServicePolicyFound& found) const;

   ServicePolicyInputs in_;
   ServicePolicyHost const& host_;
   ServicePolicyIndex index_;
   Machines machines_;
   ClassMapAclVersions const* aclVersions_ = nullptr;
};

}  // namespace Qos::Agent
