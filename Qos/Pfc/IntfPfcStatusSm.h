#pragma once
// Keeps one interface's port entry of the DCB configuration in step with the
// interface's resolved PFC port status: the entry exists while the status
// has one, carries its settings and its watchdog timers with the
// operational polling interval computed for them, and says whether the
// watchdog is to run on the port.
#include <string>

#include "Qos/Sm/QosExport.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Pelko/Duration.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Publisher.h"

namespace Trace {
class Facility;
}

namespace Qos::Agent {

class IntfPfcStatusSm : public Pelko::Node {
public:
   // Constructs the machine (which writes the port entry) and switches it
   // on. The interface status must be present; a null DCB configuration
   // leaves nothing to write.
   static Pelko::Ptr<IntfPfcStatusSm> IntfPfcStatusSmIs(
       Pelko::Ptr<Qos::IntfStatus const> const& intfStatus,
       Pelko::Ptr<Pfc::Config> const& pfcConfig);

   IntfPfcStatusSm(Pelko::Ptr<Qos::IntfStatus const> const& intfStatus,
                   Pelko::Ptr<Pfc::Config> const& pfcConfig);
   ~IntfPfcStatusSm() override;

   Pelko::Ptr<Qos::IntfStatus const> const& intfStatus() const { return intfStatus_; }
   Pelko::Ptr<Pfc::Config> const& pfcDcbConfig() const { return pfcDcbConfig_; }
   Pelko::Ptr<Pfc::PortConfig const> const& pfcPortStatus() const { return pfcPortStatus_; }
   Plexa::IntfId const& intfId() const { return intfStatus_->intfId(); }
   bool initialized() const { return initialized_; }

   void hasNotificationActiveIs(bool active);
   void kivDoZombieReactors(bool zombie) override;

   // Follows `status` in place of the PFC port status followed now, then
   // makes the entry exist exactly while one is followed.
   void pfcPortStatusIs(Pelko::Ptr<Pfc::PortConfig const> const& status);
   void pfcPortStatusDel() { pfcPortStatusIs(nullptr); }

   void handlePfcPortStatus();
   void handlePfcIntfStatus();
   void handlePfcTimerIntfStatus();
   // The operational polling interval of the followed timers; logs a
   // conflict every time it is found.
   Pelko::Duration handlePfcPortWatchdogConfig();
   void updatePfcWatchdogActiveStatus();
   void handleInitialized();
   // Called by the mirror before it drops the machine: the entry goes.
   void doPrepareToDie();

   static Trace::Facility& tracer();

private:
   static void intfStatusDispatch(Pelko::Publisher const* publisher, Pelko::Subscriber* subscriber,
                                  Pelko::FieldId attr, void const* key, void const* value);
   static void pfcPortStatusDispatch(Pelko::Publisher const* publisher,
                                     Pelko::Subscriber* subscriber, Pelko::FieldId attr,
                                     void const* key, void const* value);
   static void pfcDcbConfigDispatch(Pelko::Publisher const* publisher,
                                    Pelko::Subscriber* subscriber, Pelko::FieldId attr,
                                    void const* key, void const* value);

   std::string const& name() const { return intfId().stringValue(); }
   Pelko::Ptr<Pfc::PortConfig> entry() const;
   // The entry, made with the followed status's enable flag when absent.
   Pelko::Ptr<Pfc::PortConfig> entryIs();

   Pelko::Ptr<Qos::IntfStatus const> intfStatus_;
   Pelko::Subscriber intfStatusSub_{this, nullptr};
   Pelko::Ptr<Pfc::Config> pfcDcbConfig_;
   Pelko::Subscriber pfcDcbConfigSub_{this, nullptr};
   Pelko::Ptr<Pfc::PortConfig const> pfcPortStatus_;
   Pelko::Subscriber pfcPortStatusSub_{this, nullptr};
   bool initialized_ = false;
};

QOS_EXPORT Pelko::Ptr<IntfPfcStatusSm> intfPfcStatusSmFactory(
    Pelko::Ptr<Qos::IntfStatus const> const& intfStatus, Pelko::Ptr<Pfc::Config> const& pfcConfig);

}  // namespace Qos::Agent
