#pragma once
// The reactor of one scheduler-group configuration of an input interface
// entry: its shape rate and guaranteed bandwidth run the interface's
// scheduler-group merge; its coming and going is the interface reactor's
// to report.
#include "Qos/Input/InputConfigSm.h"
#include "Qos/Sm/SmCollections.h"
#include "model/Qos/ConfigEntities.h"

namespace Qos::Agent {

class InputConfigSm::NestedSm_IntfConfig::NestedSm_SchedulerGroupConfig
    : public NestedSm<NestedSm_IntfConfig, Qos::SchedulerGroupConfig> {
public:
   using NestedSm::NestedSm;
   void onAttribute(Pelko::FieldId attr, void const* key) override;

   // The followed attributes' hooks.
   void onShapeRate() { merge(); }
   void onGuaranteedBw() { merge(); }

private:
   void merge();
};

}  // namespace Qos::Agent
