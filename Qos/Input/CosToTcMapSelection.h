#pragma once
// Chooses the global cos-to-traffic-class map of the resolved configuration
// among whole tables: the table of the input with the highest configuration
// priority among those whose table differs from the hardware's default,
// starting from the command line's. Equal priorities are a conflict, which
// the first input met wins and which is traced.
#include "Qos/Input/InputSet.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/HardwareEntities.h"
#include "model/Qos/InputEntities.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

class CosToTcMapSelection {
public:
   CosToTcMapSelection(InputSet const& inputs, Pelko::Ptr<Qos::Config> const& config,
                       Pelko::Ptr<Qos::Input::Config const> const& cliConfig,
                       Pelko::Ptr<Qos::HwStatus const> const& hwStatus)
       : inputs_(inputs), config_(config), cliConfig_(cliConfig), hwStatus_(hwStatus) {}

   void doFindBestInputConfig();

private:
   // Whether the input's table sets some class of service to a traffic
   // class other than the hardware's default for it.
   bool counts(Qos::Input::Config const& in) const;

   InputSet const& inputs_;
   Pelko::Ptr<Qos::Config> const& config_;
   Pelko::Ptr<Qos::Input::Config const> const& cliConfig_;
   Pelko::Ptr<Qos::HwStatus const> const& hwStatus_;
};

}  // namespace Qos::Agent
