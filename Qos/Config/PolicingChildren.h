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
#include <vector>

#include "Qos/Config/ConfigInputs.h"
#include "Qos/Policing/PolicingOwner.h"
#include "Qos/Sm/ChildSlot.h"
#include "Qos/Sm/FunctionRef.h"
#include "model/InterfacePolicing/Enums.h"
#include "model/Qos/IntfPairKey.h"

namespace Qos::Agent {

class InterfacePolicingSm;
class NamedPolicerConfigSm;
class Numbering;
class QosInterfacePolicingCodefSm;

class PolicingChildren : public PolicingOwner {
public:
   PolicingChildren(ConfigInputs const& in, Numbering const& numbering)
       : in_(in), numbering_(numbering) {}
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
   ConfigInputs const& in_;
   Numbering const& numbering_;
   ChildSlot<NamedPolicerConfigSm> namedPolicerConfigSm_;
   ChildSlot<InterfacePolicingSm> interfacePolicingSm_;
   ChildSlot<QosInterfacePolicingCodefSm> interfacePolicingCodefSm_;
};

}  // namespace Qos::Agent
