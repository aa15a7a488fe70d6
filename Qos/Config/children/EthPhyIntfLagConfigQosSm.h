#pragma once
// Follows one port's LAG membership entry. Whenever the port joins, leaves
// or moves between LAGs it has the port's status and ECN counter requests
// re-resolved and moves the port's service-policy memberships and, once
// the hardware is ready, its interface policers: out of its own into those
// of its LAG and the LAG's sub-interfaces, or back. The LAG it handled last
// is cached, and the next change is compared against it.
#include <iosfwd>

#include "Qos/Config/ConfigOwner.h"
#include "Qos/Sm/ChildSm.h"
#include "platform/Lag/LagEntities.h"

namespace Qos::Agent {

class EthPhyIntfLagConfigQosSm
    : public ChildSm<EthPhyIntfLagConfigQosSm, Lag::EthPhyIntfLagConfig, ConfigOwner> {
public:
   static Pelko::Ptr<EthPhyIntfLagConfigQosSm> EthPhyIntfLagConfigQosSmIs(
       Pelko::Ptr<Lag::EthPhyIntfLagConfig const> const& ethPhyIntfLagConfig,
       ConfigOwner* configSm) {
      return switchedOn(ethPhyIntfLagConfig, configSm);
   }

   // Follows the entry (when there is one) and handles the membership it
   // names: a port already in a LAG joins it.
   EthPhyIntfLagConfigQosSm(Pelko::Ptr<Lag::EthPhyIntfLagConfig const> const& ethPhyIntfLagConfig,
                            ConfigOwner* configSm);

   Pelko::Ptr<Lag::EthPhyIntfLagConfig const> const& ethPhyIntfLagConfig() const {
      return followed();
   }
   // The port; the empty id without an entry.
   Plexa::IntfId intfId() const;
   // The LAG handled last (null: none).
   Pelko::Ptr<Lag::EthLagIntfConfig const> const& lag() const { return lag_; }

   // The owner's index of the LAG input hears of a new LAG first, also
   // while this machine is a zombie.
   void onFollowed(Pelko::FieldId attr, void const* key) {
      if (attr == Lag::EthPhyIntfLagConfig::Attr::lag && configSm())
         configSm()->lagInputPortChanged(intfId());
      ChildSm::onFollowed(attr, key);
   }
   void onLag() { handleLag(); }
   void handleInitialized();
   // Run by the owner once the entry has left its collection: the port
   // leaves its cached LAG.
   void doCleanup();

   void handleLag();
   void handleMemberIntfConfig();
   void handleMemberSPCfg();
   void handleMemberSPCfgTypeDir(Qos::MapType mapType, Qos::Direction direction);
   void handleIntfSPCfgTypeDir(Plexa::IntfId const& spIntfId, Qos::MapType mapType,
                               Qos::Direction direction, bool add);
   void handleOwnSPCfg(Plexa::IntfId const& spIntfId, Qos::MapType mapType,
                       Qos::Direction direction, bool add);
   // Also run by the owner when the hardware becomes ready.
   void handleMemberIntfPolicingCfg();
   void handleIntfPolicingCfg(Plexa::IntfId const& intfId, bool add);
   void doProcessIntfPolicingCfg(Plexa::IntfId const& intfId, Qos::IntfPairKey const& intfPairKey,
                                 bool add, InterfacePolicing::PolicerDir dir);

   // The LAG cached by the last handleLag and the one the LAG input names
   // for the port now; the empty id stands for none.
   Plexa::IntfId cachedLag() const;
   Plexa::IntfId currentLag() const;

private:
   // Plans the moves of a membership change as move(interface, add): the
   // old LAG's associations given up (unless keepOldLag), the port's own
   // given up or taken back, the new LAG's taken; false when the
   // association did not change.
   template <class Move>
   bool membershipMoves(bool keepOldLag, Move&& move) const;

   Pelko::Ptr<Lag::EthLagIntfConfig const> lag_;
};

// "EthPhyIntfLagConfigQosSm( " the port " )::".
std::ostream& operator<<(std::ostream& os, EthPhyIntfLagConfigQosSm const& sm);

}  // namespace Qos::Agent
