// A whole clause mirrored into its status clause: what start-up does for
// every clause, and a clause added already filled or replaced gets.
#include "Qos/ClassMap/ClassMapMatchHooks.h"
#include "Qos/Sm/ClauseMirror.h"

namespace Qos::Agent {

void ClassMapConfigSm::mirrorClause(Option option) {
   ClauseMirror::mirror<ClassMapMatchHooks>(*this, option);
}

}  // namespace Qos::Agent
