#pragma once
// The children that follow one configuration entry of an interface: one
// interface machine per interface configuration, one LAG membership machine
// per port of the LAG input, one switch-port machine per switched interface
// of the bridging configuration; and the CoS rewrite switch that the
// interface machines keep current.
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

#include "Qos/Config/ConfigInputs.h"
#include "Qos/Config/ConfigOwner.h"
#include "Qos/Config/children/EthPhyIntfLagConfigQosSm.h"
#include "Qos/Config/children/IntfConfigSm.h"
#include "Qos/Config/children/SwitchIntfConfigSm.h"
#include "Qos/Sm/SmCollections.h"

namespace Qos::Agent {

class IntfChildren {
public:
   using IntfConfigSms = KeyedChildren<Plexa::IntfId, IntfConfigSm>;

   IntfChildren(ConfigInputs const& in, ConfigOwner& owner) : in_(in), owner_(owner) {}
   IntfChildren(IntfChildren const&) = delete;
   IntfChildren& operator=(IntfChildren const&) = delete;

   // One interface child per interface configuration entry: made (the
   // child replays its interface) when the entry comes, prepared and
   // retired when it goes or is replaced by another entity.
   void handleIntfConfig(Plexa::IntfId intfId);
   Pelko::Ptr<IntfConfigSm> intfConfigSmIs(Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                                           Pelko::Ptr<Qos::HwStatus const> const& hwStatus);
   Pelko::Ptr<IntfConfigSm> intfConfigSmDel(Plexa::IntfId const& intf);
   // Tear-down: no child calls back any more, and none prepares to die.
   void intfConfigSmDelAll();
   Pelko::Ptr<IntfConfigSm> intfConfigSm(Plexa::IntfId const& intf) const {
      return intfConfigSm_.find(intf);
   }
   std::size_t intfConfigSmSize() const { return intfConfigSm_.size(); }
   IntfConfigSms const& intfConfigSms() const { return intfConfigSm_; }
   // The sub-interfaces of `parent` that have a child, in the order their
   // children came: what a change of the parent's scheduler groups reaches.
   std::vector<Plexa::IntfId> configuredSubIntfs(Plexa::IntfId const& parent) const;
   // The Ethernet port whose link speed counts for an interface's child
   // (none for a LAG, and for a sub-interface whose parent is neither an
   // Ethernet port nor a LAG).
   std::optional<Plexa::IntfId> ethPhyIntfIdFor(Plexa::IntfId const& intfId) const;

   // The status's CoS rewrite switch from the configured mode, in the
   // dynamic mode from the interfaces' trust modes. While held (the
   // children start up), it is asked for once at the release instead of
   // once per child.
   void handleCosRewriteEnabled();
   void updateCosRewrite();
   void cosRewriteHeldIs(bool held);

   // One child per LAG membership entry (retired, then cleaned up, when the
   // entry goes) and per switch-interface entry (prepared, then retired).
   void handleEthPhyIntfLagConfig(Plexa::IntfId intfId);
   Pelko::Ptr<EthPhyIntfLagConfigQosSm> ethPhyIntfLagConfigSmIs(
       Pelko::Ptr<Lag::EthPhyIntfLagConfig const> const& ethPhyIntfLagConfig,
       ConfigOwner* configSm);
   Pelko::Ptr<EthPhyIntfLagConfigQosSm> ethPhyIntfLagConfigSmDel(Plexa::IntfId const& intfId) {
      return ethPhyIntfLagConfigSm_.del(intfId);
   }
   Pelko::Ptr<EthPhyIntfLagConfigQosSm> ethPhyIntfLagConfigSm(Plexa::IntfId const& intfId) const {
      return ethPhyIntfLagConfigSm_.find(intfId);
   }
   // Every LAG member's policers once the hardware is ready.
   void handleMemberIntfPolicingCfg();
   void handleSwitchIntfConfig(Plexa::IntfId intfId);
   Pelko::Ptr<SwitchIntfConfigSm> switchIntfConfigSmIs(
       ConfigOwner* configSm, Pelko::Ptr<Bridging::SwitchIntfConfig const> const& switchIntfConfig);
   Pelko::Ptr<SwitchIntfConfigSm> switchIntfConfigSmDel(Plexa::IntfId const& intfId) {
      return switchIntfConfigSm_.del(intfId);
   }
   Pelko::Ptr<SwitchIntfConfigSm> switchIntfConfigSm(Plexa::IntfId const& intfId) const {
      return switchIntfConfigSm_.find(intfId);
   }

   // Switching and tear-down by collection, in the order the coordinator
   // gives.
   void lagMembershipNotificationActiveIs(bool on) {
      ethPhyIntfLagConfigSm_.notificationActiveIs(on);
   }
   void intfNotificationActiveIs(bool on) { intfConfigSm_.notificationActiveIs(on); }
   void switchIntfNotificationActiveIs(bool on) { switchIntfConfigSm_.notificationActiveIs(on); }
   void lagMembershipDelAll();
   void switchIntfDelAll();

private:
   // Keeps the sub-interface index to whether `intf` has a child now.
   void subIntfIndexFollows(Plexa::IntfId const& intf);

   ConfigInputs const& in_;
   ConfigOwner& owner_;
   IntfConfigSms intfConfigSm_;
   std::unordered_map<Plexa::IntfId, std::vector<Plexa::IntfId>> subIntfsOf_;
   KeyedChildren<Plexa::IntfId, EthPhyIntfLagConfigQosSm> ethPhyIntfLagConfigSm_;
   KeyedChildren<Plexa::IntfId, SwitchIntfConfigSm> switchIntfConfigSm_;
   bool cosRewriteHeld_ = false;
   bool cosRewritePending_ = false;
};

}  // namespace Qos::Agent
