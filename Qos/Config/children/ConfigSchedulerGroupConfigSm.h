#pragma once
// Follows one scheduler group an interface's configuration defines: a change
// of its rates re-resolves the defining interface and every interface that
// names the group. It writes nothing itself.
#include <iosfwd>

#include "Qos/Sm/QosExport.h"
#include "model/QosEntities.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Publisher.h"
#include "platform/Pelko/String.h"

namespace Qos::Agent {

class ConfigSm;

class SchedulerGroupConfigSm : public Pelko::Node {
public:
   // Constructs the machine (which re-resolves the defining interface) and
   // switches it on.
   static Pelko::Ptr<SchedulerGroupConfigSm> SchedulerGroupConfigSmIs(
       Pelko::Ptr<Qos::SchedulerGroupConfig const> const& schedulerGroupConfig, ConfigSm* configSm,
       Plexa::IntfId intfId);

   SchedulerGroupConfigSm(Pelko::Ptr<Qos::SchedulerGroupConfig const> const& schedulerGroupConfig,
                          ConfigSm* configSm, Plexa::IntfId intfId);
   ~SchedulerGroupConfigSm() override;

   Pelko::Ptr<Qos::SchedulerGroupConfig const> const& schedulerGroupConfig() const {
      return schedulerGroupConfig_;
   }
   // The group's name; empty without a configuration.
   Pelko::String schedulerGroupName() const;
   ConfigSm* configSm() const { return configSm_; }
   void configSmIs(ConfigSm* configSm) { configSm_ = configSm; }
   Plexa::IntfId const& intfId() const { return intfId_; }

   void handleInitialized();
   void handleShapeRate();
   void handleGuaranteedBw();
   // Every interface whose configuration names the group, in configuration
   // order, whichever interface defines it.
   void updateMemberIntfStatus();
   void doPrepareToDie();
   void hasNotificationActiveIs(bool active);
   void kivDoZombieReactors(bool zombie) override;

private:
   static void schedulerGroupConfigDispatch(Pelko::Publisher const* publisher,
                                            Pelko::Subscriber* subscriber, Pelko::FieldId attr,
                                            void const* key, void const* value);
   void updateOwnerStatus();

   Pelko::Ptr<Qos::SchedulerGroupConfig const> schedulerGroupConfig_;
   Pelko::Subscriber schedulerGroupConfigSub_{this, nullptr};
   ConfigSm* configSm_;
   Plexa::IntfId intfId_;
};

// True when both rates of the group hold their unset values, whatever their
// other fields.
QOS_EXPORT bool isDefaultSchedulerGroupConfig(Qos::SchedulerGroupConfig const& config);

// "SchedulerGroupConfigSm( " the interface ", " the group " )::".
std::ostream& operator<<(std::ostream& os, SchedulerGroupConfigSm const& sm);

}  // namespace Qos::Agent
