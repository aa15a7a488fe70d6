/*
 * Asks every input of the directory for an entry of one interface; without any input the answer is
 * false.
 */
#include "Qos/Input/InputSet.h"
#include "model/Qos/ConfigEntities.h"
#include "model/Qos/NamedMapEntities.h"

namespace Qos::Agent {

bool InputSet::anyConfigures(Plexa::IntfId const& intf) const {
   bool found = false;
   forEach([&](Qos::Input::Config const& in) { found = found || in.intfConfig(intf); });
   return found;
}

}  // namespace Qos::Agent
