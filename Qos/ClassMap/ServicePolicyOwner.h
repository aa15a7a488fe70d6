#pragma once
// What a service-policy machine reads and asks of its owner: the entities
// it works on, the finders over all service policies, a port's LAG, the
// machine of another service policy, and the two neighbours it calls when
// they exist (the counter poller's clear, the class-map machines' ACL
// versions). The machine holds a raw pointer to it, which the owner clears
// when it lets the machine go.
#include <cstdint>
#include <optional>
#include <vector>

#include "Qos/ClassMap/ServicePolicyFound.h"
#include "Qos/Counters/PolicyMapCounters.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/Enums.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Lag/LagEntities.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"
#include "platform/Pelko/Types.h"
#include "platform/Plexa/IntfId.h"

namespace Qos::Agent {

class ServicePolicyConfigSm;

// The entities every service-policy machine shares, and the counter poller
// they clear through (none without one).
struct ServicePolicyInputs {
   Pelko::Ptr<Qos::Config const> config;
   Pelko::Ptr<Qos::Status> status;
   Pelko::Ptr<Qos::QosAclConfig const> qosAclConfig;
   Pelko::Ptr<Lag::Input::Config const> lagInputConfig;
   Pelko::Ptr<Qos::HwStatus const> hwStatus;
   Pelko::Ptr<Qos::AclHwStatus const> aclHwStatus;
   PolicyMapCountersHandle const* policyMapCounters = nullptr;
};

// The ACL version each class-map machine has seen of the access list its
// class-map matches (0 without one); none when no machine follows that
// class-map.
class ClassMapAclVersions {
public:
   virtual std::optional<Pelko::U64> aclCurrVersion(Qos::MapType type,
                                                    Pelko::String const& cmapName) const = 0;

protected:
   ~ClassMapAclVersions() = default;
};

// How far the moves that an interface walk of a service policy reads have
// come: the policies' interfaces and pairs of its map type and direction
// and the ports' LAGs. Equal stamps: nothing the walk reads has changed.
struct IntfWalkStamp {
   std::uint64_t index = 0;
   std::uint64_t group = 0;
   std::uint64_t lagInput = 0;
   friend bool operator==(IntfWalkStamp const&, IntfWalkStamp const&) = default;
};

class ServicePolicyOwner {
public:
   virtual ServicePolicyInputs const& servicePolicyInputs() const = 0;
   // An interface came to or left the configuration entry of `key`; heard
   // before the entry's machine acts on it. An owner that keeps no index
   // ignores it.
   virtual void configuredIntfChanged(Qos::ServicePolicyKey const& /*key*/,
                                      Plexa::IntfId const& /*intf*/) {}
   // The first configured service policy of that map type and direction
   // that lists the interface.
   virtual ServicePolicyFound findIntfServicePolicy(Plexa::IntfId const& intf, Qos::MapType type,
                                                    Qos::Direction direction) const = 0;
   // The first service-policy status of that map type and direction that
   // holds the pair {intf, lag}.
   virtual ServicePolicyFound findServicePolicyStatusWithIntf(Plexa::IntfId const& intf,
                                                              Plexa::IntfId const& lag,
                                                              Qos::MapType type,
                                                              Qos::Direction direction) const = 0;
   // The LAG the port is configured into; the empty id for none.
   virtual Plexa::IntfId getLagIntfId(Plexa::IntfId intf) const = 0;
   // The ports the LAG input configures into `lag`, in its order; a
   // peer-Ethernet port among its entries is a fatal assertion.
   virtual std::vector<Plexa::IntfId> lagPorts(Plexa::IntfId const& lag) const = 0;
   // Whether the status of a service policy of that map type and direction
   // that lists the LAG or one of its sub-interfaces holds the member
   // through it.
   virtual bool lagStatusHolds(Plexa::IntfId const& member, Plexa::IntfId const& lag,
                               Qos::MapType type, Qos::Direction direction) const = 0;
   // The stamp of what a walk of that map type and direction reads; none
   // when the owner does not keep track, and every walk then runs.
   virtual std::optional<IntfWalkStamp> intfWalkStamp(Qos::MapType /*type*/,
                                                      Qos::Direction /*direction*/) const {
      return std::nullopt;
   }
   // The machine of a service policy; null when none follows that key.
   virtual ServicePolicyConfigSm* servicePolicyConfigSm(Qos::ServicePolicyKey const& key) const = 0;
   // Null while there is no counter poller.
   virtual PolicyMapCounters* counterPollSm() const = 0;
   // Null while no class-map machines report their ACL versions.
   virtual ClassMapAclVersions const* classMapAclVersions() const = 0;

protected:
   ~ServicePolicyOwner() = default;
};

}  // namespace Qos::Agent
