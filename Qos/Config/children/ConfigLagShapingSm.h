#pragma once
// Follows the member list of one LAG's status: a LAG's shared rate is
// divided among its members, so a member joining or leaving re-resolves the
// LAG's status and that of its sub-interfaces sharing its shaping.
#include <iosfwd>

#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Publisher.h"
#include "platform/PlatformEntities.h"

namespace Qos::Agent {

class ConfigSm;

class LagShapingSm : public Pelko::Node {
public:
   // Constructs the machine and switches it on.
   static Pelko::Ptr<LagShapingSm> LagShapingSmIs(
       Pelko::Ptr<Interface::EthLagIntfStatus const> const& lagIntfStatus, ConfigSm* configSm);

   // Runs nothing: the first reaction is to the first member change.
   LagShapingSm(Pelko::Ptr<Interface::EthLagIntfStatus const> const& lagIntfStatus,
                ConfigSm* configSm);
   ~LagShapingSm() override;

   Pelko::Ptr<Interface::EthLagIntfStatus const> const& lagIntfStatus() const {
      return lagIntfStatus_;
   }
   ConfigSm* configSm() const { return configSm_; }
   void configSmIs(ConfigSm* configSm) { configSm_ = configSm; }
   // The LAG followed; the empty id without a status.
   Plexa::IntfId intfId() const;

   void hasNotificationActiveIs(bool active);
   void kivDoZombieReactors(bool zombie) override;

   void handleLagMember();

private:
   static void lagIntfStatusDispatch(Pelko::Publisher const* publisher,
                                     Pelko::Subscriber* subscriber, Pelko::FieldId attr,
                                     void const* key, void const* value);

   Pelko::Ptr<Interface::EthLagIntfStatus const> lagIntfStatus_;
   ConfigSm* configSm_;
   Pelko::Subscriber lagIntfStatusSub_{this, nullptr};
};

// "LagShapingSm( " the LAG " )::".
std::ostream& operator<<(std::ostream& os, LagShapingSm const& sm);

}  // namespace Qos::Agent
