#pragma once
// Follows the member list of one LAG's status: a LAG's shared rate is
// divided among its members, so a member joining or leaving re-resolves the
// LAG's status and that of its sub-interfaces sharing its shaping.
#include <iosfwd>

#include "Qos/Config/ConfigOwner.h"
#include "Qos/Sm/ChildSm.h"
#include "platform/Interface/InterfaceEntities.h"

namespace Qos::Agent {

class LagShapingSm : public ChildSm<LagShapingSm, Interface::EthLagIntfStatus, ConfigOwner> {
public:
   static Pelko::Ptr<LagShapingSm> LagShapingSmIs(
       Pelko::Ptr<Interface::EthLagIntfStatus const> const& lagIntfStatus, ConfigOwner* configSm) {
      return switchedOn(lagIntfStatus, configSm);
   }

   // Runs nothing: the first reaction is to the first member change.
   LagShapingSm(Pelko::Ptr<Interface::EthLagIntfStatus const> const& lagIntfStatus,
                ConfigOwner* configSm)
       : ChildSm(lagIntfStatus, configSm) {}

   Pelko::Ptr<Interface::EthLagIntfStatus const> const& lagIntfStatus() const { return followed(); }
   // The LAG followed; the empty id without a status.
   Plexa::IntfId intfId() const;

   void onMember(Plexa::IntfId const&) { handleLagMember(); }
   void handleLagMember();
};

// "LagShapingSm( " the LAG " )::".
std::ostream& operator<<(std::ostream& os, LagShapingSm const& sm);

}  // namespace Qos::Agent
