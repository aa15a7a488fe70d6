#pragma once
// The policing children of the configuration state machine and what they
// ask of it: the named-policer machine; the interface-policing machine and
// its request task,
// made on fresh request and response sets once the hardware is ready (or
// may start early) and made afresh at each new readiness; the LAG
// membership they read and the counter baseline. It also keeps, for every
// packet-size adjustment profile in use, the interfaces that use it.
//
// The machines are named by forward declarations: only the units that make
// them or call into them include their headers.
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Qos/Config/ConfigInputs.h"
#include "Qos/Policing/PolicingOwner.h"
#include "Qos/Sm/ChildSlot.h"
#include "Qos/Sm/FunctionRef.h"
#include "model/InterfacePolicing/Enums.h"
#include "model/InterfacePolicing/Names.h"
#include "model/Qos/IntfPairKey.h"
#include "platform/Pelko/WorkCount.h"

namespace Qos::Agent {

class InterfacePolicingSm;
class NamedPolicerConfigSm;
class Numbering;
class QosInterfacePolicingCodefSm;

class PolicingChildren : public PolicingOwner {
public:
   PolicingChildren(ConfigInputs const& in, Numbering const& numbering);
   ~PolicingChildren();
   PolicingChildren(PolicingChildren const&) = delete;
   PolicingChildren& operator=(PolicingChildren const&) = delete;

   // Start-up: the status's policing status and policing map (kept when
   // they exist), the interface sets of the packet-size adjustment profiles
   // settled, then the machines when the hardware is ready.
   void initInterfacePolicingConfig();
   // The machine and the task on fresh request and response sets, once
   // the hardware is ready or may start early; traced and nothing else
   // otherwise.
   void initInterfacePolicingSms();

   // The machine and the task are made by initInterfacePolicingSms; the
   // removers take them out switched off.
   Pelko::Ptr<InterfacePolicingSm> interfacePolicingSmDel();
   Pelko::Ptr<InterfacePolicingSm> const& interfacePolicingSm() const {
      return interfacePolicingSm_.get();
   }
   Pelko::Ptr<QosInterfacePolicingCodefSm> interfacePolicingCodefSmDel();
   Pelko::Ptr<QosInterfacePolicingCodefSm> const& interfacePolicingCodefSm() const {
      return interfacePolicingCodefSm_.get();
   }

   // The named-policer machine: the held one when made with the same two,
   // else a new one in its place, switched on. The remover takes it out
   // switched off; the named-policer statuses stay.
   Pelko::Ptr<NamedPolicerConfigSm> namedPolicerConfigSmIs(
       Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig,
       Pelko::Ptr<Qos::Status> const& status);
   Pelko::Ptr<NamedPolicerConfigSm> namedPolicerConfigSmDel();
   Pelko::Ptr<NamedPolicerConfigSm> const& namedPolicerConfigSm() const {
      return namedPolicerConfigSm_.get();
   }

   // What a LAG member's move asks: passed over while no machine stands.
   void handleIntfPolicerChange(Qos::IntfPairKey const& key, InterfacePolicing::PolicerDir dir);
   void handleIntfPolicerDeletion(Qos::IntfPairKey const& key, InterfacePolicing::PolicerDir dir);
   // The configured keys an interface carries; none while no machine stands.
   void intfPolicerKeysOf(
       Plexa::IntfId const& intf,
       FunctionRef<void(Qos::IntfPairKey const&, InterfacePolicing::PolicerDir)> fn) const;

   // The interface is in the set of the packet-size adjustment profile its
   // configuration names, and in no other, unless the profile is the
   // default one or the interface is a LAG member (its LAG stands for it).
   void updatePolicerPktSizeAdjProfileToIntfMap(Plexa::IntfId intfId);
   // Interface sets of packet-size adjustment profiles looked at.
   static Pelko::WorkCount const& pktSizeAdjSetsVisited();

   void namedPolicerNotificationActiveIs(bool on);
   // The machine, then the task.
   void interfacePolicingNotificationActiveIs(bool on);
   // Tear-down: the interface-policing machine and task, then the
   // named-policer machine, out and switched off.
   void delAll();

   // What the interface-policing machine asks.
   Plexa::IntfId getLagIntfId(Plexa::IntfId port) const override;
   std::vector<Plexa::IntfId> lagPorts(Plexa::IntfId const& lag) const override;
   Pelko::Ptr<Qos::Shadow> counterShadow() const override { return in_.shadow; }

private:
   using PktSizeAdjName = InterfacePolicing::PolicerPktSizeAdjProfileName;
   struct IntfHash {
      std::size_t operator()(Plexa::IntfId const& i) const noexcept { return i.hash(); }
   };

   // The sets of `map` indexed afresh when the index is of another map.
   void pktSizeAdjIndexFor(Pelko::Ptr<Qos::QosPolicingMap> const& map);
   // The interface out of every set but `kept` (none: out of all).
   void pktSizeAdjSetsLeave(Qos::QosPolicingMap& map, Plexa::IntfId const& intf,
                            PktSizeAdjName const* kept);

   ConfigInputs const& in_;
   Numbering const& numbering_;
   ChildSlot<NamedPolicerConfigSm> namedPolicerConfigSm_;
   ChildSlot<InterfacePolicingSm> interfacePolicingSm_;
   ChildSlot<QosInterfacePolicingCodefSm> interfacePolicingCodefSm_;
   // The set each listed interface is in, so that a move looks at two sets
   // however many profiles there are; the map it indexes; the interfaces
   // found in several sets (an earlier run's), which leave all but one the
   // long way.
   std::unordered_map<Plexa::IntfId, PktSizeAdjName, IntfHash> pktSizeAdjSetOf_;
   Pelko::Ptr<Qos::QosPolicingMap const> pktSizeAdjIndexed_;
   std::unordered_set<Plexa::IntfId, IntfHash> inSeveralPktSizeAdjSets_;
};

}  // namespace Qos::Agent
