#pragma once
// The reactor of an input interface entry's PFC port configuration: each
// followed attribute chooses the interface's PFC port configuration again;
// its coming and going is the interface reactor's to report.
#include "Qos/Input/InputConfigSm.h"
#include "Qos/Sm/SmCollections.h"
#include "model/Pfc/PfcEntities.h"

namespace Qos::Agent {

class InputConfigSm::NestedSm_IntfConfig::KivPfcPortConfig
    : public NestedSm<NestedSm_IntfConfig, Pfc::PortConfig> {
public:
   using NestedSm::NestedSm;
   void onAttribute(Pelko::FieldId attr, void const* key) override;
};

}  // namespace Qos::Agent
