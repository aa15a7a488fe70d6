#pragma once
// Follows one service policy's configuration entry and keeps its status:
// the member/LAG pairs of the interfaces it is attached to (a LAG stands as
// its configured ports, a LAG member configured on its own into a QoS
// policy follows its LAG instead, and into a control-plane or PDP policy
// stands on its own only while no status of such a policy of its LAG holds
// it), the
// status's creation once the policy-map has a status and its deletion, the
// input version raised on every change it depends on and the committed
// version that follows it 0.5 s after the last raise, and the listing of
// QoS policies that mark traffic yellow.
#include <iosfwd>
#include <optional>

#include "Qos/ClassMap/ServicePolicyOwner.h"
#include "Qos/Sm/ChildSm.h"
#include "model/Qos/ConfigEntities.h"
#include "platform/Kiv/Clock.h"
#include "platform/Pelko/DeliveryEndTask.h"

namespace Qos::Agent {

class ServicePolicyConfigSm
    : public ChildSm<ServicePolicyConfigSm, Qos::ServicePolicyConfig, ServicePolicyOwner> {
public:
   // The debounce timer: calls its machine's doVersionUpdate when the
   // clock reaches the armed time.
   class KivClock : public Kiv::Clock::NotifieeConst {
   public:
      KivClock(Pelko::Ptr<Kiv::Clock const> const& clock, ServicePolicyConfigSm* owner);
      void onAttribute(Pelko::FieldId attr, void const* key) override;
      void kivDoZombieReactors(bool zombie) override;
      void ownerIs(ServicePolicyConfigSm* owner) { owner_ = owner; }

   private:
      ServicePolicyConfigSm* owner_;
   };

   static constexpr Pelko::Duration debounce = 0.5;

   static Pelko::Ptr<ServicePolicyConfigSm> ServicePolicyConfigSmIs(
       ServicePolicyOwner* configSm, Qos::ServicePolicyKey const& key,
       Pelko::Ptr<Qos::ServicePolicyConfig const> const& servicePolicyConfig,
       Pelko::Ptr<Kiv::Clock const> const& clock) {
      return switchedOn(configSm, key, servicePolicyConfig, clock);
   }

   // Follows the entry (when there is one), makes its timer on the clock
   // (none without a clock) and builds the status from what exists.
   ServicePolicyConfigSm(ServicePolicyOwner* configSm, Qos::ServicePolicyKey const& key,
                         Pelko::Ptr<Qos::ServicePolicyConfig const> const& servicePolicyConfig,
                         Pelko::Ptr<Kiv::Clock const> const& clock);
   ~ServicePolicyConfigSm() override;

   Qos::ServicePolicyKey const& key() const { return key_; }
   Qos::MapType type() const { return key_.type; }
   Pelko::Ptr<Qos::ServicePolicyConfig const> const& servicePolicyConfig() const {
      return followed();
   }
   bool initialized() const { return initialized_; }
   // The armed time of the timer; +infinity when idle or without a timer.
   Pelko::Duration timeMin() const;

   void onIntfIds(Plexa::IntfId const& intf) {
      if (configSm()) configSm()->configuredIntfChanged(key_, intf);
      handleIntf(intf);
   }
   void onClearCountersTime() { handleClearCountersForPMap(); }
   void onNotificationActive(bool active);
   void onZombie(bool zombie);

   void handleInitialized();
   void handleClearCountersForPMap();
   // Run by the owner just before it removes the machine: the status goes.
   void doPrepareToDie();

   // Interface membership.
   void handleIntf(Plexa::IntfId const& intf);
   void addIntf(Plexa::IntfId const& intf, Plexa::IntfId const& lag);
   void delIntf(Plexa::IntfId const& intf, Plexa::IntfId const& lag);

   // Status lifecycle.
   void createServicePolicyStatus(bool walkIntfs);
   void deleteServicePolicyStatus();
   bool pmapCmapCfgChange();
   bool pmapNamedPolicerCfgChange();

   // Versions and the yellow drop-precedence listing.
   void incrementInputVersion(Pelko::U32 n);
   void doVersionUpdate();
   void updateServicePolicyVersion();
   void updateServicePolicyDP1Status(bool delDPStatus);

   // The entity this machine writes; null when absent.
   Pelko::Ptr<Qos::ServicePolicyStatus> spStatus() const;

private:
   void handleLagIntf(Plexa::IntfId const& intf, bool listed);
   // Re-evaluates the port on the policy configured on itself of this map
   // type and direction, after this policy let it go as a LAG member.
   void reclaimStandalone(Plexa::IntfId const& port);
   ServicePolicyInputs const& in() const { return configSm()->servicePolicyInputs(); }
   // The configuration entry looked up afresh by key; null when absent.
   Pelko::Ptr<Qos::ServicePolicyConfig const> spConfig() const;
   bool listsAnyIntf() const;
   bool needsIntf() const;
   void walkConfiguredIntfs(bool walkIntfs);
   bool walkStands() const;
   void walkedIs();
   Pelko::Ptr<Qos::PolicyMapStatus> pmapStatus() const;
   Pelko::Ptr<Qos::PolicyMapConfig const> pmapConfig() const;
   // Takes the pairs that match out of another service policy's status.
   template <class Match>
   void removeFromOther(Qos::ServicePolicyKey const& other, Match&& match);
   bool yellowMarked() const;
   void timeMinIs(Pelko::Duration t);
   void madeIs() { making_ = false; }

   // Made inside a delivery, the machine's entry is still being made until
   // the delivery ends: a clear time written meanwhile is its initial
   // value, not a clear request.
   bool making_ = false;
   Pelko::DeliveryEndCall<ServicePolicyConfigSm, &ServicePolicyConfigSm::madeIs,
                          &ServicePolicyConfigSm::madeIs>
       made_{*this};

   Qos::ServicePolicyKey key_;
   Pelko::Ptr<KivClock> clock_;
   bool initialized_ = false;
   // What the last completed interface walk saw.
   std::optional<IntfWalkStamp> walked_;
   bool walkedNeedsIntf_ = false;
};

// "ServicePolicyConfigSm( " type ", " direction ", " policy-map " )::".
std::ostream& operator<<(std::ostream& os, ServicePolicyConfigSm const& sm);

}  // namespace Qos::Agent
