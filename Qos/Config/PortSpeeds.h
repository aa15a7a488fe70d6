#pragma once
// The Ethernet ports' link speeds: one nested reactor per port status, which
// re-resolves the port's status when a known speed is reported.
#include "Qos/Config/ConfigOwner.h"
#include "Qos/Sm/SmCollections.h"
#include "platform/Interface/InterfaceEntities.h"

namespace Qos::Agent {

class PortSpeeds {
public:
   // Follows one Ethernet port's status for the port's link speed.
   class NestedSm_EthPhyIntfStatus : public NestedSm<ConfigOwner, Interface::EthPhyIntfStatus> {
   public:
      using NestedSm::NestedSm;
      void onAttribute(Pelko::FieldId attr, void const* key) override;
      // A known speed re-resolves the port's status.
      void handleSpeed();

   protected:
      // Re-pointed at another status object of the port: its speed counts.
      void onNotifier() override;
   };

   explicit PortSpeeds(ConfigOwner& owner) : owner_(owner) {}
   PortSpeeds(PortSpeeds const&) = delete;
   PortSpeeds& operator=(PortSpeeds const&) = delete;

   // The port's reactor follows `status` (an existing one is re-pointed);
   // a new one takes the machine's zombie mark.
   Pelko::Ptr<NestedSm_EthPhyIntfStatus> ethPhyIntfStatusIs(
       Pelko::Ptr<Interface::EthPhyIntfStatus const> const& status, bool ownerZombie);
   void ethPhyIntfStatusDel(Plexa::IntfId const& intfId) { ethPhyIntfStatus_.del(intfId); }
   void ethPhyIntfStatusDelAll() { ethPhyIntfStatus_.delAll(); }
   // The status the port's reactor follows; null when there is none.
   Interface::EthPhyIntfStatus const* ethPhyIntfStatus(Plexa::IntfId const& intfId) const;
   NestedSm_EthPhyIntfStatus* ethPhyIntfStatusSm(Plexa::IntfId const& intfId) const {
      return ethPhyIntfStatus_.find(intfId);
   }

   void notificationActiveIs(bool on) { ethPhyIntfStatus_.notificationActiveIs(on); }
   void zombieIs(bool zombie) { ethPhyIntfStatus_.zombieIs(zombie); }
   void ownerClear() { ethPhyIntfStatus_.ownerClear(); }

private:
   ConfigOwner& owner_;
   NestedColl<Plexa::IntfId, NestedSm_EthPhyIntfStatus> ethPhyIntfStatus_;
};

}  // namespace Qos::Agent
