#pragma once
// Forwards the command line's request to clear the PFC buffer counters to
// the DCB agents: the request time is copied unchanged into the DCB
// configuration when the machine is made and on every change.
#include "Qos/Sm/QosExport.h"
#include "model/Pfc/PfcEntities.h"
#include "model/Qos/InputEntities.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Publisher.h"

namespace Qos::Agent {

class PfcClearSm : public Pelko::Node {
public:
   // Constructs the machine (which makes the start-up copy) and switches it
   // on. Either entity may be null.
   static Pelko::Ptr<PfcClearSm> PfcClearSmIs(Pelko::Ptr<Qos::Input::Config const> const& cliConfig,
                                              Pelko::Ptr<Pfc::Config> const& pfcConfig);

   PfcClearSm(Pelko::Ptr<Qos::Input::Config const> const& cliConfig,
              Pelko::Ptr<Pfc::Config> const& pfcConfig);
   ~PfcClearSm() override;

   Pelko::Ptr<Qos::Input::Config const> const& cliConfig() const { return cliConfig_; }
   Pelko::Ptr<Pfc::Config> const& pfcDcbConfig() const { return pfcDcbConfig_; }
   bool subscribed() const { return cliConfigSub_.subscribed(); }

   void hasNotificationActiveIs(bool active);
   void kivDoZombieReactors(bool zombie) override;

   static void cliConfigDispatch(Pelko::Publisher const* publisher, Pelko::Subscriber* subscriber,
                                 Pelko::FieldId attr, void const* key, void const* value);

private:
   void forward();

   Pelko::Ptr<Qos::Input::Config const> cliConfig_;
   Pelko::Subscriber cliConfigSub_{this, nullptr};
   Pelko::Ptr<Pfc::Config> pfcDcbConfig_;
};

QOS_EXPORT Pelko::Ptr<PfcClearSm> pfcClearSmFactory(
    Pelko::Ptr<Qos::Input::Config const> const& cliConfig,
    Pelko::Ptr<Pfc::Config> const& pfcConfig);

}  // namespace Qos::Agent
