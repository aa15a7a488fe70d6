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
#include "model/Qos/PolicingFamilies.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent::PolicingFamily {

// record: copied when its `uniqueId` is written, deleted when it goes.
// intfPolicer: the same, per direction, with a counter-clear time besides.
// pktSizeAdj: copied on every change of its value; its going reports
// nothing, the collection's own change does.
enum class Kind { record, intfPolicer, pktSizeAdj };

using Dir = InterfacePolicing::PolicerDir;
using Name = InterfacePolicing::PolicerName;
namespace Families = Qos::PolicingFamilies;

struct Profile : Families::Profile {
   static constexpr Kind kind = Kind::record;
   static constexpr std::string_view changeName = "handlePolicerProfileConfigChange";
   static constexpr std::string_view deletionName = "handlePolicerProfileDeletion";
   static constexpr std::string_view syncName = "doPolicerProfileQosConfigSync";
   static constexpr auto change = &PolicingSync::handlePolicerProfileConfigChange;
   static constexpr auto deletion = &PolicingSync::handlePolicerProfileDeletion;
   static bool enabled() { return true; }

   static void copy(Entry const& in, Qos::PolicingConfig& out);
};

struct PolicerInstance : Families::PolicerInstance {
   static constexpr Kind kind = Kind::record;
   static constexpr std::string_view changeName = "handlePolicerInstanceChange";
   static constexpr std::string_view deletionName = "handlePolicerInstanceDeletion";
   static constexpr std::string_view syncName = "doPolicerInstanceQosConfigSync";
   static constexpr auto change = &PolicingSync::handlePolicerInstanceChange;
   static constexpr auto deletion = &PolicingSync::handlePolicerInstanceDeletion;
   static bool enabled() { return true; }

   static void copy(Entry const& in, Qos::PolicingConfig& out);
};

// Behind the priority-group toggle: while it is off its records reach
// neither the routines nor the output.
struct PriorityGroupInstance : Families::PriorityGroupInstance {
   static constexpr Kind kind = Kind::record;
   static constexpr std::string_view changeName = "handlePriorityGroupInstanceChange";
   static constexpr std::string_view deletionName = "handlePriorityGroupInstanceDeletion";
   static constexpr std::string_view syncName = "doPriorityGroupInstanceQosConfigSync";
   static constexpr auto change = &PolicingSync::handlePriorityGroupInstanceChange;
   static constexpr auto deletion = &PolicingSync::handlePriorityGroupInstanceDeletion;
   static bool enabled() { return priorityGroupPolicerOn(); }

   static void copy(Entry const& in, Qos::PolicingConfig& out);
};

// The interface policers of one direction.
template <Dir D>
struct IntfPolicer : Families::IntfPolicer<D> {
   using typename Families::IntfPolicer<D>::Entry;
   using typename Families::IntfPolicer<D>::Key;
   static constexpr Kind kind = Kind::intfPolicer;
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

   // The output entry is made anew: the old one leaves first.
   static void copy(Entry const& in, Qos::PolicingConfig& out);
};

using IntfPolicerInput = IntfPolicer<Dir::policerDirInput_>;
using IntfPolicerOutput = IntfPolicer<Dir::policerDirOutput_>;
using IntfPolicerCpu = IntfPolicer<Dir::policerDirCpu_>;

struct PktSizeAdjProfile : Families::PktSizeAdjProfile {
   static constexpr Kind kind = Kind::pktSizeAdj;
   static bool enabled() { return true; }
};

// Whether two commit markers differ; an unordered pair does.
inline bool differ(Qos::UniqueId a, Qos::UniqueId b) {
   return !(a.value() == b.value());
}

}  // namespace Qos::Agent::PolicingFamily
