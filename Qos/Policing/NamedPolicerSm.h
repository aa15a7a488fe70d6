#pragma once
// One named (shared) policer of the QoS ACL configuration, mirrored into
// its status entry of the same name: made with the machine, its values
// copied and `version` raised at each `version` commit of the
// configuration, `paramChangeVersion` raised at each `paramChangeVersion`
// commit; at start-up the values compared, and `version` raised for a
// changed sharing flag, `paramChangeVersion` for changed rates, bursts or
// units. A status entry another writer removed is made again.
#include <iosfwd>
#include <string>

#include "Qos/Sm/ChildSm.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/StatusEntities.h"

namespace Qos::Agent {

class NamedPolicerConfigSm;

class NamedPolicerSm
    : public ChildSm<NamedPolicerSm, Qos::NamedPolicerConfig, NamedPolicerConfigSm> {
public:
   static Pelko::Ptr<NamedPolicerSm> NamedPolicerSmIs(
       Pelko::Ptr<Qos::NamedPolicerConfig const> const& namedPolicerConfig,
       Pelko::Ptr<Qos::Status> const& status, NamedPolicerConfigSm* owner = nullptr) {
      return switchedOn(namedPolicerConfig, status, owner);
   }
   // Follows the entry and makes (or keeps) the status entry of its name.
   NamedPolicerSm(Pelko::Ptr<Qos::NamedPolicerConfig const> const& namedPolicerConfig,
                  Pelko::Ptr<Qos::Status> status, NamedPolicerConfigSm* owner);
   ~NamedPolicerSm() override;

   Pelko::Ptr<Qos::NamedPolicerConfig const> const& namedPolicerConfig() const {
      return followed();
   }
   Pelko::Ptr<Qos::Status> const& status() const { return status_; }
   // The policer's name; empty without an entry.
   std::string name() const;

   void onVersion() { handleNamedPolicerConfigVersion(); }
   void onParamChangeVersion() { handleNamedPolicerParamChangeVersion(); }

   void handleInitialized();
   // Before its entry leaves the configuration: the status entry goes.
   void doPrepareToDie();
   void updateNamedPolicerStatus();
   void handleNamedPolicerConfigVersion();
   void handleNamedPolicerParamChangeVersion();
   void updateNamedPolicerStatusOnRestart();
   // Made for an entry that replaced another under the name: the values
   // compared as at a restart, and the new entry's `uniqueId` written.
   void handleNamedPolicerConfigReplaced();

   bool initialized() const { return initialized_; }

private:
   // The status entry of the name, made again when another writer removed
   // it; null without a status or an entry.
   Pelko::Ptr<Qos::NamedPolicerStatus> statusEntry();

   Pelko::Ptr<Qos::Status> status_;
   bool initialized_ = false;
};

// "NamedPolicerSm( <name> )::".
std::ostream& operator<<(std::ostream& os, NamedPolicerSm const& sm);

}  // namespace Qos::Agent
