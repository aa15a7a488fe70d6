#pragma once
// The requests of the three named families of the policing configuration
// (policer profiles, policer instances, priority-group instances): an
// update request for every commit of an entry, a delete request for an
// entry that leaves while the status holds it, and the start-up sync that
// requests what the status lacks or holds in another version and withdraws
// what the configuration no longer holds. Nothing here follows dependants:
// the request task's cascades do.
#include <string>
#include <string_view>

#include "Qos/Policing/InterfacePolicingInputs.h"
#include "Qos/Policing/PolicingRequestSink.h"
#include "model/InterfacePolicing/CodefRequests.h"
#include "model/InterfacePolicing/PolicingEntriesEntities.h"
#include "model/Qos/PolicingEntities.h"
#include "platform/Kiv/Optional.h"

namespace Qos::Agent {

namespace PolicingRecordFamily {

using Name = InterfacePolicing::PolicerName;

struct Profile {
   using Entry = InterfacePolicing::PolicerProfile;
   static constexpr std::string_view changeName = "handleProfileConfigChange";
   static constexpr std::string_view deletionName = "handleProfileDeletion";
   static constexpr std::string_view syncName =
       "void Qos::Agent::InterfacePolicingSm::doPolicerProfileSync()";
   static bool enabled() { return true; }
   template <class PC>
   static auto find(PC const& pc, Name const& name) {
      return pc.profile(name);
   }
   template <class PC, class Fn>
   static void forEach(PC const& pc, Fn&& fn) {
      pc.profileForEach(fn);
   }
   static InterfacePolicing::CodefRequestPtr request(InterfacePolicing::ConfigEventType event,
                                                     Qos::UniqueId uniqueId, Name const& name,
                                                     Entry const& read);
};

struct PolicerInstance {
   using Entry = InterfacePolicing::PolicerInstance;
   static constexpr std::string_view changeName = "handlePolicerInstanceChange";
   static constexpr std::string_view deletionName = "handlePolicerInstanceDeletion";
   static constexpr std::string_view syncName =
       "void Qos::Agent::InterfacePolicingSm::doPolicerInstanceSync()";
   static bool enabled() { return true; }
   template <class PC>
   static auto find(PC const& pc, Name const& name) {
      return pc.policerInstance(name);
   }
   template <class PC, class Fn>
   static void forEach(PC const& pc, Fn&& fn) {
      pc.policerInstanceForEach(fn);
   }
   // The profile named is the entry's read: the configuration's for an
   // update, the status's for a deletion.
   static InterfacePolicing::CodefRequestPtr request(InterfacePolicing::ConfigEventType event,
                                                     Qos::UniqueId uniqueId, Name const& name,
                                                     Entry const& read);
};

// Behind the toggle "jvdPriorityGroupPolicer": while it is off nothing of
// this family is requested, reconciled or traced.
struct PriorityGroupInstance {
   using Entry = InterfacePolicing::PriorityGroupInstance;
   static constexpr std::string_view changeName = "handlePriorityGroupInstanceChange";
   static constexpr std::string_view deletionName = "handlePriorityGroupInstanceDeletion";
   static constexpr std::string_view syncName =
       "void Qos::Agent::InterfacePolicingSm::doPriorityGroupInstanceSync()";
   static bool enabled();
   template <class PC>
   static auto find(PC const& pc, Name const& name) {
      return pc.priorityGroupInstance(name);
   }
   template <class PC, class Fn>
   static void forEach(PC const& pc, Fn&& fn) {
      pc.priorityGroupInstanceForEach(fn);
   }
   static InterfacePolicing::CodefRequestPtr request(InterfacePolicing::ConfigEventType event,
                                                     Qos::UniqueId uniqueId, Name const& name,
                                                     Entry const& read);
};

}  // namespace PolicingRecordFamily

template <class F>
class RecordRequests {
public:
   using Name = PolicingRecordFamily::Name;

   RecordRequests(InterfacePolicingInputs const& in, PolicingRequestSink& sink)
       : in_(in), sink_(sink) {}

   // The collection rule's entry: change with a current id, else deletion.
   void dispatch(Name const& name, Kiv::Optional<Qos::UniqueId> currId) {
      if (currId)
         change(name);
      else
         deletion(name);
   }
   // An update request carrying the configuration entry's `uniqueId`,
   // whatever the status holds; none without an entry.
   void change(Name const& name);
   // A delete request carrying the status entry's `uniqueId`; none (and no
   // trace) while the status has no entry of that name.
   void deletion(Name const& name);
   // Every stale status entry withdrawn, then every configured entry the
   // status lacks or holds with another `uniqueId` requested.
   void sync();

private:
   InterfacePolicingInputs const& in_;
   PolicingRequestSink& sink_;
};

extern template class RecordRequests<PolicingRecordFamily::Profile>;
extern template class RecordRequests<PolicingRecordFamily::PolicerInstance>;
extern template class RecordRequests<PolicingRecordFamily::PriorityGroupInstance>;

}  // namespace Qos::Agent
