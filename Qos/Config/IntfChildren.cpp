// The interface children, the CoS rewrite switch they keep current, and the
// Ethernet port whose link speed counts for each.
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "Qos/Config/IntfChildren.h"

#include "Qos/Config/ConfigTrace.h"
#include "model/Qos/IntfClassification.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

constexpr ChildAttr intfConfigSmAttr{"intfConfig", "Qos::Agent::ConfigSm"};

// A child is made for the entry and the hardware status together.
struct IntfConfigRules : FollowRules {
   static constexpr ChildAttr attr = intfConfigSmAttr;
   static bool madeWith(IntfConfigSm const& c, Pelko::Ptr<Qos::IntfConfig const> const& entry,
                        ConfigOwner const& owner) {
      return c.intfConfig() == entry && c.hwStatus() == owner.inputs().hwStatus;
   }
   static Pelko::Ptr<IntfConfigSm> make(Pelko::Ptr<Qos::IntfConfig const> const& entry,
                                        ConfigOwner& owner) {
      return IntfConfigSm::IntfConfigSmIs(&owner, entry, owner.inputs().hwStatus);
   }
   static void prepare(IntfConfigSm& c) { c.doPrepareToDie(); }
};

}  // namespace

// A replaced entry (another entity under the key) retires the old child as
// a removal would, then makes the new one.
void IntfChildren::handleIntfConfig(Plexa::IntfId intfId) {
   TRACE_AT(configTracer(), 8, "ConfigSm::handleIntfConfig ( {} )", intfId);
   auto const entry = in_.config ? in_.config->intfConfig(intfId) : nullptr;
   auto const child = intfConfigSm_.follow<IntfConfigRules>(intfId, entry, owner_);
   subIntfIndexFollows(intfId);
   if (!child) return;
   std::optional<Plexa::IntfId> const port = ethPhyIntfIdFor(intfId);
   if (!port) return;
   TRACE_AT(configTracer(), 8, "ConfigSm::handleIntfConfig ( ethPhyIntfId {} )", *port);
   child->ethPhyIntfIdIs(*port);
}

Pelko::Ptr<IntfConfigSm> IntfChildren::intfConfigSmIs(
    Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
    Pelko::Ptr<Qos::HwStatus const> const& hwStatus) {
   nonNullArg(intfConfig, intfConfigSmAttr);
   auto child = intfConfigSm_.is(
       intfConfig->intfId(),
       [&](IntfConfigSm const& c) {
          return c.intfConfig() == intfConfig && c.hwStatus() == hwStatus;
       },
       [&] { return IntfConfigSm::IntfConfigSmIs(&owner_, intfConfig, hwStatus); },
       intfConfigSmAttr);
   subIntfIndexFollows(intfConfig->intfId());
   return child;
}

// Switched off, a zombie and without its pointer up before it goes.
Pelko::Ptr<IntfConfigSm> IntfChildren::intfConfigSmDel(Plexa::IntfId const& intf) {
   Pelko::Ptr<IntfConfigSm> const child = intfConfigSm_.find(intf);
   if (!child) return nullptr;
   intfConfigSm_.retire(intf, noHook, [](IntfConfigSm& c) { c.configSmIs(nullptr); });
   subIntfIndexFollows(intf);
   return child;
}

void IntfChildren::intfConfigSmDelAll() {
   intfConfigSm_.forEach([](Plexa::IntfId const&, IntfConfigSm& c) { c.configSmIs(nullptr); });
   intfConfigSm_.delAll();
   subIntfsOf_.clear();
}

std::vector<Plexa::IntfId> IntfChildren::configuredSubIntfs(Plexa::IntfId const& parent) const {
   auto const it = subIntfsOf_.find(parent);
   return it == subIntfsOf_.end() ? std::vector<Plexa::IntfId>() : it->second;
}

void IntfChildren::subIntfIndexFollows(Plexa::IntfId const& intf) {
   if (!Plexa::SubIntfId::isSubIntfId(intf)) return;
   Plexa::IntfId const parent = Plexa::SubIntfId::parentIntfId(intf);
   bool const present = intfConfigSm_.find(intf) != nullptr;
   auto it = subIntfsOf_.find(parent);
   if (it == subIntfsOf_.end()) {
      if (present) subIntfsOf_[parent].push_back(intf);
      return;
   }
   auto& subs = it->second;
   auto const at = std::find(subs.begin(), subs.end(), intf);
   if (present && at == subs.end()) subs.push_back(intf);
   if (!present && at != subs.end()) subs.erase(at);
   if (subs.empty()) subIntfsOf_.erase(it);
}

void IntfChildren::cosRewriteHeldIs(bool held) {
   cosRewriteHeld_ = held;
   if (!held && std::exchange(cosRewritePending_, false)) updateCosRewrite();
}

void IntfChildren::handleCosRewriteEnabled() {
   if (!in_.config) return;
   TRACE_AT(configTracer(), 8, "ConfigSm::handleCosRewriteEnabled {}",
            in_.config->cosRewriteEnabled());
   updateCosRewrite();
}

// Written on every call, also when the value stays. The dynamic rule walks
// the interface configurations up to the first that trusts DSCP or nothing.
void IntfChildren::updateCosRewrite() {
   TRACE_AT(configTracer(), 8, "ConfigSm::updateCosRewrite");
   if (!in_.config || !in_.status) return;
   if (cosRewriteHeld_) {
      cosRewritePending_ = true;
      return;
   }
   switch (in_.config->cosRewriteEnabled()) {
      case Qos::RewriteEnableMode::rewriteEnabled_:
         in_.status->cosRewriteEnabledIs(true);
         TRACE_AT(configTracer(), 9, "ConfigSm::updateCosRewrite ( RewriteEnabled:true )");
         return;
      case Qos::RewriteEnableMode::rewriteDisabled_:
         in_.status->cosRewriteEnabledIs(false);
         TRACE_AT(configTracer(), 9, "ConfigSm::updateCosRewrite ( RewriteEnabled:false )");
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
   TRACE_AT(configTracer(), 9, "ConfigSm::updateCosRewrite ( Dynamic, RewriteEnabled: {} )",
            enabled);
}

// A port counts for itself and a sub-interface for its parent port; a LAG
// has no port of its own. A sub-interface whose parent is no Ethernet port
// has no port to count for it either: it is passed over with a trace,
// where insisting on a port would stop the agent on configuration alone.
std::optional<Plexa::IntfId> IntfChildren::ethPhyIntfIdFor(Plexa::IntfId const& intfId) const {
   if (Qos::isLagPort(intfId)) return std::nullopt;
   if (!Plexa::SubIntfId::isSubIntfId(intfId)) return intfId;
   Plexa::IntfId const parent = Plexa::SubIntfId::parentIntfId(intfId);
   if (Plexa::EthIntfId::isEthIntfId(parent)) return parent;
   TRACE_AT(configTracer(), 8,
            "ConfigSm::ethPhyIntfIdFor ( {} ) parent {} is neither an Ethernet "
            "port nor a LAG",
            intfId, parent);
   return std::nullopt;
}

}  // namespace Qos::Agent
