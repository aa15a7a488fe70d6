/*
 * Makes, replaces and retires the machines for interface policing and named policers, forwards
 * policer events to the interface machine, and files interfaces under the packet-size adjustment
 * profile they use. Start-up prepares the status entities and settles the profile sets, then makes
 * the interface machine and, with that machine's policer map, a task sharing its request and
 * response entities. Both are given this object as owner, so they are made to forget it when
 * replaced or removed. An index of the profile sets spares a walk over all profiles and has to
 * match the current map before a set is changed.
 */
#include "Qos/Config/PolicingChildren.h"

#include <vector>

#include "Qos/Config/ConfigTrace.h"
#include "Qos/Config/Numbering.h"
#include "Qos/Policing/InterfacePolicingSm.h"
#include "Qos/Policing/NamedPolicerConfigSm.h"
#include "Qos/Policing/QosInterfacePolicingCodefSm.h"
#include "model/Qos/IntfClassification.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

// One counter serves all PolicingChildren objects. It rises for each set examined when an
// interface leaves and once for the set it joins, so an ordinary move from one profile to another
// counts two.
Pelko::WorkCount setsVisited("Qos::Agent::PolicingChildren packet-size adjustment sets visited");

constexpr Runa::TaskPriority taskPriority = 3;
constexpr char const taskName[] = "Schedule the job to process Interface Policing commands";

// The name is built at first use and lasts until the process ends, so callers may hold the
// returned reference.
InterfacePolicing::PolicerPktSizeAdjProfileName const& defaultPktSizeAdjProfile() {
   static InterfacePolicing::PolicerPktSizeAdjProfileName const name{
       "default-pkt-size-adj-profile"};
   return name;
}

// The held machine when made with equal inputs, else a new one in its
// place; switched on either way.
Pelko::Ptr<InterfacePolicingSm> interfacePolicingSmIs(ChildSlot<InterfacePolicingSm>& slot,
                                                      InterfacePolicingSm::Inputs const& inputs) {
   // A copy of the pointer, not a reference to the slot's: after the slot is refilled, a reference
   // would show the new machine and the old one could no longer be told to let go.
   Pelko::Ptr<InterfacePolicingSm> const old = slot.get();
   auto const sm = slot.is([&](InterfacePolicingSm const& held) { return held.inputs() == inputs; },
                           [&] { return InterfacePolicingSm::InterfacePolicingSmIs(inputs); });
   // Only a displaced machine loses its owner. When the held one was kept, old equals sm and must
   // go on reaching this object.
   if (old && old != sm) old->configSmIs(nullptr);
   return sm;
}

// The held task when made with equal inputs, else a new one in its place;
// switched on either way.
Pelko::Ptr<QosInterfacePolicingCodefSm> interfacePolicingCodefSmIs(
    ChildSlot<QosInterfacePolicingCodefSm>& slot,
    Pelko::Ptr<Runa::TaskScheduler> const& taskScheduler, Runa::TaskPriority priority,
    Pelko::String const& name, QosInterfacePolicingCodefSm::Inputs const& inputs) {
   Pelko::Ptr<QosInterfacePolicingCodefSm> const old = slot.get();
   auto const task =
       slot.is([&](QosInterfacePolicingCodefSm const& held) { return held.inputs() == inputs; },
               [&] {
                  return QosInterfacePolicingCodefSm::QosInterfacePolicingCodefSmIs(
                      taskScheduler, priority, name, inputs);
               });
   // A displaced task can outlive its slot through another reference, so its owner is cleared to
   // keep it from calling back here.
   if (old && old != task) old->ownerClear();
   return task;
}

}  // namespace

PolicingChildren::PolicingChildren(ConfigInputs const& in, Numbering const& numbering)
    : in_(in), numbering_(numbering) {}

// Defaulted here because destroying the slots needs the full machine types, which the header only
// declares forward.
PolicingChildren::~PolicingChildren() = default;

void PolicingChildren::initInterfacePolicingConfig() {
   TRACE_AT(configTracer(), 8, "ConfigSm::initInterfacePolicingConfig");
   configTracer().record(8, "void Qos::Agent::ConfigSm::initInterfacePolicingConfig()");
   if (in_.status) {
      // Both entities have to exist before initInterfacePolicingSms runs, since it reads them back
      // from the status and hands them to the machine and the task.
      in_.status->policingStatusIs();
      auto const map = in_.status->qosPolicingMapIs();
      // An earlier run's sets may name interfaces whose configuration went
      // while the agent was away.
      pktSizeAdjIndexed_ = nullptr;
      // The interfaces are collected first because each update may take interfaces out of these
      // sets and whole sets out of the map. One found in two sets is listed twice; its second
      // update finds it already settled.
      std::vector<Plexa::IntfId> listed;
      map->policerPktSizeAdjProfileToIntfMapForEach([&](auto const&, auto const& entry) {
         entry->intfMapForEach([&](Plexa::IntfId const& intf) { listed.push_back(intf); });
      });
      for (Plexa::IntfId const& intf : listed) updatePolicerPktSizeAdjProfileToIntfMap(intf);
   }
   initInterfacePolicingSms();
}

void PolicingChildren::initInterfacePolicingSms() {
   TRACE_AT(configTracer(), 8, "ConfigSm::initInterfacePolicingSms");
   configTracer().record(8, "void Qos::Agent::ConfigSm::initInterfacePolicingSms()");
   auto const& hw = in_.hwStatus;
   // Either flag is enough to go on. Otherwise machines already held stay as they are, and the
   // call has to be repeated once a flag is set.
   if (!hw || !(hw->hwInitialized() || hw->intfPolicingEarlyStart())) {
      TRACE_AT(configTracer(), 8, "hwInitialized status is not yet populated");
      return;
   }
   // Both entities are made anew on each call. As they are among the inputs compared, a machine
   // from an earlier readiness does not match and is replaced.
   auto const codefConfig =
       InterfacePolicing::IntfPolicingCodefConfig::IntfPolicingCodefConfigIs("codefConfig");
   auto const codefStatus =
       InterfacePolicing::IntfPolicingCodefStatus::IntfPolicingCodefStatusIs("codefStatus");
   auto const policingConfig =
       in_.config ? Pelko::Ptr<Qos::PolicingConfig const>(in_.config->policingConfig()) : nullptr;
   auto const policingStatus = in_.status ? in_.status->policingStatus() : nullptr;
   auto const policingMap = in_.status ? in_.status->qosPolicingMap() : nullptr;
   // Read once, so that the machine and the task work with the same value.
   bool const aggregateLag = hw->intfPolicingAggregateLag();
   auto const sm = interfacePolicingSmIs(interfacePolicingSm_, {.configSm = this,
                                                                .config = policingConfig,
                                                                .status = policingStatus,
                                                                .codefConfig = codefConfig,
                                                                .codefStatus = codefStatus,
                                                                .qosPolicingMap = policingMap,
                                                                .aggregateLag = aggregateLag});
   // The task's policer map is taken from the machine, which is why the machine comes first.
   interfacePolicingCodefSmIs(interfacePolicingCodefSm_,
                              Pelko::Ptr<Runa::TaskScheduler>(in_.taskScheduler), taskPriority,
                              taskName,
                              {.codefConfig = codefConfig,
                               .codefStatus = codefStatus,
                               .policerMap = sm->qosPolicingMap(),
                               .policingConfig = policingConfig,
                               .policingStatus = policingStatus,
                               .lagInputConfig = in_.lagInputConfig,
                               .aggregateLag = aggregateLag,
                               .owner = this});
}

Pelko::Ptr<InterfacePolicingSm> PolicingChildren::interfacePolicingSmDel() {
   auto const sm = interfacePolicingSm_.del();
   // The caller may keep the returned machine, so its way back to this object is cut before it is
   // handed out.
   if (sm) sm->configSmIs(nullptr);
   return sm;
}

Pelko::Ptr<QosInterfacePolicingCodefSm> PolicingChildren::interfacePolicingCodefSmDel() {
   auto const task = interfacePolicingCodefSm_.del();
   if (task) task->ownerClear();
   return task;
}

Pelko::Ptr<NamedPolicerConfigSm> PolicingChildren::namedPolicerConfigSmIs(
    Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig,
    Pelko::Ptr<Qos::Status> const& status) {
   // Both pointers must match for the held machine to stay. It is given no pointer to this object,
   // so a displaced one needs no clearing.
   return namedPolicerConfigSm_.is(
       [&](NamedPolicerConfigSm const& held) {
          return held.qosAclConfig() == qosAclConfig && held.status() == status;
       },
       [&] { return NamedPolicerConfigSm::NamedPolicerConfigSmIs(qosAclConfig, status); });
}

Pelko::Ptr<NamedPolicerConfigSm> PolicingChildren::namedPolicerConfigSmDel() {
   return namedPolicerConfigSm_.del();
}

void PolicingChildren::namedPolicerNotificationActiveIs(bool on) {
   namedPolicerConfigSm_.notificationActiveIs(on);
}

void PolicingChildren::handleIntfPolicerChange(Qos::IntfPairKey const& key,
                                               InterfacePolicing::PolicerDir dir) {
   // An event that comes while there is no machine is dropped, not queued for a later one.
   if (auto const& sm = interfacePolicingSm()) sm->events().handleIntfPolicerChange(key, dir);
}

void PolicingChildren::handleIntfPolicerDeletion(Qos::IntfPairKey const& key,
                                                 InterfacePolicing::PolicerDir dir) {
   if (auto const& sm = interfacePolicingSm()) sm->events().handleIntfPolicerDeletion(key, dir);
}

void PolicingChildren::intfPolicerKeysOf(
    Plexa::IntfId const& intf,
    FunctionRef<void(Qos::IntfPairKey const&, InterfacePolicing::PolicerDir)> fn) const {
   if (auto const& sm = interfacePolicingSm()) sm->events().configuredKeysOf(intf, fn);
}

Pelko::WorkCount const& PolicingChildren::pktSizeAdjSetsVisited() {
   return setsVisited;
}

void PolicingChildren::pktSizeAdjIndexFor(Pelko::Ptr<Qos::QosPolicingMap> const& map) {
   // For the same map object the index is taken as current, since each update here adjusts it
   // along with the sets. The sets must therefore not be changed elsewhere while that map is in
   // use.
   if (pktSizeAdjIndexed_ == map) return;
   pktSizeAdjIndexed_ = map;
   pktSizeAdjSetOf_.clear();
   inSeveralPktSizeAdjSets_.clear();
   map->policerPktSizeAdjProfileToIntfMapForEach([&](auto const& name, auto const& entry) {
      entry->intfMapForEach([&](Plexa::IntfId const& intf) {
         // The first set met goes into the index. An interface met again, say in A and then in B,
         // stays indexed under A and is marked as being in several.
         if (!pktSizeAdjSetOf_.try_emplace(intf, name).second)
            inSeveralPktSizeAdjSets_.insert(intf);
      });
   });
}

void PolicingChildren::pktSizeAdjSetsLeave(Qos::QosPolicingMap& map, Plexa::IntfId const& intf,
                                           PktSizeAdjName const* kept) {
   auto const leave = [&](PktSizeAdjName const& name, auto const& entry) {
      setsVisited.add();
      if ((kept && name == *kept) || !entry->intfMap(intf)) return;
      entry->intfMapDel(intf);
      // A set goes with its last interface, so a profile nobody uses has no entry.
      if (entry->intfMapSize() == 0) map.policerPktSizeAdjProfileToIntfMapDel(name);
   };
   // erase both tests and clears the mark, so the full walk happens once per marked interface.
   // With X in A, B and C and B kept, X leaves A and C; later moves go by the index.
   if (inSeveralPktSizeAdjSets_.erase(intf)) {
      map.policerPktSizeAdjProfileToIntfMapForEach(leave);
   } else if (auto const at = pktSizeAdjSetOf_.find(intf); at != pktSizeAdjSetOf_.end()) {
      if (auto const entry = map.policerPktSizeAdjProfileToIntfMap(at->second))
         leave(at->second, entry);
   }
   // Erased last, because leave is passed the name stored in this entry. It goes even when the set
   // is kept: the caller's emplace would not overwrite an old name.
   pktSizeAdjSetOf_.erase(intf);
}

// Which set holds the interface is read from the index of the sets, not
// from its status, so that an interface whose status names no profile (a
// LAG without members) moves too.
void PolicingChildren::updatePolicerPktSizeAdjProfileToIntfMap(Plexa::IntfId intfId) {
   TRACE_AT(configTracer(), 8, "ConfigSm::updatePolicerPktSizeAdjProfileToIntfMap ( {} )", intfId);
   if (configTracer().enabled(8))
      configTracer().record(8, "updatePolicerPktSizeAdjProfileToIntfMap {}", intfId.shortName());
   auto const map = in_.status ? in_.status->qosPolicingMap() : nullptr;
   if (!map) return;
   pktSizeAdjIndexFor(map);
   auto const cfg = in_.config ? in_.config->intfConfig(intfId) : nullptr;
   // An interface without configuration counts as using the default profile, so it ends up in no
   // set.
   auto const& configured = cfg ? cfg->policerPktSizeAdjProfileName() : defaultPktSizeAdjProfile();
   // Ethernet1 naming a profile of its own is listed while it is in no LAG and drops out once it
   // joins Port-Channel5. Port-Channel5 itself passes on isLagPort, without a membership lookup.
   bool const listed = configured != defaultPktSizeAdjProfile() &&
                       (Qos::isLagPort(intfId) || numbering_.getLagIntfId(intfId).empty());
   // Leaving comes before joining. Passing the configured name as kept spares an unchanged
   // interface a removal, which could delete its set only for it to be made again.
   pktSizeAdjSetsLeave(*map, intfId, listed ? &configured : nullptr);
   if (!listed) return;
   setsVisited.add();
   map->policerPktSizeAdjProfileToIntfMapIs(configured)->intfMapIs(intfId);
   pktSizeAdjSetOf_.emplace(intfId, configured);
}

void PolicingChildren::interfacePolicingNotificationActiveIs(bool on) {
   interfacePolicingSm_.notificationActiveIs(on);
   interfacePolicingCodefSm_.notificationActiveIs(on);
}

// The removers are used rather than the bare slots because they also clear the owner pointers. The
// profile sets and their index are left as they are.
void PolicingChildren::delAll() {
   interfacePolicingSmDel();
   interfacePolicingCodefSmDel();
   namedPolicerConfigSmDel();
}

Plexa::IntfId PolicingChildren::getLagIntfId(Plexa::IntfId port) const {
   return numbering_.getLagIntfId(port);
}

std::vector<Plexa::IntfId> PolicingChildren::lagPorts(Plexa::IntfId const& lag) const {
   // The null peerCheck asks for no assertion about peer-Ethernet ports in the LAG input.
   return numbering_.lagInputPorts(lag, nullptr);
}

}  // namespace Qos::Agent
