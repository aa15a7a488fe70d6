#pragma once
// The policy-map type machines built on entities of the test's own, a
// stand-in for their owner that records what they ask of it, and a
// simulated hardware agent that reports what it has programmed in the
// ACL-slice hardware status.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "Qos/PolicyMap/PolicyMapCommit.h"
#include "Qos/PolicyMap/PolicyMapTypeConfigSm.h"
#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/PolicingEntities.h"
#include "platform/Kiv/Dir.h"
#include "platform/Kiv/EventLoop.h"
#include "platform/Runa/TaskScheduler.h"

namespace PolicyMapTest {

using Qos::Agent::PolicyMapConfigSm;
using Qos::Agent::PolicyMapTypeConfigSm;

// Records, in one log, every call the machines make of their owner, the
// service policies and the counter poller.
class FakeHost : public Qos::Agent::PolicyMapHost,
                 public Qos::Agent::ServicePolicyUpdates,
                 public Qos::Agent::PolicyMapCounters {
public:
   FakeHost() { counters.is(this); }
   Qos::Agent::PolicyMapCountersHandle counters;
   std::set<Qos::ServicePolicyKey> servicePolicies;
   std::vector<std::string> calls;

   bool hasServicePolicy(Qos::ServicePolicyKey const& key) const override {
      return servicePolicies.count(key) != 0;
   }
   void updateServicePolicyVersion(Qos::MapType type, Pelko::String const& name) override {
      calls.push_back(fmt::format("servicePolicies {} {}", type, name));
   }
   void updateServicePolicyDP1Status(Qos::MapType type, Pelko::String const& name) override {
      calls.push_back(fmt::format("updateServicePolicyDP1Status {} {}", type, name));
   }
   void clearCounters(Qos::MapType type, Pelko::String const& name) override {
      calls.push_back(fmt::format("clearCounters {} {}", type, name));
   }
   void updateHwShadow(Qos::MapType type, Pelko::String const& name) override {
      calls.push_back(fmt::format("updateHwShadow {} {}", type, name));
   }
};

// The values a policy-map status takes, one after the other.
class VersionLog : public Pelko::Node {
public:
   explicit VersionLog(Pelko::Ptr<Qos::PolicyMapStatus> const& status)
       : status_(status), sub_(this, &record) {
      status_->publisher().subscriberAdd(&sub_, false);
   }
   std::vector<Pelko::U32> const& versions() const { return versions_; }

private:
   static void record(Pelko::Publisher const*, Pelko::Subscriber* sub, Pelko::FieldId attr,
                      void const*, void const*) {
      auto* log = static_cast<VersionLog*>(sub->owner());
      if (attr == Qos::PolicyMapStatus::Attr::version)
         log->versions_.push_back(log->status_->version());
   }
   Pelko::Ptr<Qos::PolicyMapStatus> status_;
   Pelko::Subscriber sub_;
   std::vector<Pelko::U32> versions_;
};

inline constexpr Qos::MapType mapTypes[] = {Qos::mapControlPlane_, Qos::mapQos_, Qos::mapPdp_};

class Fixture : public testing::Test {
protected:
   Fixture() {
      for (auto type : mapTypes) {
         qosAclConfig->pmapTypeIs(type);
         status->pmapTypeIs(type);
      }
      status->policingStatusIs();
      status->qosPolicingMapIs();
      aclHwStatus->pmapVersionQueueSupportedIs(true);
   }
   ~Fixture() override { typeSms.clear(); }

   Qos::Agent::PolicyMapEnv env() {
      return {.host = &host,
              .servicePolicies = &host,
              .policyMapCounters = &host.counters,
              .qosAclConfig = qosAclConfig,
              .status = status,
              .aclHwStatus = aclHwStatus,
              .aclSliceHwStatusDir = aclSliceDir,
              .scheduler = scheduler.ptr()};
   }
   // The loop run until idle: what waits for a change to be complete (the
   // policer change notifications) is done.
   static void run() { Kiv::EventLoop::instance().runUntilIdle(); }
   // The three type machines, made from the inputs as they stand.
   void build() {
      for (auto type : mapTypes)
         typeSms.push_back(
             PolicyMapTypeConfigSm::PolicyMapTypeConfigSmIs(env(), qosAclConfig->pmapType(type)));
   }
   PolicyMapTypeConfigSm& typeSm(Qos::MapType type) {
      return *typeSms.at(static_cast<std::size_t>(type));
   }
   Pelko::Ptr<PolicyMapConfigSm> sm(Qos::MapType type, std::string const& name) {
      return typeSm(type).pmapConfigSm(name);
   }

   Pelko::Ptr<Qos::PolicyMapConfig> configIs(Qos::MapType type, std::string const& name) {
      return qosAclConfig->pmapType(type)->pmapIs(name, type);
   }
   void configDel(Qos::MapType type, std::string const& name) {
      qosAclConfig->pmapType(type)->pmapDel(name);
   }
   // The producer's commit marker, written after the data.
   static void commit(Qos::PolicyMapConfig& config) { config.versionIs(config.version() + 1); }
   Pelko::Ptr<Qos::PolicyMapStatus> statusOf(Qos::MapType type, std::string const& name) {
      return status->pmapType(type)->pmap(name);
   }
   // The status's version; a failure (and 0) without status.
   Pelko::U32 versionOf(Qos::MapType type, std::string const& name) {
      auto const s = statusOf(type, name);
      if (!s) {
         ADD_FAILURE() << "no status of " << name << " of map type " << type;
         return 0;
      }
      return s->version();
   }

   // An input service policy of the QoS policy-map `name` stands.
   void inputServicePolicyIs(std::string const& name, bool present = true) {
      Qos::ServicePolicyKey const key{Qos::mapQos_, Qos::Direction::directionInput_, name};
      if (present)
         host.servicePolicies.insert(key);
      else
         host.servicePolicies.erase(key);
   }

   // The hardware agent: the entry of a QoS policy-map in an ACL slice.
   Pelko::Ptr<Qos::AclSliceHwStatus> sliceIs(std::string const& slice = "slice0") {
      auto existing = aclSliceDir->entryOf<Qos::AclSliceHwStatus>(slice);
      if (existing) return existing;
      auto made = Qos::AclSliceHwStatus::AclSliceHwStatusIs(slice);
      aclSliceDir->entryIs(slice, made);
      return made;
   }
   Pelko::Ptr<Qos::PolicyMapHwStatus> hwEntryIs(
       std::string const& name, std::string const& slice = "slice0",
       Qos::Direction dir = Qos::Direction::directionInput_) {
      return sliceIs(slice)->pmapTypeIs(Qos::mapQos_)->pmapIs(Qos::PolicyMapHwStatusKey{dir, name});
   }
   // Programmed `version` (valid), as the hardware agent writes it.
   void ack(std::string const& name, Pelko::U32 version, std::string const& slice = "slice0") {
      auto entry = hwEntryIs(name, slice);
      entry->versionIs(version);
      entry->validIs(true);
   }

   FakeHost host;
   Pelko::Ptr<Qos::QosAclConfig> qosAclConfig = Qos::QosAclConfig::QosAclConfigIs("qosAclConfig");
   Pelko::Ptr<Qos::Status> status = Qos::Status::StatusIs("status");
   Pelko::Ptr<Qos::AclHwStatus> aclHwStatus = Qos::AclHwStatus::AclHwStatusIs("global");
   Pelko::Ptr<Kiv::Dir> aclSliceDir = Kiv::Dir::DirIs("slice");
   Pelko::Ptr<Runa::TaskScheduler> scheduler = Runa::TaskScheduler::TaskSchedulerIs("Qos");
   std::vector<Pelko::Ptr<PolicyMapTypeConfigSm>> typeSms;
};

}  // namespace PolicyMapTest
