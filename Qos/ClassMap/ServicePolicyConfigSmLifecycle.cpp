// A service policy's status exists while its policy-map has a status and
// its configuration lists an interface that counts (a control-plane policy
// may go without); an existing status whose policy-map moved on underneath
// it has its input version raised.
#include <vector>

#include "Qos/ClassMap/ServicePolicyConfigSm.h"
#include "Qos/ClassMap/ServicePolicyTrace.h"
#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/CounterEntities.h"

namespace Qos::Agent {

namespace {

// Floating stamps: a NaN on either side counts as different.
bool differs(Qos::UniqueId a, Qos::UniqueId b) {
   return !(a.value() == b.value());
}

}  // namespace

void ServicePolicyConfigSm::createServicePolicyStatus(bool walkIntfs) {
   TRACE_AT(spTracer(), 8, "{}createServicePolicyStatus {}", printedForm(*this), walkIntfs);
   spTracer().record(8, "ServicePolicyConfigSm createServicePolicyStatus {}", walkIntfs);
   if (!configSm() || !in().status) return;
   auto const& in = this->in();
   if (!in.status->pmapType(key_.type)) {
      TRACE_AT(spTracer(), 8, "{}createServicePolicyStatus - PMapType not present ",
               printedForm(*this));
      return deleteServicePolicyStatus();
   }
   if (!pmapStatus()) {
      TRACE_AT(spTracer(), 8, "{}createServicePolicyStatus - PMap not present ",
               printedForm(*this));
      return deleteServicePolicyStatus();
   }
   if (needsIntf() && !listsAnyIntf()) {
      TRACE_AT(spTracer(), 8, "{}createServicePolicyStatus - no intf present ", printedForm(*this));
      return deleteServicePolicyStatus();
   }
   bool const present = spStatus() != nullptr;
   if (auto const status = spStatus()) {
      if (pmapCmapCfgChange() || pmapNamedPolicerCfgChange()) incrementInputVersion(1);
      TRACE_AT(spTracer(), 8, "{}createServicePolicyStatus ( status present - {} )",
               printedForm(*this), status->inputVersion());
   } else if (key_.type == Qos::MapType::mapControlPlane_) {
      auto const made = in.status->servicePolicyStatusIs(key_);
      TRACE_AT(spTracer(), 8, "{}createServicePolicyStatus ( new status - {} )", printedForm(*this),
               made->inputVersion());
   }
   if (walkIntfs && present && walkStands()) return;
   walkConfiguredIntfs(walkIntfs);
   // A status that needs interfaces and got none from the walk (a LAG
   // without members counts, but adds nothing) goes, as it would once
   // its last interface left.
   auto const status = spStatus();
   if (walkIntfs && status && status->intfIdsSize() == 0 && needsIntf()) {
      TRACE_AT(spTracer(), 8, "{}createServicePolicyStatus - no intf present in status",
               printedForm(*this));
      deleteServicePolicyStatus();
   }
   if (walkIntfs) walkedIs();
}

// A walk that follows a completed one with nothing it reads changed in
// between (the interfaces and pairs of this map type and direction, the
// ports' LAGs, whether interfaces are needed) would find every pair in
// place and change nothing: it is left out, unless its trace is asked for.
bool ServicePolicyConfigSm::walkStands() const {
   if (!walked_ || spTracer().enabled(8) || walkedNeedsIntf_ != needsIntf()) return false;
   return configSm()->intfWalkStamp(key_.type, key_.direction) == walked_;
}

void ServicePolicyConfigSm::walkedIs() {
   walked_ = configSm() ? configSm()->intfWalkStamp(key_.type, key_.direction) : std::nullopt;
   walkedNeedsIntf_ = needsIntf();
}

// The status is made at the first interface that counts (a QoS policy's
// LAG members follow their LAG); with `walkIntfs` every counted interface
// then goes through handleIntf. Without an entry there is nothing to walk.
void ServicePolicyConfigSm::walkConfiguredIntfs(bool walkIntfs) {
   auto const entry = spConfig();
   if (!entry) return;
   bool stop = false;
   entry->intfIdsForEach([&](Plexa::IntfId const& intf, bool) {
      if (stop) return;
      if (!configSm()->getLagIntfId(intf).empty() && key_.type != Qos::MapType::mapControlPlane_ &&
          key_.type != Qos::MapType::mapPdp_)
         return;
      if (!spStatus()) {
         auto const made = in().status->servicePolicyStatusIs(key_);
         TRACE_AT(spTracer(), 8, "{}createServicePolicyStatus ( new status - {} )",
                  printedForm(*this), made->version());
         updateServicePolicyDP1Status(false);
      }
      if (!walkIntfs) {
         stop = true;
         return;
      }
      TRACE_AT(spTracer(), 8, "{}createServicePolicyStatus ( adding intf - {} )",
               printedForm(*this), intf);
      handleIntf(intf);
   });
}

// A control-plane policy has its status also without interfaces unless the
// hardware asks for them per interface.
bool ServicePolicyConfigSm::needsIntf() const {
   auto const& acl = in().aclHwStatus;
   return key_.type != Qos::MapType::mapControlPlane_ || (acl && acl->cpServicePolicyPerIntf());
}

// Every key the yellow listing holds has a status: the key leaves the
// listing with the status, whatever else is left out. The LAG members a
// control-plane or PDP status held return to the policies configured on
// themselves, as a start without this status has them.
void ServicePolicyConfigSm::deleteServicePolicyStatus() {
   TRACE_AT(spTracer(), 8, "{}deleteServicePolicyStatus", printedForm(*this));
   spTracer().record(8, "ServicePolicyConfigSm deleteServicePolicyStatus");
   if (!configSm()) return;
   auto const& status = in().status;
   std::vector<Plexa::IntfId> members;
   if (auto const held = spStatus())
      for (auto const& [pair, _] : held->intfIds())
         if (!pair.lagIntf.empty()) members.push_back(pair.memberIntf);
   if (status && status->servicePolicyStatusDel(key_)) {
      auto const pmap = pmapStatus();
      bool const controlPlane = key_.type == Qos::MapType::mapControlPlane_;
      if (!controlPlane && pmap) {
         pmap->cmapCountersForEach([](Qos::CounterKey const&, auto const& counter) {
            counter->policerStatusDelAll();
            counter->counterIntfStatusDelAll();
         });
      }
      auto* const poller = configSm()->counterPollSm();
      if (poller && (controlPlane || pmap)) {
         TRACE_AT(spTracer(), 8, "mapType : {} pmapName : {}", toString(key_.type), key_.pmapName);
         poller->clearCounters(key_.type, key_.pmapName);
      }
   }
   updateServicePolicyDP1Status(true);
   for (auto const& port : members) reclaimStandalone(port);
}

bool ServicePolicyConfigSm::pmapCmapCfgChange() {
   TRACE_AT(spTracer(), 8, "{}pmapCmapCfgChange", printedForm(*this));
   spTracer().record(8, "ServicePolicyConfigSm pmapCmapCfgChange");
   if (!configSm()) return false;
   auto const& in = this->in();
   auto const pmap = pmapStatus();
   if (!pmap) return false;
   if (pmap->cfgChange()) {
      TRACE_AT(spTracer(), 8, "{}pmapCmapCfgChange pmap config changed for pmap: {}",
               printedForm(*this), key_.pmapName);
      return true;
   }
   auto const cmapTypeStatus = in.status->cmapType(key_.type);
   if (!cmapTypeStatus) return false;
   auto const cmapTypeConfig = in.qosAclConfig ? in.qosAclConfig->cmapType(key_.type) : nullptr;
   auto const* const acl = configSm()->classMapAclVersions();
   bool behind = false;
   for (auto c = pmap->cmapCountersFirstKey(); c && !behind; c = pmap->cmapCountersNextKey(*c)) {
      Pelko::String const cmapName = c->cmapName;
      cmapTypeStatus->cmapForEach([&](Pelko::String const& name, auto const& s) {
         if (behind) return;
         TRACE_AT(spTracer(), 8, "{}pmapCmapCfgChange cmapStatus::name: {} cmap::name: {}",
                  printedForm(*this), name, cmapName);
         if (name != cmapName) return;
         auto const aclVersion = acl ? acl->aclCurrVersion(key_.type, cmapName) : std::nullopt;
         auto const cmapConfig = cmapTypeConfig ? cmapTypeConfig->cmap(cmapName) : nullptr;
         // A class-map the configuration or the class-map machines do not
         // know tells nothing.
         behind = (cmapConfig && differs(cmapConfig->uniqueId(), s->uniqueId())) ||
                  (aclVersion && *aclVersion != s->aclVersion());
         if (behind)
            TRACE_AT(spTracer(), 8, "{}pmapCmapCfgChange cmap config changed for cmap: {}",
                     printedForm(*this), cmapName);
      });
   }
   return behind;
}

bool ServicePolicyConfigSm::pmapNamedPolicerCfgChange() {
   TRACE_AT(spTracer(), 8, "{}pmapNamedPolicerCfgChange", printedForm(*this));
   spTracer().record(8, "ServicePolicyConfigSm pmapNamedPolicerCfgChange");
   if (!configSm()) return false;
   auto const& in = this->in();
   auto const pmap = pmapStatus();
   if (!pmap) return false;
   if (pmap->cfgChange()) {
      TRACE_AT(spTracer(), 8, "{}pmapNamedPolicerCfgChange pmap config changed for pmap: {}",
               printedForm(*this), key_.pmapName);
      return true;
   }
   auto const config = pmapConfig();
   if (!config) return false;
   constexpr auto plain = InterfacePolicing::PolicerType::defaultPolicer_;
   for (auto c = config->classActionFirstKey(); c; c = config->classActionNextKey(*c)) {
      Pelko::String const cmapName = *c;
      TRACE_AT(spTracer(), 8, "{}pmapNamedPolicerCfgChange classAction {}", printedForm(*this),
               cmapName);
      auto const action = config->classAction(cmapName);
      auto const policer = action ? action->policer(plain) : nullptr;
      if (!policer || !policer->named()) continue;
      Pelko::String const name = policer->policerName().value();
      TRACE_AT(spTracer(), 8, "{}pmapNamedPolicerCfgChange policer named {}", printedForm(*this),
               name);
      auto const namedConfig = in.qosAclConfig->namedPolicer(name);
      auto const namedStatus = in.status->namedPolicer(name);
      if (!namedConfig || !namedStatus) continue;
      TRACE_AT(spTracer(), 8,
               "{}pmapNamedPolicerCfgChange policer {} policerType {} cmap {} uniqueId cfg {} "
               "status {}",
               printedForm(*this), name, static_cast<int>(plain), cmapName,
               namedConfig->uniqueId().value(), namedStatus->uniqueId().value());
      if (!differs(namedConfig->uniqueId(), namedStatus->uniqueId())) continue;
      TRACE_AT(spTracer(), 8,
               "{}pmapNamedPolicerCfgChange named policer {} policerType {} config changed for "
               "cmap {}",
               printedForm(*this), name, static_cast<int>(plain), cmapName);
      pmap->versionIs(pmap->version() + 1);
      return true;
   }
   return false;
}

}  // namespace Qos::Agent
