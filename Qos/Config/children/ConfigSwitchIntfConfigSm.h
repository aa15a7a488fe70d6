#pragma once
// Follows one switched interface's bridging entry: the interface's status
// depends on its switch-port mode, so it is re-resolved when the entry
// comes, on every mode change and when the entry goes.
#include <iosfwd>

#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Publisher.h"
#include "platform/Pelko/String.h"
#include "platform/PlatformEntities.h"

namespace Qos::Agent {

class ConfigSm;

class SwitchIntfConfigSm : public Pelko::Node {
public:
   // Constructs the machine and switches it on.
   static Pelko::Ptr<SwitchIntfConfigSm> SwitchIntfConfigSmIs(
       ConfigSm* configSm, Pelko::Ptr<Bridging::SwitchIntfConfig const> const& switchIntfConfig);

   // Follows the entry (when there is one) and re-resolves the interface.
   SwitchIntfConfigSm(ConfigSm* configSm,
                      Pelko::Ptr<Bridging::SwitchIntfConfig const> const& switchIntfConfig);
   ~SwitchIntfConfigSm() override;

   ConfigSm* configSm() const { return configSm_; }
   void configSmIs(ConfigSm* configSm) { configSm_ = configSm; }
   Pelko::Ptr<Bridging::SwitchIntfConfig const> const& switchIntfConfig() const {
      return switchIntfConfig_;
   }
   // The interface and its full name; empty without an entry.
   Plexa::IntfId intfId() const;
   Pelko::String name() const;
   bool initialized() const { return initialized_; }

   void hasNotificationActiveIs(bool active);
   void kivDoZombieReactors(bool zombie) override;

   void handleInitialized();
   void handleSwitchportMode();
   // Run by the owner once the entry has left the bridging configuration,
   // before the machine is removed.
   void doPrepareToDie();

private:
   static void switchIntfConfigDispatch(Pelko::Publisher const* publisher,
                                        Pelko::Subscriber* subscriber, Pelko::FieldId attr,
                                        void const* key, void const* value);

   ConfigSm* configSm_;
   Pelko::Ptr<Bridging::SwitchIntfConfig const> switchIntfConfig_;
   Pelko::Subscriber switchIntfConfigSub_{this, nullptr};
   bool initialized_ = false;
};

// "SwitchIntfConfigSm( " the interface " )::".
std::ostream& operator<<(std::ostream& os, SwitchIntfConfigSm const& sm);

}  // namespace Qos::Agent
