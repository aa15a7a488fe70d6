#pragma once
// The named policers of the QoS ACL configuration: one NamedPolicerSm per
// configured name, made when the name comes and, prepared (its status entry
// withdrawn), removed when it goes; an entry replaced under its name gets a
// machine of its own. Its start-up makes the machines, gives a new entry
// its values and first `version`, removes the status entries without
// configuration and has every machine compare what an earlier run left.
#include <cstddef>

#include "Qos/Policing/NamedPolicerSm.h"
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/QosExport.h"
#include "Qos/Sm/SmCollections.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Pelko/String.h"

namespace Qos::Agent {

class NamedPolicerConfigSm : public SmLifecycle<NamedPolicerConfigSm> {
public:
   static Pelko::Ptr<NamedPolicerConfigSm> NamedPolicerConfigSmIs(
       Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig,
       Pelko::Ptr<Qos::Status> const& status) {
      return switchedOn(qosAclConfig, status);
   }
   NamedPolicerConfigSm(Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig,
                        Pelko::Ptr<Qos::Status> status);
   // The per-policer machines go; their status entries stay.
   ~NamedPolicerConfigSm() override;

   Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig() const { return qosAclConfig_.get(); }
   Pelko::Ptr<Qos::Status> const& status() const { return status_; }
   bool initialized() const { return initialized_; }

   void handleInitialized();
   // The machine of the name in step with the configuration: made, kept,
   // replaced, or prepared and removed.
   void handleNamedPolicerConfig(Pelko::String const& policerName);

   // The machine of the entry's name when made with that entry and status;
   // a new one when there is none. A null entry is the platform's
   // null-argument error, another entry or status its re-instantiation
   // error.
   Pelko::Ptr<NamedPolicerSm> namedPolicerSmIs(
       Pelko::Ptr<Qos::NamedPolicerConfig const> const& namedPolicerConfig,
       Pelko::Ptr<Qos::Status> const& status);
   Pelko::Ptr<NamedPolicerSm> namedPolicerSmDel(Pelko::String const& name);
   void namedPolicerSmDelAll();
   Pelko::Ptr<NamedPolicerSm> namedPolicerSm(Pelko::String const& name) const {
      return namedPolicerSm_.find(name);
   }
   std::size_t namedPolicerSmSize() const { return namedPolicerSm_.size(); }

   void onNotificationActive(bool on) { namedPolicerSm_.notificationActiveIs(on); }

   struct ConfigHooks {
      NamedPolicerConfigSm& sm;
      void onNamedPolicer(Pelko::String const& name) { sm.handleNamedPolicerConfig(name); }
   };

private:
   SmInput<Qos::QosAclConfig const> qosAclConfig_;
   Pelko::Ptr<Qos::Status> status_;
   KeyedChildren<Pelko::String, NamedPolicerSm> namedPolicerSm_;
   bool initialized_ = false;

public:
   using Rows = InputRows<InputRow<&NamedPolicerConfigSm::qosAclConfig_, ConfigHooks>>;
};

QOS_EXPORT Pelko::Ptr<NamedPolicerConfigSm> namedPolicerConfigSmFactory(
    Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig, Pelko::Ptr<Qos::Status> const& status);

}  // namespace Qos::Agent
