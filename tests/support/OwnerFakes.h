/*
 * Lets a collaborator or child be tested without its real owner, by answering its questions from
 * plain fields and writing its requests down as text. A question is looked up by interface name
 * through FakeAnswers::of, which falls back to a default when the test has set nothing. A request
 * only adds a line to the log and changes no answer, so a test that wants later questions to
 * reflect it must set the fields itself. The fakes that log hold the log by reference, so it has
 * to be created first and outlive them.
 */
#pragma once
// Fakes of the narrow interfaces through which collaborators and children
// reach their owners, for testing a piece alone. Every call that asks for an
// effect is written down in a CallLog, as its name and its arguments
// ("updateIntfStatus Ethernet1"), in the order made; several fakes may
// share one log, so that a test sees the order across interfaces. Queries
// answer from public fields a test sets, and are not written down.
#include <fmt/format.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Qos/ClassMap/ServicePolicyOwner.h"
#include "Qos/ClassMap/ServicePolicyUpdates.h"
#include "Qos/Config/ConfigOwner.h"
#include "Qos/Config/IntfRates.h"
#include "Qos/Config/Numbering.h"
#include "Qos/Config/TxQueuePopulation.h"

namespace QosTest {

// Plain text lines make a failed comparison easy to read. A test usually acts, compares take()
// with the expected lines, and acts again, so each comparison covers only the newest calls.
struct CallLog {
   std::vector<std::string> calls;

   // Appends each argument after a space, from left to right, so the arguments 5 and true after
   // Ethernet1 give "updateIntfToSubIntfNumMap Ethernet1 5 true". Without arguments the line is
   // the bare name. An empty text still adds its space, so the line then ends in a blank or holds
   // two in a row. Each argument type needs an fmt formatter.
   template <class... Args>
   void add(char const* call, Args const&... args) {
      std::string line = call;
      ((line += fmt::format(" {}", args)), ...);
      calls.push_back(std::move(line));
   }
   // The calls since the last look, then forgotten.
   std::vector<std::string> take() { return std::exchange(calls, {}); }
};

namespace FakeAnswers {
// The answer kept for an interface; `none` for any other.
template <class V>
V of(std::map<std::string, V> const& answers, Plexa::IntfId const& intf, V none = {}) {
   // Looks up by the text of the interface and returns a copy. Without a given fallback the result
   // is a default-made value, such as a null pointer, an empty list or a default id.
   auto const it = answers.find(intf.stringValue());
   return it == answers.end() ? none : it->second;
}
// Map types appear in the log and in lookup keys as their number, so expected lines have to be
// built from the number too.
inline int number(Qos::MapType type) {
   return static_cast<int>(type);
}
}  // namespace FakeAnswers

// The owner as the parts of the configuration machine see it. All answers start out empty: until a
// test fills the fields, no port has a LAG and no service policy is known.
class FakeConfigOwner : public Qos::Agent::ConfigOwner {
public:
   explicit FakeConfigOwner(CallLog& log) : log_(log) {}

   // Gives a reference to the public field, so a test may fill it after making the fake, and a
   // piece that keeps the reference sees later changes.
   Qos::Agent::ConfigInputs const& inputs() const override { return configInputs; }
   void updateIntfStatus(Plexa::IntfId intf) override { log_.add("updateIntfStatus", intf); }
   void handleLagForTxQueues(Plexa::IntfId intf) override {
      log_.add("handleLagForTxQueues", intf);
   }
   void updateCosRewrite() override { log_.add("updateCosRewrite"); }
   void updateEcnCounterIntfStatus(Plexa::IntfId intf) override {
      log_.add("updateEcnCounterIntfStatus", intf);
   }
   void handlePfcPortConfigDeletion(Plexa::IntfId intf) override {
      log_.add("handlePfcPortConfigDeletion", intf);
   }
   void handleSchedulerCompensation(Plexa::IntfId intf) override {
      log_.add("handleSchedulerCompensation", intf);
   }
   // A port without an entry gets a default-made id, which stands for being in no LAG.
   Plexa::IntfId getLagIntfId(Plexa::IntfId intf) const override {
      return FakeAnswers::of(lagOf, intf);
   }
   Pelko::Ptr<Qos::LagToLagSubIntfNumMap> lagToSharedShapingLagSubIntfMap(
       Plexa::IntfId const& lag) const override {
      return FakeAnswers::of(sharedShaping, lag);
   }
   // The map type and the direction are not looked at: what is stored for an interface is the
   // answer for any type and direction.
   Qos::Agent::ServicePolicyFound findIntfServicePolicy(Plexa::IntfId const& intf, Qos::MapType,
                                                        Qos::Direction) const override {
      return FakeAnswers::of(servicePolicyOf, intf);
   }
   // Calls back in the order in which the test listed the entries, and not at all for a LAG
   // without an entry. The callback must not change the list of that LAG, as the loop is still
   // walking it.
   void forEachServicePolicyOfLag(
       Plexa::IntfId const& lag,
       Qos::Agent::FunctionRef<void(Qos::ServicePolicyKey const&, Plexa::IntfId const&)> fn)
       const override {
      auto const it = lagListings.find(lag.stringValue());
      if (it == lagListings.end()) return;
      for (auto const& [key, listed] : it->second) fn(key, listed);
   }
   // Both a request and a question: the call is logged first, and then the result tells whether
   // the key is among the known ones. A refused call therefore shows in the log as well. Neither
   // adding nor removing changes the set of known keys.
   bool servicePolicyIntfIs(Qos::ServicePolicyKey const& key, Plexa::IntfId const& member,
                            Plexa::IntfId const& lag, bool add) override {
      // The flag is written as the word add or remove, while FakeNumbering logs its flags as true
      // or false.
      log_.add("servicePolicyIntfIs", key, member, lag, add ? "add" : "remove");
      return knownServicePolicies.count(key) > 0;
   }

   Qos::Agent::ConfigInputs configInputs;
   // The keys here and in the maps below are the text of the id, as stringValue() gives it.
   std::map<std::string, Plexa::IntfId> lagOf;  // port name -> LAG
   std::map<std::string, Pelko::Ptr<Qos::LagToLagSubIntfNumMap>> sharedShaping;
   std::map<std::string, Qos::Agent::ServicePolicyFound> servicePolicyOf;
   // LAG name -> the service policies listing it or its sub-interfaces.
   std::map<std::string, std::vector<std::pair<Qos::ServicePolicyKey, Plexa::IntfId>>> lagListings;
   std::set<Qos::ServicePolicyKey> knownServicePolicies;

private:
   CallLog& log_;
};

// The update calls do not touch the maps that the queries read. After updateIntfToLagMap, for
// example, getLagIntfId still gives what the test put into lagOf.
class FakeNumbering : public Qos::Agent::Numbering {
public:
   explicit FakeNumbering(CallLog& log) : log_(log) {}

   void updateIntfToLagMap(Plexa::IntfId intfId, Plexa::IntfId lagIntfId) override {
      log_.add("updateIntfToLagMap", intfId, lagIntfId);
   }
   void updateIntfToSubIntfNumMap(Plexa::IntfId intfId, Pelko::U32 subIntfNum, bool add) override {
      log_.add("updateIntfToSubIntfNumMap", intfId, subIntfNum, add);
   }
   void updateIntfSchGroupToSubIntfNumMap(Plexa::IntfId intfId, Pelko::String const& group,
                                          Pelko::U32 subIntfNum, bool add) override {
      log_.add("updateIntfSchGroupToSubIntfNumMap", intfId, group, subIntfNum, add);
   }
   void updateIntfToLagSubIntfNumMap(Plexa::IntfId intfId, Pelko::U32 lagSubIntfNum,
                                     bool add) override {
      log_.add("updateIntfToLagSubIntfNumMap", intfId, lagSubIntfNum, add);
   }
   void updateLagToLagSubIntfNumMap(Plexa::IntfId intfId, Pelko::U32 lagSubIntfNum,
                                    bool add) override {
      log_.add("updateLagToLagSubIntfNumMap", intfId, lagSubIntfNum, add);
   }
   void updateLagToSharedShapingLagSubIntfMap(Plexa::IntfId lagIntfId, Pelko::U32 lagSubIntfNum,
                                              bool add, bool shapeRateShared) override {
      log_.add("updateLagToSharedShapingLagSubIntfMap", lagIntfId, lagSubIntfNum, add,
               shapeRateShared);
   }
   Plexa::IntfId getLagIntfId(Plexa::IntfId intfId) const override {
      return FakeAnswers::of(lagOf, intfId);
   }
   // Gives the ports in the order the test listed them, and an empty list for an unknown LAG. The
   // unnamed text argument plays no part.
   std::vector<Plexa::IntfId> lagInputPorts(Plexa::IntfId const& lag, char const*) const override {
      return FakeAnswers::of(portsOf, lag);
   }
   // A sub-interface is absent until the test adds its name, so code that waits for one takes the
   // waiting path by default.
   bool isSubInterfacePresent(Plexa::SubIntfId subIntf) const override {
      return presentSubIntfs.count(subIntf.stringValue()) > 0;
   }
   Pelko::Ptr<IntfToLagSubIntfNumMap> intfToLagSubIntfNumMap(
       Plexa::IntfId const& intfId) const override {
      return FakeAnswers::of(lagSubIntfNums, intfId);
   }
   Pelko::Ptr<LagToLagSubIntfNumMap> lagToSharedShapingLagSubIntfMap(
       Plexa::IntfId const& lagIntfId) const override {
      return FakeAnswers::of(sharedShaping, lagIntfId);
   }
   // Visits the LAGs in the order of their names as text, so Port-Channel10 comes before
   // Port-Channel2. The ids are made again from the names, and a null map stored by the test is
   // passed on as it is.
   void lagToSharedShapingLagSubIntfMapForEach(
       Qos::Agent::FunctionRef<void(Plexa::IntfId const&, Pelko::Ptr<LagToLagSubIntfNumMap> const&)>
           fn) const override {
      for (auto const& [lag, map] : sharedShaping) fn(Plexa::IntfId(lag), map);
   }
   // Gives null for any group, so a caller is always on the path where no map exists yet.
   Pelko::Ptr<IntfSchGroupToSubIntfNumMap> intfSchGroupToSubIntfNumMap(
       IntfSchedulingGroup const&) const override {
      return nullptr;
   }
   // Logged although it returns something, because removing is an effect. The null result tells
   // the caller that there was nothing to remove.
   Pelko::Ptr<IntfSchGroupToSubIntfNumMap> intfSchGroupToSubIntfNumMapDel(
       IntfSchedulingGroup const& key) override {
      log_.add("intfSchGroupToSubIntfNumMapDel", key);
      return nullptr;
   }

   std::map<std::string, Plexa::IntfId> lagOf;                 // port name -> LAG
   std::map<std::string, std::vector<Plexa::IntfId>> portsOf;  // LAG name -> ports
   std::set<std::string> presentSubIntfs;
   std::map<std::string, Pelko::Ptr<IntfToLagSubIntfNumMap>> lagSubIntfNums;
   std::map<std::string, Pelko::Ptr<LagToLagSubIntfNumMap>> sharedShaping;

private:
   CallLog& log_;
};

// Rates as they are configured: every ceiling one value, and a configured
// rate resolved to itself.
class FakeIntfRates : public Qos::Agent::IntfRates {
public:
   // An interface the test has not listed answers with noLinkSpeed and not with 0.
   Pelko::U32 intfLinkSpeed(Plexa::IntfId const& intfId) const override {
      return FakeAnswers::of(linkSpeedOf, intfId, noLinkSpeed);
   }
   // The fallback is the explicit unset rate, so an interface without an entry counts as having no
   // parent shaping.
   Qos::ShapeRate getParentShapingInfo(Plexa::IntfId const& subIntf) const override {
      return FakeAnswers::of(parentShapingOf, subIntf, Qos::ShapeRate::unset());
   }
   // This ceiling and the two below share one field, so a test cannot tell from the value which of
   // them a piece asked for.
   Pelko::U32 parentKbpsMax(Plexa::IntfId const&,
                            Pelko::Ptr<Qos::IntfConfig const> const&) const override {
      return kbpsMax;
   }
   Pelko::U32 intfKbpsMax(Plexa::IntfId const&,
                          Pelko::Ptr<Qos::IntfConfig const> const&) const override {
      return kbpsMax;
   }
   Pelko::U32 qosIntfStatusKbpsMax(Plexa::IntfId const&,
                                   Pelko::Ptr<Qos::IntfConfig const> const&) const override {
      return kbpsMax;
   }
   // The ceiling is ignored: a rate of 40 percent comes back as 40 percent, not as 40,000,000 kbps
   // of the default ceiling. Expected status values can thus be written just as they were
   // configured.
   Qos::ShapeRate configToStatusShapeRate(Plexa::IntfId const&, Qos::ShapeRate const& cfg,
                                          Pelko::U32) const override {
      return cfg;
   }
   Qos::GuaranteedBw configToStatusGuaranteedBw(Plexa::IntfId const&, Qos::GuaranteedBw cfg,
                                                Pelko::U32) const override {
      return cfg;
   }

   // Public, so that a test can compare with the name instead of repeating the number.
   static constexpr Pelko::U32 noLinkSpeed = 838'000'001;
   std::map<std::string, Pelko::U32> linkSpeedOf;
   std::map<std::string, Qos::ShapeRate> parentShapingOf;
   Pelko::U32 kbpsMax = 100'000'000;
};

class FakeTxQueuePopulation : public Qos::Agent::TxQueuePopulation {
public:
   explicit FakeTxQueuePopulation(CallLog& log) : log_(log) {}

   void populateTxQueues(Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                         Plexa::IntfId intf) override {
      // Only the presence of the configuration is logged, not its contents. A null one gives
      // "populateTxQueues Ethernet1 unconfigured", with the interface first although it is the
      // second parameter.
      log_.add("populateTxQueues", intf, intfConfig ? "configured" : "unconfigured");
   }

private:
   CallLog& log_;
};

// Shows which policy maps a piece reports as changed, and in what order. The type is logged as a
// number ahead of the name.
class FakeServicePolicyUpdates : public Qos::Agent::ServicePolicyUpdates {
public:
   explicit FakeServicePolicyUpdates(CallLog& log) : log_(log) {}

   void updateServicePolicyVersion(Qos::MapType type, Pelko::String const& pmapName) override {
      log_.add("updateServicePolicyVersion", FakeAnswers::number(type), pmapName);
   }
   void updateServicePolicyDP1Status(Qos::MapType type, Pelko::String const& pmapName) override {
      log_.add("updateServicePolicyDP1Status", FakeAnswers::number(type), pmapName);
   }

private:
   CallLog& log_;
};

// The owner as a service policy's own pieces see it. It makes no log entries itself: the log goes
// on to the counter poller, whose calls are the ones written down. The poller and the ACL versions
// can each be absent, which a test controls through the fields.
class FakeServicePolicyOwner : public Qos::Agent::ServicePolicyOwner {
public:
   explicit FakeServicePolicyOwner(CallLog& log) : counterPoller_(log) {}

   Qos::Agent::ServicePolicyInputs const& servicePolicyInputs() const override {
      return servicePolicyInputsValue;
   }
   Qos::Agent::ServicePolicyFound findIntfServicePolicy(Plexa::IntfId const& intf, Qos::MapType,
                                                        Qos::Direction) const override {
      return FakeAnswers::of(servicePolicyOf, intf);
   }
   // Uses the first interface alone as the key and ignores the second, the type and the direction.
   // The answers are kept apart from servicePolicyOf, so a test can let the two lookups disagree.
   Qos::Agent::ServicePolicyFound findServicePolicyStatusWithIntf(Plexa::IntfId const& intf,
                                                                  Plexa::IntfId const&,
                                                                  Qos::MapType,
                                                                  Qos::Direction) const override {
      return FakeAnswers::of(statusWithIntf, intf);
   }
   Plexa::IntfId getLagIntfId(Plexa::IntfId intf) const override {
      return FakeAnswers::of(lagOf, intf);
   }
   // Answers for the LAG as a whole: the member asked about is not looked at, so one entry holds
   // for all its members.
   bool lagStatusHolds(Plexa::IntfId const&, Plexa::IntfId const& lag, Qos::MapType,
                       Qos::Direction) const override {
      return lagsHoldingMembers.count(lag.stringValue()) > 0;
   }
   // No service policy has a machine here, so callers take the path for a missing one.
   Qos::Agent::ServicePolicyConfigSm* servicePolicyConfigSm(
       Qos::ServicePolicyKey const&) const override {
      return nullptr;
   }
   // The field is read at each call, so a test can take the poller away halfway through. A caller
   // that kept the pointer from before still reaches the log.
   Qos::Agent::PolicyMapCounters* counterPollSm() const override {
      return hasCounterPoller ? &counterPoller_ : nullptr;
   }
   // There are two kinds of nothing: with aclVersions unset the whole object is missing and the
   // result is null, while an empty map gives an object that knows no class map.
   Qos::Agent::ClassMapAclVersions const* classMapAclVersions() const override {
      return aclVersions ? &aclVersions_ : nullptr;
   }

   Qos::Agent::ServicePolicyInputs servicePolicyInputsValue;
   std::map<std::string, Qos::Agent::ServicePolicyFound> servicePolicyOf;
   std::map<std::string, Qos::Agent::ServicePolicyFound> statusWithIntf;
   std::map<std::string, Plexa::IntfId> lagOf;  // port name -> LAG
   std::set<std::string> lagsHoldingMembers;    // LAGs whose policy status holds a member
   // The counter poller's clears go to the log while there is one.
   bool hasCounterPoller = false;
   // The ACL version of every class-map followed ("type:name" -> version);
   // none: no class-map machines report them.
   std::optional<std::map<std::string, Pelko::U64>> aclVersions;

private:
   // Turns the calls on the poller into log lines. It shares the log given to the owner, so they
   // fall in order with the calls that other fakes write there.
   class CounterPoller : public Qos::Agent::PolicyMapCounters {
   public:
      explicit CounterPoller(CallLog& log) : log_(log) {}
      void clearCounters(Qos::MapType type, Pelko::String const& pmapName) override {
         log_.add("clearCounters", FakeAnswers::number(type), pmapName);
      }
      void updateHwShadow(Qos::MapType type, Pelko::String const& pmapName) override {
         log_.add("updateHwShadow", FakeAnswers::number(type), pmapName);
      }

   private:
      CallLog& log_;
   };
   // Keeps no copy of the versions but reads the owner's field at each question, so a version
   // changed by the test is seen at once.
   class AclVersions : public Qos::Agent::ClassMapAclVersions {
   public:
      explicit AclVersions(FakeServicePolicyOwner const& owner) : owner_(owner) {}
      std::optional<Pelko::U64> aclCurrVersion(Qos::MapType type,
                                               Pelko::String const& cmapName) const override {
         // Needs aclVersions to be set, which classMapAclVersions() checks before it gives out the
         // pointer. A test must not reset the field while a piece still holds that pointer.
         auto const& versions = *owner_.aclVersions;
         // Type number 1 and the class map voice give the key "1:voice". A key that is missing
         // gives no version, which differs from a version of 0.
         auto const it = versions.find(fmt::format("{}:{}", FakeAnswers::number(type), cmapName));
         if (it == versions.end()) return std::nullopt;
         return it->second;
      }

   private:
      FakeServicePolicyOwner const& owner_;
   };

   // Mutable because counterPollSm() is const and yet hands out a pointer through which the poller
   // can be changed.
   mutable CounterPoller counterPoller_;
   // Refers back to this very object, so the fake has to stay where it was made: a copy would go
   // on reading the fields of the first one.
   AclVersions aclVersions_{*this};
};

}  // namespace QosTest
