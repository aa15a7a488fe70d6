// The service policies of one input: a reactor per entry of the input's
// servicePolicyConfig, and the forwarders through which they reach the
// selector's service-policy routines.
#include "Qos/Input/InputConfigSm.h"
#include "Qos/Input/InputSelectorSm.h"
#include "Qos/Input/InputTrace.h"
#include "Qos/Sm/SmCollections.h"

namespace Qos::Agent {

namespace {

constexpr char owner[] = "Qos::Agent::InputConfigSm";

using InputTrace::tracer;

}  // namespace

// An entry that exists when its reactor is made gets the same treatment as a later change: the
// control-plane mirror is brought up to date at once, then the entry's interfaces are queued.
// Making the reactor is therefore enough to have the policy considered.
InputConfigSm::NestedSm_ServicePolicyConfig::NestedSm_ServicePolicyConfig(
    Pelko::Ptr<Qos::ServicePolicyConfig const> const& entry, InputConfigSm* parent)
    : NestedSm(entry, parent) {
   if (InputConfigSm* const p = owner()) {
      p->doFindBestCoppServicePolicyConfig();
      if (followed()) p->doFindBestServicePolicyConfig(key());
   }
}

// Answers the default key when no entry is followed, so callers that need a real key test
// followed() first.
Qos::ServicePolicyKey InputConfigSm::NestedSm_ServicePolicyConfig::key() const {
   auto const entry = followed();
   return entry ? entry->key() : Qos::ServicePolicyKey{};
}

// The interfaces the output lists under the key cover those that only the
// previous object listed.
void InputConfigSm::NestedSm_ServicePolicyConfig::onNotifier() {
   // Without an entry key() would be the default key, and a zombie must not start new work.
   if (!followed() || zombie()) return;
   // Holds a reference through the calls below, which reach the parent and the selector. No anchor
   // is taken when nothing holds the reactor yet.
   Pelko::AnchorPtr<NestedSm_ServicePolicyConfig> const anchor(references() ? this : nullptr);
   kiv_handleServicePolicyConfig_clearCountersTime();
   InputConfigSm* const p = owner();
   if (!p) return;
   p->doFindBestCoppServicePolicyConfig();
   p->doFindBestServicePolicyConfig(key());
   // Interfaces found both here and in the inputs are queued once, since the backlog drops a
   // service-policy request that already waits.
   if (InputSelectorSm* const selector = p->inputSelectorSm())
      selector->servicePolicySelection().doFindBestOutputServicePolicyConfig(key());
}

void InputConfigSm::NestedSm_ServicePolicyConfig::onAttribute(Pelko::FieldId attr,
                                                              void const* key) {
   if (zombie()) return;
   struct Hooks {
      NestedSm_ServicePolicyConfig& r;
      void onIntfIds(Plexa::IntfId const& intf) {
         // Only the pair of this interface and the key's direction is queued. Joining and leaving
         // take the same path, because the run reads what the inputs list by then.
         if (InputConfigSm* const p = r.owner()) p->doFindBestServicePolicyConfig(intf, r.key());
      }
      void onClearCountersTime() { r.kiv_handleServicePolicyConfig_clearCountersTime(); }
   } hooks{*this};
   Qos::ServicePolicyConfig::kivDispatch(hooks, attr, key);
}

void InputConfigSm::NestedSm_ServicePolicyConfig::
    kiv_handleServicePolicyConfig_clearCountersTime() {
   InputConfigSm* const p = owner();
   if (!p) return;
   auto const entry = followed();
   // The time goes directly to the output entry instead of through the backlog; with no entry
   // followed it is 0.0 under the default key.
   p->doUpdateServicePolicyClearCountersTime(key(), entry ? entry->clearCountersTime() : 0.0);
}

void InputConfigSm::NestedSm_ServicePolicyConfig::onZombie(bool) {
   if (InputConfigSm* const p = owner()) p->handleServicePolicyDeletion(key());
}

Pelko::Ptr<InputConfigSm::NestedSm_ServicePolicyConfig> InputConfigSm::servicePolicyConfigIs(
    Pelko::Ptr<Qos::ServicePolicyConfig const> const& entry) {
   // Comes first because the next statement dereferences the entry for its key.
   nonNullArg(entry, {"servicePolicyConfig", owner});
   return servicePolicyConfig_.is(entry->key(), entry, zombie(), [&] {
      return Pelko::make<NestedSm_ServicePolicyConfig>(entry, this);
   });
}

Pelko::Ptr<Qos::ServicePolicyConfig const> InputConfigSm::servicePolicyConfigDel(
    Qos::ServicePolicyKey const& key) {
   return servicePolicyConfig_.take(key);
}

void InputConfigSm::servicePolicyConfigDelAll() {
   servicePolicyConfig_.delAll();
}

// Decides by what the input holds now, not by what the caller says happened: an entry under the
// key is followed, a missing one has its reactor removed. One call thus serves arrival,
// replacement and removal.
void InputConfigSm::handleServicePolicyConfig(Qos::ServicePolicyKey const& key) {
   if (!inputConfig_) return;
   if (auto const entry = inputConfig_->servicePolicyConfig(key)) {
      servicePolicyConfigIs(entry);
   } else {
      servicePolicyConfigDel(key);
   }
}

// Like the forwarders below, leaves its trace even when no selector is set, and then does nothing
// more.
void InputConfigSm::doFindBestCoppServicePolicyConfig() {
   InputTrace::named(8, printedForm_, "doFindBestCoppServicePolicyConfig");
   if (inputSelectorSm_)
      inputSelectorSm_->servicePolicySelection().doFindBestCoppServicePolicyConfig();
}

void InputConfigSm::doUpdateServicePolicyClearCountersTime(Qos::ServicePolicyKey const& key,
                                                           Pelko::Duration clearCountersTime) {
   InputTrace::named(8, printedForm_, "doUpdateServicePolicyClearCountersTime");
   if (inputSelectorSm_)
      inputSelectorSm_->servicePolicySelection().doUpdateServicePolicyClearCountersTime(
          key, clearCountersTime);
}

// Reaches beyond this input: the selector queues the interfaces listed under the key by every
// input that has it.
void InputConfigSm::doFindBestServicePolicyConfig(Qos::ServicePolicyKey const& key) {
   InputTrace::named(8, printedForm_, "doFindBestServicePolicyConfig");
   if (inputSelectorSm_)
      inputSelectorSm_->servicePolicySelection().doFindBestServicePolicyConfig(key);
}

// Only the key's direction is passed on; its type and policy-map name serve the trace. The run
// picks the winner among all policies of that direction, so the changed policy need not be the one
// chosen.
void InputConfigSm::doFindBestServicePolicyConfig(Plexa::IntfId intfId,
                                                  Qos::ServicePolicyKey const& key) {
   if (tracer().enabled(8)) {
      tracer().text(8, "{}doFindBestServicePolicyConfig : {}, {}", printedForm_, intfId, key);
      tracer().record(8, "{}doFindBestServicePolicyConfig {}", printedForm_, intfId.shortName());
   }
   if (inputSelectorSm_)
      inputSelectorSm_->servicePolicySelection().doFindBestServicePolicyConfig(intfId,
                                                                               key.direction);
}

void InputConfigSm::handleServicePolicyDeletion(Qos::ServicePolicyKey const& key) {
   InputTrace::named(8, printedForm_, "handleServicePolicyDeletion");
   if (inputSelectorSm_)
      inputSelectorSm_->servicePolicySelection().handleServicePolicyDeletion(key);
}

}  // namespace Qos::Agent
