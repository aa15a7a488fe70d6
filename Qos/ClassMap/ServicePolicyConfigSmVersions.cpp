// A service policy's input version rises with every change it depends on;
// its committed version follows by one, 0.5 s after the last raise (at
// once for each raise where the hardware asks for no debounce). QoS
// policies whose policy-map marks traffic yellow are listed beside.
#include "Qos/ClassMap/ServicePolicyConfigSm.h"
#include "Qos/ClassMap/ServicePolicyTrace.h"
#include "platform/Kiv/System.h"

namespace Qos::Agent {

namespace {

// A drop-precedence action of value 1 (yellow).
bool marksYellow(Pelko::Ptr<Qos::ClassAction const> const& action) {
   auto const dp =
       action ? action->policyAction(Qos::ActionType::actionSetDropPrecedence_) : nullptr;
   return dp && dp->value() == 1;
}

}  // namespace

void ServicePolicyConfigSm::incrementInputVersion(Pelko::U32 n) {
   TRACE_AT(spTracer(), 8, "{}incrementInputVersion", printedForm(*this));
   spTracer().record(8, "ServicePolicyConfigSm incrementInputVersion");
   if (!configSm()) return;
   auto const status = spStatus();
   if (!status) return;
   status->inputVersionInc(n);
   auto const& hw = in().hwStatus;
   if (hw && hw->servicePolicyDebounceBypass()) {
      TRACE_AT(spTracer(), 8, "{}incrementInputVersionbypassing codef for {}", printedForm(*this),
               key_);
      return doVersionUpdate();
   }
   timeMinIs(Kiv::System::currentTime() + debounce);
}

void ServicePolicyConfigSm::doVersionUpdate() {
   TRACE_AT(spTracer(), 8, "{}doVersionUpdate", printedForm(*this));
   spTracer().record(8, "ServicePolicyConfigSm doVersionUpdate");
   if (!configSm()) return;
   if (auto const status = spStatus()) {
      status->versionInc(1);
      TRACE_AT(spTracer(), 8, "{}inputVersion: {} version: {}", printedForm(*this),
               status->inputVersion(), status->version());
      timeMinIs(Pelko::infinity());
   }
   updateServicePolicyDP1Status(false);
}

void ServicePolicyConfigSm::updateServicePolicyVersion() {
   TRACE_AT(spTracer(), 8, "{}updateServicePolicyVersion", printedForm(*this));
   spTracer().record(8, "ServicePolicyConfigSm updateServicePolicyVersion");
   if (configSm()) createServicePolicyStatus(true);
}

bool ServicePolicyConfigSm::yellowMarked() const {
   auto const config = pmapConfig();
   if (!config) return false;
   for (auto c = config->classActionFirstKey(); c; c = config->classActionNextKey(*c)) {
      TRACE_AT(spTracer(), 8, "{}updateServicePolicyDP1Status pmap {} classAction {}",
               printedForm(*this), key_.pmapName, *c);
      if (marksYellow(config->classAction(*c))) {
         TRACE_AT(spTracer(), 8, "{}updateServicePolicyDP1Status Yellow DP Pmap found  Pmap {}",
                  printedForm(*this), key_);
         return true;
      }
   }
   if (!marksYellow(config->classActionDefault())) return false;
   TRACE_AT(spTracer(), 8,
            "{}updateServicePolicyDP1Status Yellow DP Pmap found  Pmap {} class-default",
            printedForm(*this), key_);
   return true;
}

// Only a QoS policy with a status is listed. Without policy-map
// configuration a listed key stays listed while its status does.
void ServicePolicyConfigSm::updateServicePolicyDP1Status(bool delDPStatus) {
   TRACE_AT(spTracer(), 8, "{}updateServicePolicyDP1Status delDPStatus:{}", printedForm(*this),
            delDPStatus);
   spTracer().record(8, "ServicePolicyConfigSm updateServicePolicyDP1Status");
   if (key_.type != Qos::MapType::mapQos_ || !configSm()) return;
   auto const& status = in().status;
   if (!status) return;
   bool const listed = status->servicePolicyDP1Status(key_);
   bool keep = false;
   if (!delDPStatus && spStatus()) {
      if (!pmapConfig()) return;
      keep = yellowMarked();
   }
   if (keep) {
      if (!listed) status->servicePolicyDP1StatusIs(key_);
   } else if (listed) {
      TRACE_AT(spTracer(), 8, "{}updateServicePolicyDP1Status Delete DP1 Status {}",
               printedForm(*this), key_);
      status->servicePolicyDP1StatusDel(key_);
   }
}

}  // namespace Qos::Agent
