/*
 * Copies QoS and PFC entities field by field, parent before child: an interface is made in the
 * destination under the source's key, then its queues, then each queue's entries per drop
 * precedence. BareOutputs sits on top of these functions. Its constructor picks the output
 * entities out of an entity manager and turns the parts without a typed copy into JSON. write()
 * can then run repeatedly, each time creating entities by type name, copying the typed collections
 * from the live sources and applying the stored JSON. The split between the two ways is kept by
 * typed(), restOf() and writeTyped(), which must agree on it.
 */
#pragma once
// The least work that produces given outputs: what another entity holds
// written into a fresh one through the generated setters. Start-up is
// measured against it: the interface and queue statuses alone
// (bareStatusOf), or every output of the agent (BareOutputs).
#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

#include "model/Qos/ConfigEntities.h"
#include "model/Qos/NumberingEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Kiv/ReflectionJson.h"
#include "platform/Pelko/Ptr.h"
#include "model/Pfc/PfcEntities.h"
#include "platform/QosLib/QosLibEntities.h"
#include "platform/Vantor/EntityManager.h"

namespace QosBench {

// The queue is made in `out` under the source's own key, so callers pass no key. Parts that the
// source may lack are tested before they are dereferenced, and an absent one is not set in the
// copy.
inline void bareTxQueueIs(Qos::IntfStatus& out, Qos::TxQueueStatus const& s) {
   auto const q = out.txQueueStatusIs(s.txQueue());
   q->priorityIs(s.priority());
   q->bandwidthIs(s.bandwidth());
   q->bandwidthWeightIs(s.bandwidthWeight());
   q->shapeRateIs(s.shapeRate());
   q->guaranteedBwIs(s.guaranteedBw());
   q->schedulerProfileIs(s.schedulerProfile());
   q->weightStatusIs(s.weightStatus());
   q->latencyThresholdIs(s.latencyThreshold());
   q->ecnDelayThresholdIs(s.ecnDelayThreshold());
   q->delayEcnEnabledIs(s.delayEcnEnabled());
   if (s.ecnStatus()) q->ecnStatusIs(*s.ecnStatus());
   if (s.ecnDelayStatus()) q->ecnDelayStatusIs(*s.ecnDelayStatus());
   if (s.wredStatus()) q->wredStatusIs(*s.wredStatus());
   if (s.nonEctStatus()) q->nonEctStatusIs(*s.nonEctStatus());
   if (s.bufferBasedDecnStatus()) q->bufferBasedDecnStatusIs(*s.bufferBasedDecnStatus());
   // Requested whether or not the source has a dpStatus; only the entries below depend on the
   // source having one.
   auto const dp = q->dpStatusIs();
   if (auto const from = s.dpStatus())
      from->dpWredStatusForEach([&](Qos::DropPrecedence d, auto const& w) {
         // The five WRED values of one drop precedence go over in a single call, keyed by `d`, so
         // a value added to the entry has to be added to this argument list too.
         dp->dpWredStatusIs(d, w->minThreshold(), w->maxThreshold(), w->unit(), w->maxDropRate(),
                            w->weight());
      });
   // Drop thresholds are handed over whole as values, unlike the WRED entries above, which are
   // taken apart field by field.
   s.dropThresholdsForEach(
       [&](Qos::DropPrecedence d, Qos::DropThreshold const& v) { q->dropThresholdsIs(d, v); });
}

// Shared by bareStatusOf() and bareFullIntfStatusIs(), so whatever is added here is counted in
// both baselines.
inline void bareIntfStatusIs(Qos::Status& out, Qos::IntfStatus const& s) {
   auto const st = out.intfStatusIs(s.intfId());
   st->trustModeIs(s.trustMode());
   st->defaultCosIs(s.defaultCos());
   st->defaultDscpIs(s.defaultDscp());
   st->shapeRateIs(s.shapeRate());
   st->guaranteedBwIs(s.guaranteedBw());
   st->schedulerCompensationIs(s.schedulerCompensation());
   st->schedulerGroupNameIs(s.schedulerGroupName());
   st->dscpRewriteMapNameIs(s.dscpRewriteMapName());
   st->cosToTcProfileNameIs(s.cosToTcProfileName());
   st->expToTcProfileNameIs(s.expToTcProfileName());
   st->dscpToTcMapNameIs(s.dscpToTcMapName());
   st->tcDpToExpMapNameIs(s.tcDpToExpMapName());
   st->dscpToDscpRewriteMapNameIs(s.dscpToDscpRewriteMapName());
   st->tcToCosMapNameIs(s.tcToCosMapName());
   st->cpuTcToCosMapNameIs(s.cpuTcToCosMapName());
   st->policerPktSizeAdjProfileNameIs(s.policerPktSizeAdjProfileName());
   st->fabricPfcDlbIs(s.fabricPfcDlb());
   st->dscpPreserveMplsIpEncapModeIs(s.dscpPreserveMplsIpEncapMode());
   st->unShapedSubinterfaceIs(s.unShapedSubinterface());
   // The key from the walk is ignored because bareTxQueueIs() reads it from the queue itself.
   s.txQueueStatusForEach([&](Qos::TxQueue const&, auto const& q) { bareTxQueueIs(*st, *q); });
}

// Serves three owners: an interface status, an interface configuration and Pfc::Config. The caller
// makes `to` under the right name first. The port's watchdog version is not copied here;
// writeTyped() brings it up for Pfc::Config ports.
inline void barePfcPortIs(Pfc::PortConfig& to, Pfc::PortConfig const& from) {
   to.enabledIs(from.enabled());
   to.prioritiesIs(from.priorities());
   to.watchdogEnabledIs(from.watchdogEnabled());
   to.watchdogPortActionIs(from.watchdogPortAction());
   to.portTimerConfigIs(from.portTimerConfig());
   to.watchdogActiveIs(from.watchdogActive());
}

// An interface status with what only the whole-switch outputs hold besides
// the queues: PFC and scheduler groups.
inline void bareFullIntfStatusIs(Qos::Status& out, Qos::IntfStatus const& s) {
   // Must come first: it makes the interface status that the next line looks up and that is then
   // used without a null test.
   bareIntfStatusIs(out, s);
   auto const st = out.intfStatus(s.intfId());
   if (auto const pfc = s.pfcPortStatus()) barePfcPortIs(*st->pfcPortStatusIs(pfc->name()), *pfc);
   s.schedulerGroupStatusForEach([&](Pelko::String const& name, auto const& g) {
      auto const to = st->schedulerGroupStatusIs(name);
      to->shapeRateIs(g->shapeRate());
      to->guaranteedBwIs(g->guaranteedBw());
   });
}

// The configuration counterpart of bareTxQueueIs(), with the same rule for parts the source may
// lack.
inline void bareTxQueueConfigIs(Qos::IntfConfig& out, Qos::TxQueueConfig const& c) {
   auto const q = out.txQueueConfigIs(c.txQueue());
   q->priorityIs(c.priority());
   q->bandwidthIs(c.bandwidth());
   q->bandwidthWeightIs(c.bandwidthWeight());
   q->shapeRateIs(c.shapeRate());
   q->weightConfigIs(c.weightConfig());
   if (c.ecnConfig()) q->ecnConfigIs(*c.ecnConfig());
   if (c.ecnDelayConfig()) q->ecnDelayConfigIs(*c.ecnDelayConfig());
   if (c.wredConfig()) q->wredConfigIs(*c.wredConfig());
   if (c.nonEctConfig()) q->nonEctConfigIs(*c.nonEctConfig());
   c.dropThresholdsForEach(
       [&](Qos::DropPrecedence d, auto const& v) { q->dropThresholdsIs(d, v); });
   // dpConfig is made in the copy only when the source has one, so a queue without it costs
   // nothing here.
   if (auto const from = c.dpConfig()) {
      auto const dp = q->dpConfigIs();
      from->dpWredConfigForEach([&](Qos::DropPrecedence d, auto const& w) {
         dp->dpWredConfigIs(d, w->minThreshold(), w->maxThreshold(), w->unit(), w->maxDropRate(),
                            w->weight());
      });
   }
}

// Covers the whole interface in one function, PFC port and scheduler groups included; the status
// side splits these off into bareFullIntfStatusIs().
inline void bareIntfConfigIs(Qos::Config& out, Qos::IntfConfig const& c) {
   auto const to = out.intfConfigIs(c.intfId());
   to->trustModeIs(c.trustMode());
   to->defaultCosIs(c.defaultCos());
   to->defaultDscpIs(c.defaultDscp());
   to->shapeRateIs(c.shapeRate());
   to->dscpRewriteMapNameIs(c.dscpRewriteMapName());
   to->cosToTcProfileNameIs(c.cosToTcProfileName());
   to->expToTcProfileNameIs(c.expToTcProfileName());
   to->tcDpToExpMapNameIs(c.tcDpToExpMapName());
   to->dscpToTcMapNameIs(c.dscpToTcMapName());
   to->dscpToDscpRewriteMapNameIs(c.dscpToDscpRewriteMapName());
   to->tcToCosMapNameIs(c.tcToCosMapName());
   to->cpuTcToCosMapNameIs(c.cpuTcToCosMapName());
   to->policerPktSizeAdjProfileNameIs(c.policerPktSizeAdjProfileName());
   to->fabricPfcDlbIs(c.fabricPfcDlb());
   to->guaranteedBwIs(c.guaranteedBw());
   to->schedulerCompensationIs(c.schedulerCompensation());
   to->schedulerGroupNameIs(c.schedulerGroupName());
   to->dscpPreserveIpMplsEncapModeIs(c.dscpPreserveIpMplsEncapMode());
   c.txQueueConfigForEach(
       [&](Qos::TxQueue const&, auto const& q) { bareTxQueueConfigIs(*to, *q); });
   if (auto const pfc = c.pfcPortConfig()) barePfcPortIs(*to->pfcPortConfigIs(pfc->name()), *pfc);
   c.schedulerGroupConfigForEach([&](Pelko::String const& name, auto const& g) {
      auto const sg = to->schedulerGroupConfigIs(name);
      sg->shapeRateIs(g->shapeRate());
      sg->guaranteedBwIs(g->guaranteedBw());
   });
}

// A fresh status holding what `from` holds of its interfaces.
inline Pelko::Ptr<Qos::Status> bareStatusOf(Qos::Status const& from) {
   // Only the interfaces and their queues are filled in; the other collections and attributes of
   // `from` are not carried over.
   auto const out = Qos::Status::StatusIs("status");
   from.intfStatusForEach([&](Plexa::IntfId const&, auto const& s) { bareIntfStatusIs(*out, *s); });
   return out;
}

// Every output the agent writes, held so that it can be written afresh:
// the collections that grow with the switch (interface and queue
// configuration and status, service-policy members, PFC ports, map
// associations, the port-to-LAG map) through the generated setters, the
// rest of each output from its JSON, made beforehand.
class BareOutputs {
public:
   // Walks every path from the root and skips null entities and those without type information,
   // since the type name decides what is kept. The JSON is a snapshot taken here, while write()
   // reads the typed collections from the source at the time of the call, so a source that changes
   // in between yields a mix of old and new.
   explicit BareOutputs(Vantor::EntityManager const& em) {
      em.forEachUnder("", [&](Pelko::String const& path, Pelko::Ptr<Kiv::Entity> const& e) {
         if (e && e->typeInfo() && isOutput(e->typeInfo()->name))
            outputs_.push_back({path, e, restOf(*e)});
      });
   }

   std::size_t outputs() const { return outputs_.size(); }

   // Writes every output into a fresh entity; the caller releases them.
   std::vector<Pelko::Ptr<Kiv::Entity>> write() const {
      std::vector<Pelko::Ptr<Kiv::Entity>> fresh;
      for (auto const& o : outputs_) {
         // The new entity has the source's type and name, which is what allows writeTyped() to
         // downcast it without a check.
         auto const e =
             Kiv::TypeRegistry::instance().create(o.from->typeInfo()->name, o.from->name());
         // The two steps fill separate parts: restOf() left out of `rest` the collections that
         // writeTyped() copies.
         writeTyped(*e, *o.from);
         Kiv::entityFromJson(*e, o.rest);
         fresh.push_back(e);
      }
      return fresh;
   }

private:
   // One source entity with the JSON of everything that writeTyped() does not copy from it.
   struct Output {
      std::string path;
      Pelko::Ptr<Kiv::Entity> from;
      nlohmann::json rest;
   };

   // Matches the exact type name, so an entity of a derived type with another name is not picked
   // up. The set is built once, on the first call.
   static bool isOutput(std::string const& type) {
      static std::set<std::string> const types{"Qos::Config",
                                               "Qos::Status",
                                               "Qos::CounterConfig",
                                               "Qos::Shadow",
                                               "Pfc::Config",
                                               "Qos::IntfToLagMap",
                                               "Qos::LagPortToLagSubIntfNumMap",
                                               "Qos::IntfToSubIntfNumMapping",
                                               "QosLib::QosMapAssociationConfig",
                                               "PtpTimeSync::TimestampFeatureConfig"};
      return types.count(type) != 0;
   }

   // The collections written through the setters, by type.
   static bool typed(std::string const& type, std::string const& attr) {
      // Each pair named here needs a matching copy in writeTyped(). A pair listed without one
      // would be missing from the written output, and a collection copied there but not listed
      // here would be written twice. For example, "intfConfig" of "Qos::Config" gives true and
      // stays out of the JSON, while any attribute of "Qos::Shadow" gives false and goes into it.
      if (type == "Qos::Status") return attr == "intfStatus" || attr == "servicePolicyStatus";
      if (type == "Qos::Config") return attr == "intfConfig" || attr == "servicePolicyConfig";
      if (type == "Pfc::Config") return attr == "portConfig";
      if (type == "QosLib::QosMapAssociationConfig") return attr == "qosMapToId";
      return type == "Qos::IntfToLagMap" && attr == "portToLag";
   }

   // Gathers the entity's own attributes first, then its children.
   static nlohmann::json restOf(Kiv::Entity const& e) {
      auto const& type = e.typeInfo()->name;
      auto const* codec = Kiv::jsonCodec(e.typeInfo());
      nlohmann::json j = nlohmann::json::object();
      codec->attrsToJson(e, j);
      // Removes the one typed collection that is dropped as an attribute rather than skipped as a
      // child below. For types without it the erase does nothing, as `j` is an object and the key
      // is absent.
      j.erase("portToLag");
      // Indexing makes the nested object on first use: children "a" and "b" of attribute "x"
      // become {"x": {"a": ..., "b": ...}}. The type test comes before the conversion, so a large
      // typed collection is never turned into JSON.
      codec->forEachChild(e, Kiv::ChildVisitor([&](char const* attr, std::string const& key,
                                                   Kiv::Entity const& child) {
                             if (!typed(type, attr)) j[attr][key] = Kiv::entityValueJson(child);
                          }));
      return j;
   }

   // The source's dynamic type picks the branch, and `to` must be of that same type for the static
   // casts to hold. A type with no branch, such as Qos::CounterConfig, copies nothing here and
   // comes entirely from its JSON.
   static void writeTyped(Kiv::Entity& to, Kiv::Entity const& from) {
      if (auto const* s = dynamic_cast<Qos::Status const*>(&from)) {
         auto& out = static_cast<Qos::Status&>(to);
         // Uses the full variant, so PFC and scheduler groups are included, unlike in
         // bareStatusOf().
         s->intfStatusForEach(
             [&](Plexa::IntfId const&, auto const& i) { bareFullIntfStatusIs(out, *i); });
         s->servicePolicyStatusForEach([&](Qos::ServicePolicyKey const& k, auto const& sp) {
            auto const p = out.servicePolicyStatusIs(k);
            // The flag stored with each member is carried over as it is, so members held with
            // false are copied too.
            sp->intfIdsForEach([&](Qos::IntfPairKey const& i, bool v) { p->intfIdsIs(i, v); });
            p->inputVersionIs(sp->inputVersion());
            p->versionIs(sp->version());
         });
      } else if (auto const* c = dynamic_cast<Qos::Config const*>(&from)) {
         auto& out = static_cast<Qos::Config&>(to);
         c->intfConfigForEach(
             [&](Plexa::IntfId const&, auto const& i) { bareIntfConfigIs(out, *i); });
         c->servicePolicyConfigForEach([&](Qos::ServicePolicyKey const& k, auto const& sp) {
            auto const p = out.servicePolicyConfigIs(k);
            sp->intfIdsForEach([&](Plexa::IntfId const& i, bool v) { p->intfIdsIs(i, v); });
            p->clearCountersTimeIs(sp->clearCountersTime());
         });
      } else if (auto const* pfc = dynamic_cast<Pfc::Config const*>(&from)) {
         auto& out = static_cast<Pfc::Config&>(to);
         pfc->portConfigForEach([&](Pelko::String const& name, auto const& p) {
            barePfcPortIs(*out.portConfigIs(name), *p);
            auto const port = out.portConfig(name);
            // The version is raised by single increments until it reaches the source's: from 0 to
            // 3 takes three calls, and a port already at or above the source's version takes none.
            for (auto v = port->portWatchdogVersion(); v < p->portWatchdogVersion(); ++v)
               port->portWatchdogVersionInc();
         });
      } else if (auto const* m = dynamic_cast<QosLib::QosMapAssociationConfig const*>(&from)) {
         auto& out = static_cast<QosLib::QosMapAssociationConfig&>(to);
         // Two levels: the entry for each map is made first, then its ids are added one by one.
         m->qosMapToIdForEach([&](QosLib::QosMap const& k, auto const& ids) {
            auto const to = out.qosMapToIdIs(k);
            ids->idForEach([&](Pelko::String const& id) { to->idIs(id); });
         });
      } else if (auto const* l = dynamic_cast<Qos::IntfToLagMap const*>(&from)) {
         auto& out = static_cast<Qos::IntfToLagMap&>(to);
         l->portToLagForEach(
             [&](Plexa::IntfId const& p, Plexa::IntfId const& lag) { out.portToLagIs(p, lag); });
      }
   }

   // Filled only by the constructor, in the order the entity manager was walked; write() returns
   // its entities in this same order.
   std::vector<Output> outputs_;
};

}  // namespace QosBench
