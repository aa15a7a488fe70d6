#pragma once
// Follows one switched interface's bridging entry: the interface's status
// depends on its switch-port mode, so it is re-resolved when the entry
// comes, on every mode change and when the entry goes.
#include <iosfwd>

#include "Qos/Config/ConfigOwner.h"
#include "Qos/Sm/ChildSm.h"
#include "platform/Bridging/BridgingEntities.h"
#include "platform/Pelko/String.h"

namespace Qos::Agent {

class SwitchIntfConfigSm
    : public ChildSm<SwitchIntfConfigSm, Bridging::SwitchIntfConfig, ConfigOwner> {
public:
   static Pelko::Ptr<SwitchIntfConfigSm> SwitchIntfConfigSmIs(
       ConfigOwner* configSm,
       Pelko::Ptr<Bridging::SwitchIntfConfig const> const& switchIntfConfig) {
      return switchedOn(configSm, switchIntfConfig);
   }

   // Follows the entry (when there is one) and re-resolves the interface.
   SwitchIntfConfigSm(ConfigOwner* configSm,
                      Pelko::Ptr<Bridging::SwitchIntfConfig const> const& switchIntfConfig);

   Pelko::Ptr<Bridging::SwitchIntfConfig const> const& switchIntfConfig() const {
      return followed();
   }
   // The interface and its full name; empty without an entry.
   Plexa::IntfId intfId() const;
   Pelko::String name() const;
   bool initialized() const { return initialized_; }

   void onSwitchportMode() { handleSwitchportMode(); }
   void handleInitialized();
   void handleSwitchportMode();
   // Run by the owner once the entry has left the bridging configuration,
   // before the machine is removed.
   void doPrepareToDie();

private:
   bool initialized_ = false;
};

// "SwitchIntfConfigSm( " the interface " )::".
std::ostream& operator<<(std::ostream& os, SwitchIntfConfigSm const& sm);

}  // namespace Qos::Agent
