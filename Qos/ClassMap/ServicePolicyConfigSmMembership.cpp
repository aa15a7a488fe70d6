// A service policy's interfaces as member/LAG pairs: a LAG (or a LAG
// sub-interface) stands as each port configured into it, a plain interface
// as itself; an interface joins at most one service policy of a map type
// and direction.
#include <utility>
#include <vector>

#include "Qos/ClassMap/ServicePolicyConfigSm.h"
#include "Qos/ClassMap/ServicePolicyIndex.h"
#include "Qos/ClassMap/ServicePolicyTrace.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/IntfClassification.h"

namespace Qos::Agent {

namespace {

// A LAG member configured on its own follows its LAG's QoS service
// policies; for control-plane and PDP policies it counts as a plain port.
bool memberFollowsLag(Qos::MapType type) {
   return (static_cast<unsigned>(type) & 0xFDu) != 0;
}

}  // namespace

void ServicePolicyConfigSm::handleIntf(Plexa::IntfId const& intf) {
   TRACE_AT(spTracer(), 8, "{}handleIntf( {} )", printedForm(*this), intf);
   spTracer().record(8, "ServicePolicyConfigSm handleIntf {}", intf.shortName());
   ServicePolicyIndex::visits().add();
   if (!configSm()) return;
   auto const entry = spConfig();
   bool const listed = entry && entry->intfIds(intf) != nullptr;
   if (Qos::isLagPort(intf)) return handleLagIntf(intf, listed);
   Plexa::IntfId const lag = configSm()->getLagIntfId(intf);
   if (!lag.empty() && memberFollowsLag(key_.type)) {
      TRACE_AT(spTracer(), 8, "{}handleIntf ( {} ) - part of lag, nothing to do",
               printedForm(*this), intf);
      return;
   }
   TRACE_AT(spTracer(), 8, "{}handleIntf ( {} ) - Physical port ", printedForm(*this), intf);
   // A member that the status of a policy of its LAG (or of a LAG
   // sub-interface) holds does not stand on its own as well, whichever was
   // configured first; one whose LAG's policy has no status yet keeps its
   // own.
   bool const takenByLag =
       !lag.empty() && configSm()->lagStatusHolds(intf, lag, key_.type, key_.direction);
   listed && !takenByLag ? addIntf(intf, Plexa::IntfId()) : delIntf(intf, Plexa::IntfId());
}

// A LAG (or LAG sub-interface) stands as each port configured into it.
void ServicePolicyConfigSm::handleLagIntf(Plexa::IntfId const& intf, bool listed) {
   Plexa::IntfId owner = intf;
   if (Plexa::SubIntfId::isSubIntfId(intf)) {
      owner = Plexa::SubIntfId::parentIntfId(intf);
      TRACE_AT(spTracer(), 8, "{} is sub-intf of {}", intf, owner);
   }
   for (auto const& port : configSm()->lagPorts(owner)) {
      ServicePolicyIndex::visits().add();
      listed ? addIntf(port, intf) : delIntf(port, intf);
      TRACE_AT(spTracer(), 8, "{}handleIntf ( {} ) Updated intfStatus for Member {}",
               printedForm(*this), intf, port);
   }
}

void ServicePolicyConfigSm::reclaimStandalone(Plexa::IntfId const& port) {
   if (memberFollowsLag(key_.type) || !configSm()) return;
   auto const own = configSm()->findIntfServicePolicy(port, key_.type, key_.direction);
   ServicePolicyConfigSm* const sm = own ? configSm()->servicePolicyConfigSm(own.spKey) : nullptr;
   if (sm) sm->handleIntf(port);
}

// The other policy's status is written directly: its counters stay, and so
// does the status when it is left empty.
template <class Match>
void ServicePolicyConfigSm::removeFromOther(Qos::ServicePolicyKey const& other, Match&& match) {
   auto const& status = in().status;
   auto const otherStatus = status ? status->servicePolicyStatus(other) : nullptr;
   if (!otherStatus) return;
   std::vector<Qos::IntfPairKey> pairs;
   for (auto const& [pair, _] : otherStatus->intfIds())
      if (match(pair)) pairs.push_back(pair);
   for (auto const& pair : pairs) otherStatus->intfIdsDel(pair);
}

void ServicePolicyConfigSm::addIntf(Plexa::IntfId const& intf, Plexa::IntfId const& lag) {
   TRACE_AT(spTracer(), 8, "{}addIntf( {} {} )", printedForm(*this), intf, lag);
   spTracer().record(8, "ServicePolicyConfigSm addIntf {} {}", intf.shortName(), lag.shortName());
   if (!configSm()) return;
   Plexa::IntfId const none;
   // A control-plane or PDP policy of the LAG takes a member from the
   // policy configured on the member itself only when it can hold it: till
   // then the member stands on its own.
   if (!lag.empty() && !memberFollowsLag(key_.type)) {
      if (!spStatus()) createServicePolicyStatus(false);
      if (!spStatus()) return;
   }
   if (!lag.empty()) {
      auto const found = configSm()->findIntfServicePolicy(intf, key_.type, key_.direction);
      TRACE_AT(spTracer(), 8, "{}addIntf( {} {}, - found {} )", printedForm(*this), intf, lag,
               found);
      if (found) {
         ServicePolicyConfigSm* const own = configSm()->servicePolicyConfigSm(found.spKey);
         if (own) own->delIntf(intf, none);
      }
      auto const old =
          configSm()->findServicePolicyStatusWithIntf(intf, lag, key_.type, key_.direction);
      if (old && old.spKey.pmapName != key_.pmapName) {
         TRACE_AT(spTracer(), 8,
                  "addIntf Lag is a part of old service policy status {} Removing the "
                  "association.",
                  old.spKey);
         removeFromOther(old.spKey, [&](Qos::IntfPairKey const& p) { return p.lagIntf == lag; });
      }
   }
   auto const old =
       configSm()->findServicePolicyStatusWithIntf(intf, none, key_.type, key_.direction);
   if (old && old.spKey.pmapName != key_.pmapName) {
      TRACE_AT(spTracer(), 8,
               "addIntf interface is a part of old service policy status {} Removing the "
               "association.",
               old.spKey);
      Qos::IntfPairKey const standalone(intf, none);
      removeFromOther(old.spKey, [&](Qos::IntfPairKey const& p) { return p == standalone; });
   }
   if (!spStatus()) createServicePolicyStatus(false);
   auto const status = spStatus();
   if (!status) return;
   TRACE_AT(spTracer(), 8, "{}addIntf( {} {} - Adding Intf )", printedForm(*this), intf, lag);
   // A pair already held is not written again.
   Qos::IntfPairKey const pair(intf, lag);
   if (!status->intfIds(pair)) status->intfIdsIs(pair, true);
}

// A control-plane status that needs no interfaces stays when its last one
// goes. A member that a control-plane or PDP policy of its LAG lets go
// returns to the policy configured on itself.
void ServicePolicyConfigSm::delIntf(Plexa::IntfId const& intf, Plexa::IntfId const& lag) {
   TRACE_AT(spTracer(), 8, "{}delIntf( {} {} )", printedForm(*this), intf, lag);
   spTracer().record(8, "ServicePolicyConfigSm delIntf {} {}", intf.shortName(), lag.shortName());
   if (!configSm()) return;
   auto const status = spStatus();
   if (!status) {
      TRACE_AT(spTracer(), 8, "{}delIntf( {} {} - status not found  )", printedForm(*this), intf,
               lag);
      return;
   }
   Qos::IntfPairKey const pair(intf, lag);
   bool const held = status->intfIds(pair) != nullptr;
   status->intfIdsDel(pair);
   if (auto const pmap = pmapStatus()) {
      Pelko::String const name = lag.empty() ? intf.stringValue() : lag.stringValue();
      pmap->cmapCountersForEach([&](Qos::CounterKey const&, auto const& counter) {
         counter->policerStatusDel(name);
         counter->counterIntfStatusDel(name);
      });
   }
   if (needsIntf()) {
      if (!listsAnyIntf()) {
         TRACE_AT(spTracer(), 8, "{}delIntf - no intf present in cfg", printedForm(*this));
         deleteServicePolicyStatus();
      } else if (status->intfIdsSize() == 0) {
         TRACE_AT(spTracer(), 8, "{}delIntf - no intf present in status", printedForm(*this));
         deleteServicePolicyStatus();
      }
   }
   if (held && !lag.empty()) reclaimStandalone(intf);
}

}  // namespace Qos::Agent
