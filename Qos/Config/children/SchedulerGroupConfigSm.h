#pragma once
// Follows one scheduler group an interface's configuration defines: a change
// of its rates re-resolves the defining interface and every interface that
// names the group. It writes nothing itself.
#include <iosfwd>
#include <utility>

#include "Qos/Config/ConfigOwner.h"
#include "Qos/Sm/ChildSm.h"
#include "Qos/Sm/QosExport.h"
#include "model/Qos/ConfigEntities.h"
#include "platform/Pelko/String.h"

namespace Qos::Agent {

class SchedulerGroupConfigSm
    : public ChildSm<SchedulerGroupConfigSm, Qos::SchedulerGroupConfig, ConfigOwner> {
public:
   // Constructs the machine (which re-resolves the defining interface) and
   // switches it on.
   static Pelko::Ptr<SchedulerGroupConfigSm> SchedulerGroupConfigSmIs(
       Pelko::Ptr<Qos::SchedulerGroupConfig const> const& schedulerGroupConfig,
       ConfigOwner* configSm, Plexa::IntfId intfId) {
      return switchedOn(schedulerGroupConfig, configSm, std::move(intfId));
   }

   SchedulerGroupConfigSm(Pelko::Ptr<Qos::SchedulerGroupConfig const> const& schedulerGroupConfig,
                          ConfigOwner* configSm, Plexa::IntfId intfId);

   Pelko::Ptr<Qos::SchedulerGroupConfig const> const& schedulerGroupConfig() const {
      return followed();
   }
   // The group's name; empty without a configuration.
   Pelko::String schedulerGroupName() const;
   Plexa::IntfId const& intfId() const { return intfId_; }

   void onShapeRate() { handleShapeRate(); }
   void onGuaranteedBw() { handleGuaranteedBw(); }
   void handleInitialized();
   void handleShapeRate();
   void handleGuaranteedBw();
   // Every interface whose configuration names the group, in configuration
   // order, whichever interface defines it.
   void updateMemberIntfStatus();
   void doPrepareToDie();

private:
   void updateOwnerStatus();

   Plexa::IntfId intfId_;
};

// True when both rates of the group hold their unset values, whatever their
// other fields.
QOS_EXPORT bool isDefaultSchedulerGroupConfig(Qos::SchedulerGroupConfig const& config);

// "SchedulerGroupConfigSm( " the interface ", " the group " )::".
std::ostream& operator<<(std::ostream& os, SchedulerGroupConfigSm const& sm);

}  // namespace Qos::Agent
