// The configuration state machine's interface children, the CoS rewrite
// switch they keep current, and the interface reactions they call back.
#include <optional>

#include "Qos/Config/ConfigSm.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

constexpr ChildAttr intfConfigSmAttr{"intfConfig", "Qos::Agent::ConfigSm"};

// A child is made for the entry and the hardware status together.
struct IntfConfigRules : FollowRules {
   static constexpr ChildAttr attr = intfConfigSmAttr;
   static bool madeWith(IntfConfigSm const& c, Pelko::Ptr<Qos::IntfConfig const> const& entry,
                        ConfigSm const& sm) {
      return c.intfConfig() == entry && c.hwStatus() == sm.inputs().hwStatus;
   }
   static Pelko::Ptr<IntfConfigSm> make(Pelko::Ptr<Qos::IntfConfig const> const& entry,
                                        ConfigSm& sm) {
      return IntfConfigSm::IntfConfigSmIs(&sm, entry, sm.inputs().hwStatus);
   }
   static void prepare(IntfConfigSm& c) { c.doPrepareToDie(); }
};

}  // namespace

// A replaced entry (another entity under the key) retires the old child as
// a removal would, then makes the new one.
void ConfigSm::handleIntfConfig(Plexa::IntfId intfId) {
   TRACE_AT(tracer(), 8, "ConfigSm::handleIntfConfig ( {} )", intfId);
   auto const entry = in_.config ? in_.config->intfConfig(intfId) : nullptr;
   auto const child = intfConfigSm_.follow<IntfConfigRules>(intfId, entry, *this);
   if (!child) return;
   std::optional<Plexa::IntfId> const port = intfStatus_.ethPhyIntfIdFor(intfId);
   if (!port) return;
   TRACE_AT(tracer(), 8, "ConfigSm::handleIntfConfig ( ethPhyIntfId {} )", *port);
   child->ethPhyIntfIdIs(*port);
}

Pelko::Ptr<IntfConfigSm> ConfigSm::intfConfigSmIs(
    Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
    Pelko::Ptr<Qos::HwStatus const> const& hwStatus) {
   nonNullArg(intfConfig, intfConfigSmAttr);
   return intfConfigSm_.is(
       intfConfig->intfId(),
       [&](IntfConfigSm const& c) {
          return c.intfConfig() == intfConfig && c.hwStatus() == hwStatus;
       },
       [&] { return IntfConfigSm::IntfConfigSmIs(this, intfConfig, hwStatus); }, intfConfigSmAttr);
}

// Switched off, a zombie and without its pointer up before it goes.
Pelko::Ptr<IntfConfigSm> ConfigSm::intfConfigSmDel(Plexa::IntfId const& intf) {
   Pelko::Ptr<IntfConfigSm> const child = intfConfigSm_.find(intf);
   if (!child) return nullptr;
   intfConfigSm_.retire(intf, noHook, [](IntfConfigSm& c) { c.configSmIs(nullptr); });
   return child;
}

void ConfigSm::intfConfigSmDelAll() {
   intfConfigSm_.forEach([](Plexa::IntfId const&, IntfConfigSm& c) { c.configSmIs(nullptr); });
   intfConfigSm_.delAll();
}

Pelko::Ptr<IntfConfigSm> ConfigSm::intfConfigSm(Plexa::IntfId const& intf) const {
   return intfConfigSm_.find(intf);
}

void ConfigSm::handleCosRewriteEnabled() {
   if (!in_.config) return;
   TRACE_AT(tracer(), 8, "ConfigSm::handleCosRewriteEnabled {}", in_.config->cosRewriteEnabled());
   updateCosRewrite();
}

// Written on every call, also when the value stays. The dynamic rule walks
// the interface configurations up to the first that trusts DSCP or nothing.
void ConfigSm::updateCosRewrite() {
   TRACE_AT(tracer(), 8, "ConfigSm::updateCosRewrite");
   if (!in_.config || !in_.status) return;
   if (cosRewriteHeld_) {
      cosRewritePending_ = true;
      return;
   }
   switch (in_.config->cosRewriteEnabled()) {
      case Qos::RewriteEnableMode::rewriteEnabled_:
         in_.status->cosRewriteEnabledIs(true);
         TRACE_AT(tracer(), 9, "ConfigSm::updateCosRewrite ( RewriteEnabled:true )");
         return;
      case Qos::RewriteEnableMode::rewriteDisabled_:
         in_.status->cosRewriteEnabledIs(false);
         TRACE_AT(tracer(), 9, "ConfigSm::updateCosRewrite ( RewriteEnabled:false )");
         return;
      default:
         break;
   }
   bool enabled = false;
   for (Plexa::IntfId const* k = in_.config->intfConfigFirstKey(); k && !enabled;
        k = in_.config->intfConfigNextKey(*k)) {
      auto const mode = in_.config->intfConfig(*k)->trustMode();
      enabled = mode == Qos::TrustMode::trustDscp_ || mode == Qos::TrustMode::untrusted_;
   }
   in_.status->cosRewriteEnabledIs(enabled);
   TRACE_AT(tracer(), 9, "ConfigSm::updateCosRewrite ( Dynamic, RewriteEnabled: {} )", enabled);
}

void ConfigSm::handleSchedulerCompensation(Plexa::IntfId intf) {
   TRACE_AT(tracer(), 8, "ConfigSm::handleSchedulerCompensation ( {} )", intf);
   updateIntfStatus(intf);
}

}  // namespace Qos::Agent
