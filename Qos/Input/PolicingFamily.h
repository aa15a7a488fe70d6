#pragma once
// The record families of a policing configuration, as the sync and the
// per-input reactors see them: the entry and its key, the names of the
// routines that handle a record, and how a command-line record is copied
// into the output.
#include <string_view>

#include "Qos/Input/PolicingSync.h"
#include "model/InterfacePolicing/PolicingEntriesEntities.h"
#include "model/Qos/IntfClassification.h"
#include "model/Qos/PolicingEntities.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent::PolicingFamily {

// record: copied when its `uniqueId` is written, deleted when it goes.
// intfPolicer: the same, per direction, with a counter-clear time besides.
// pktSizeAdj: copied on every change of its value; its going reports
// nothing, the collection's own change does.
enum class Kind { record, intfPolicer, pktSizeAdj };

using Dir = InterfacePolicing::PolicerDir;
using Name = InterfacePolicing::PolicerName;

struct Profile {
   static constexpr Kind kind = Kind::record;
   using Entry = InterfacePolicing::PolicerProfile;
   using Key = Name;
   static constexpr std::string_view changeName = "handlePolicerProfileConfigChange";
   static constexpr std::string_view deletionName = "handlePolicerProfileDeletion";
   static constexpr std::string_view syncName = "doPolicerProfileQosConfigSync";
   static constexpr auto change = &PolicingSync::handlePolicerProfileConfigChange;
   static constexpr auto deletion = &PolicingSync::handlePolicerProfileDeletion;
   static bool enabled() { return true; }

   static Key keyOf(Entry const& e) { return e.profileName(); }
   template <class PC>
   static auto find(PC& pc, Key const& k) {
      return pc.profile(k);
   }
   template <class PC, class Fn>
   static void forEach(PC& pc, Fn&& fn) {
      pc.profileForEach(fn);
   }
   static void del(Qos::PolicingConfig& pc, Key const& k) { pc.profileDel(k); }
   static void delAll(Qos::PolicingConfig& pc) { pc.profileDelAll(); }
   static void copy(Entry const& in, Qos::PolicingConfig& out);
};

struct PolicerInstance {
   static constexpr Kind kind = Kind::record;
   using Entry = InterfacePolicing::PolicerInstance;
   using Key = Name;
   static constexpr std::string_view changeName = "handlePolicerInstanceChange";
   static constexpr std::string_view deletionName = "handlePolicerInstanceDeletion";
   static constexpr std::string_view syncName = "doPolicerInstanceQosConfigSync";
   static constexpr auto change = &PolicingSync::handlePolicerInstanceChange;
   static constexpr auto deletion = &PolicingSync::handlePolicerInstanceDeletion;
   static bool enabled() { return true; }

   static Key keyOf(Entry const& e) { return e.instanceName(); }
   template <class PC>
   static auto find(PC& pc, Key const& k) {
      return pc.policerInstance(k);
   }
   template <class PC, class Fn>
   static void forEach(PC& pc, Fn&& fn) {
      pc.policerInstanceForEach(fn);
   }
   static void del(Qos::PolicingConfig& pc, Key const& k) { pc.policerInstanceDel(k); }
   static void delAll(Qos::PolicingConfig& pc) { pc.policerInstanceDelAll(); }
   static void copy(Entry const& in, Qos::PolicingConfig& out);
};

// Behind the priority-group toggle: while it is off its records reach
// neither the routines nor the output.
struct PriorityGroupInstance {
   static constexpr Kind kind = Kind::record;
   using Entry = InterfacePolicing::PriorityGroupInstance;
   using Key = Name;
   static constexpr std::string_view changeName = "handlePriorityGroupInstanceChange";
   static constexpr std::string_view deletionName = "handlePriorityGroupInstanceDeletion";
   static constexpr std::string_view syncName = "doPriorityGroupInstanceQosConfigSync";
   static constexpr auto change = &PolicingSync::handlePriorityGroupInstanceChange;
   static constexpr auto deletion = &PolicingSync::handlePriorityGroupInstanceDeletion;
   static bool enabled() { return priorityGroupPolicerOn(); }

   static Key keyOf(Entry const& e) { return e.instanceName(); }
   template <class PC>
   static auto find(PC& pc, Key const& k) {
      return pc.priorityGroupInstance(k);
   }
   template <class PC, class Fn>
   static void forEach(PC& pc, Fn&& fn) {
      pc.priorityGroupInstanceForEach(fn);
   }
   static void del(Qos::PolicingConfig& pc, Key const& k) { pc.priorityGroupInstanceDel(k); }
   static void delAll(Qos::PolicingConfig& pc) { pc.priorityGroupInstanceDelAll(); }
   static void copy(Entry const& in, Qos::PolicingConfig& out);
};

// The interface policers of one direction.
template <Dir D>
struct IntfPolicer {
   static constexpr Kind kind = Kind::intfPolicer;
   static constexpr Dir dir = D;
   using Entry = Qos::IntfPolicerInfoConfig;
   using Key = Qos::IntfPairKey;
   static constexpr std::string_view changeName = "doFindBestIntfPolicerConfig";
   static constexpr std::string_view deletionName = "handleIntfPolicerDeletion";
   static constexpr std::string_view clearName = "handleIntfPolicerCountersClear";
   static constexpr std::string_view syncName =
       D == Dir::policerDirInput_    ? "doIntfPolicerQosConfigSync"
       : D == Dir::policerDirOutput_ ? "doIntfPolicerOutputQosConfigSync"
                                     : "doIntfPolicerCpuQosConfigSync";
   static bool enabled() { return true; }

   // Whether the key is one of the three forms an interface has: a port
   // key (interface, none), a LAG key (none, LAG or LAG sub-interface) or
   // a member key (member port, LAG or LAG sub-interface). Any other, as
   // the default key or a LAG or a sub-interface standing as a member,
   // configures nothing.
   static bool namesInterfaces(Key const& k) {
      if (Qos::isLagPort(k.memberIntf)) return false;
      if (k.lagIntf.empty()) return !k.memberIntf.empty();
      if (Plexa::SubIntfId::isSubIntfId(k.memberIntf)) return false;
      return Qos::isLagPort(k.lagIntf);
   }

   static Key keyOf(Entry const& e) { return e.key(); }
   template <class PC>
   static auto find(PC& pc, Key const& k) {
      return pc.intfPolicer(D, k);
   }
   template <class PC, class Fn>
   static void forEach(PC& pc, Fn&& fn) {
      pc.intfPolicerForEach(D, fn);
   }
   static Pelko::Ptr<Entry> make(Qos::PolicingConfig& pc, Key const& k) {
      return pc.intfPolicerIs(D, k);
   }
   static void del(Qos::PolicingConfig& pc, Key const& k) { pc.intfPolicerDel(D, k); }
   static void delAll(Qos::PolicingConfig& pc) { pc.intfPolicerDelAll(D); }
   // The output entry is made anew: the old one leaves first.
   static void copy(Entry const& in, Qos::PolicingConfig& out);
};

using IntfPolicerInput = IntfPolicer<Dir::policerDirInput_>;
using IntfPolicerOutput = IntfPolicer<Dir::policerDirOutput_>;
using IntfPolicerCpu = IntfPolicer<Dir::policerDirCpu_>;

struct PktSizeAdjProfile {
   static constexpr Kind kind = Kind::pktSizeAdj;
   using Entry = InterfacePolicing::PolicerPktSizeAdjProfile;
   using Key = InterfacePolicing::PolicerPktSizeAdjProfileName;
   static bool enabled() { return true; }

   static Key keyOf(Entry const& e) { return e.profileName(); }
   template <class PC>
   static auto find(PC& pc, Key const& k) {
      return pc.policerPktSizeAdjProfile(k);
   }
   template <class PC, class Fn>
   static void forEach(PC& pc, Fn&& fn) {
      pc.policerPktSizeAdjProfileForEach(fn);
   }
};

// Whether two commit markers differ; an unordered pair does.
inline bool differ(Qos::UniqueId a, Qos::UniqueId b) {
   return !(a.value() == b.value());
}

}  // namespace Qos::Agent::PolicingFamily
