#pragma once
// The service policies on their own, made from a test's entities: the LAG
// questions answered from the LAG input as the agent's numbering answers
// them when it keeps no index, and every change of a configuration entry
// taken to the collaborator as its owner takes it. What the machines do
// is then asked of them directly.
#include <optional>
#include <utility>
#include <vector>

#include "Qos/ClassMap/ServicePolicies.h"
#include "Qos/Config/NumberingMaps.h"
#include "platform/Kiv/EventLoop.h"
#include "tests/support/ConfigSmInputs.h"

namespace SpStatusTest {

class ServicePoliciesAlone : public Pelko::Node, public Qos::Agent::ServicePolicyHost {
public:
   // Starts them as the agent does: the start-up reconciliation, the
   // named-policer stamps, then switched on.
   explicit ServicePoliciesAlone(Qos::Agent::ConfigInputs in)
       : in_(std::move(in)),
         numbering_(in_),
         services_({.config = in_.config,
                    .status = in_.status,
                    .qosAclConfig = in_.qosAclConfig,
                    .lagInputConfig = in_.lagInputConfig,
                    .hwStatus = in_.hwStatus,
                    .aclHwStatus = in_.aclHwStatus,
                    .policyMapCounters = in_.policyMapCounters},
                   *this),
         entries_(this, &onConfig) {
      in_.config->publisher().subscriberAdd(&entries_, false);
      services_.initServicePolicyCfg();
      services_.resetNamedPolicerStatuses();
      notificationActiveIs(true);
      Kiv::EventLoop::instance().runUntilIdle();
   }
   ~ServicePoliciesAlone() {
      services_.notificationActiveIs(false);
      services_.servicePolicyConfigSmDelAll();
   }

   Qos::Agent::ServicePolicies& services() { return services_; }
   Qos::Agent::ServicePolicies const& services() const { return services_; }
   // Switched off, as with their owner, the entries' changes are not taken
   // to them.
   void notificationActiveIs(bool on) {
      active_ = on;
      services_.notificationActiveIs(on);
   }
   Pelko::Ptr<Qos::Agent::ServicePolicyConfigSm> machine(Qos::ServicePolicyKey const& key) const {
      return services_.machines().find(key);
   }

   Plexa::IntfId getLagIntfId(Plexa::IntfId intf) const override {
      return numbering_.getLagIntfId(intf);
   }
   std::vector<Plexa::IntfId> lagPorts(Plexa::IntfId const& lag) const override {
      return numbering_.lagInputPorts(lag, "!isPeerEthernet( i.key() )");
   }
   std::optional<std::uint64_t> lagInputGeneration() const override { return std::nullopt; }

private:
   static void onConfig(Pelko::Publisher const*, Pelko::Subscriber* s, Pelko::FieldId attr,
                        void const* key, void const*) {
      auto* const self = static_cast<ServicePoliciesAlone*>(s->owner());
      if (!self->active_) return;
      struct Hooks {
         Qos::Agent::ServicePolicies& services;
         void onServicePolicyConfig(Qos::ServicePolicyKey const& k) {
            services.servicePolicyConfigIndexed(k);
            services.handleServicePolicyConfig(k);
         }
      } hooks{self->services_};
      Qos::Config::kivDispatch(hooks, attr, key);
   }

   Qos::Agent::ConfigInputs const in_;
   Qos::Agent::NumberingMaps numbering_;
   Qos::Agent::ServicePolicies services_;
   Pelko::Subscriber entries_;
   bool active_ = false;
};

}  // namespace SpStatusTest
