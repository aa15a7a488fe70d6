/*
 * Turns a new version of one followed class-map status into a commit of the owning policy-map.
 * PolicyMapClassMaps calls handleInitialized once the machine is made and doPrepareToDie before
 * removing it; in between, onAttribute passes version changes to handleClassMapStatusVersion.
 */
#include "Qos/PolicyMap/PolicyMapClassSm.h"

#include "Qos/PolicyMap/PolicyMapCommit.h"
#include "Qos/PolicyMap/PolicyMapConfigSm.h"
#include "Qos/PolicyMap/PolicyMapTrace.h"

namespace Qos::Agent {

void PolicyMapClassSm::onAttribute(Pelko::FieldId attr, void const*) {
   // A change to another attribute commits nothing until the version moves, and a zombie ignores
   // versions too.
   if (attr == Qos::ClassMapStatus::Attr::version && !zombie()) handleClassMapStatusVersion();
}

std::string PolicyMapClassSm::prefix() const {
   // Owner and followed status may both be null here; the trace then shows empty names.
   auto const status = followed();
   return fmt::format(
       "PolicyMapClassSm( {}, {} )::", owner() ? owner()->pmapName() : Pelko::String(),
       status ? status->cmapName() : Pelko::String());
}

void PolicyMapClassSm::handleInitialized() {
   traceHandlerEntry(*this, "void Qos::Agent::PolicyMapClassSm::handleInitialized()",
                     "handleInitialized");
}

void PolicyMapClassSm::handleClassMapStatusVersion() {
   traceHandlerEntry(*this, "void Qos::Agent::PolicyMapClassSm::handleClassMapStatusVersion()",
                     "handleClassMapStatusVersion");
   if (owner()) owner()->commit().updatePolicyMapStatusVersion();
}

void PolicyMapClassSm::doPrepareToDie(bool commit) {
   traceHandlerEntry(*this, "void Qos::Agent::PolicyMapClassSm::doPrepareToDie(bool)",
                     "doPrepareToDie( {} )", commit);
   if (commit && owner()) owner()->commit().updatePolicyMapStatusVersion();
}

}  // namespace Qos::Agent
