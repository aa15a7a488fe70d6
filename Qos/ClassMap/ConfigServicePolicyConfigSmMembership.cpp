// A service policy's interfaces as member/LAG pairs: a LAG (or a LAG
// sub-interface) stands as each port configured into it, a plain interface
// as itself; an interface joins at most one service policy of a map type
// and direction.
#include <utility>
#include <vector>

#include "Qos/ClassMap/ConfigServicePolicyConfigSm.h"
#include "Qos/ClassMap/ServicePolicyTrace.h"
#include "model/Qos/CounterEntities.h"
#include "model/Qos/IntfClassification.h"
#include "platform/Pelko/Assert.h"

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
   // A member that a policy of its LAG (or of a LAG sub-interface) takes
   // does not stand on its own as well, whichever was configured first.
   bool const takenByLag =
       !lag.empty() && configSm()->lagHasServicePolicy(lag, key_.type, key_.direction);
   listed && !takenByLag ? addIntf(intf, Plexa::IntfId()) : delIntf(intf, Plexa::IntfId());
}

// A LAG (or LAG sub-interface) stands as each port configured into it. The
// ports it lets go return to the control-plane or PDP policy configured on
// themselves, unless another policy of their LAG takes them.
void ServicePolicyConfigSm::handleLagIntf(Plexa::IntfId const& intf, bool listed) {
   Plexa::IntfId owner = intf;
   if (Plexa::SubIntfId::isSubIntfId(intf)) {
      owner = Plexa::SubIntfId::parentIntfId(intf);
      TRACE_AT(spTracer(), 8, "{} is sub-intf of {}", intf, owner);
   }
   auto const& lagInput = in().lagInputConfig;
   if (!lagInput) return;
   std::vector<Plexa::IntfId> released;
   lagInput->phyIntfForEach([&](Plexa::IntfId const& port, auto const& member) {
      PELKO_ASSERT_MSG(!Qos::isPeerEthernet(port), "!isPeerEthernet( i.key() )");
      auto const lag = member->lag();
      if (!lag || lag->intfId() != owner) return;
      if (listed) {
         addIntf(port, intf);
      } else {
         delIntf(port, intf);
         released.push_back(port);
      }
      TRACE_AT(spTracer(), 8, "{}handleIntf ( {} ) Updated intfStatus for Member {}",
               printedForm(*this), intf, port);
   });
   for (auto const& port : released) reclaimStandalone(port);
}

void ServicePolicyConfigSm::reclaimStandalone(Plexa::IntfId const& port) {
   if (memberFollowsLag(key_.type) || !configSm()) return;
   auto const own = configSm()->findIntfServicePolicy(port, key_.type, key_.direction);
   ServicePolicyConfigSm* const sm = own ? configSm()->servicePolicyConfigSm(own.spKey) : nullptr;
   if (sm) sm->handleIntf(port);
}

// The pairs go through the other policy's own delIntf, so that its
// per-interface counters are cleaned and a status left empty goes; only a
// status that no machine follows is reduced directly.
template <class Match>
void ServicePolicyConfigSm::removeFromOther(Qos::ServicePolicyKey const& other, Match&& match) {
   auto const& status = in().status;
   auto const otherStatus = status ? status->servicePolicyStatus(other) : nullptr;
   if (!otherStatus) return;
   std::vector<Qos::IntfPairKey> pairs;
   for (auto const& [pair, _] : otherStatus->intfIds())
      if (match(pair)) pairs.push_back(pair);
   ServicePolicyConfigSm* const otherSm = configSm()->servicePolicyConfigSm(other);
   for (auto const& pair : pairs) {
      if (otherSm)
         otherSm->delIntf(pair.memberIntf, pair.lagIntf);
      else
         otherStatus->intfIdsDel(pair);
   }
}

void ServicePolicyConfigSm::addIntf(Plexa::IntfId const& intf, Plexa::IntfId const& lag) {
   TRACE_AT(spTracer(), 8, "{}addIntf( {} {} )", printedForm(*this), intf, lag);
   spTracer().record(8, "ServicePolicyConfigSm addIntf {} {}", intf.shortName(), lag.shortName());
   if (!configSm()) return;
   Plexa::IntfId const none;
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
   status->intfIdsIs(Qos::IntfPairKey(intf, lag), true);
}

// The counters of a LAG pair are named after the LAG part, which every
// member shares: they go with the last member only. A control-plane status
// that needs no interfaces stays when its last one goes.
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
   status->intfIdsDel(Qos::IntfPairKey(intf, lag));
   bool shared = false;
   if (!lag.empty())
      for (auto const& [p, _] : status->intfIds())
         if ((shared = p.lagIntf == lag)) break;
   auto const pmap = pmapStatus();
   if (pmap && !shared) {
      Pelko::String const name = lag.empty() ? intf.stringValue() : lag.stringValue();
      pmap->cmapCountersForEach([&](Qos::CounterKey const&, auto const& counter) {
         counter->policerStatusDel(name);
         counter->counterIntfStatusDel(name);
      });
   }
   if (!needsIntf()) return;
   if (!listsAnyIntf()) {
      TRACE_AT(spTracer(), 8, "{}delIntf - no intf present in cfg", printedForm(*this));
      deleteServicePolicyStatus();
   } else if (status->intfIdsSize() == 0) {
      TRACE_AT(spTracer(), 8, "{}delIntf - no intf present in status", printedForm(*this));
      deleteServicePolicyStatus();
   }
}

}  // namespace Qos::Agent
