#pragma once
// What the value handlers of every machine that mirrors match clauses
// share: each reads the configured clause at the time of the call and makes
// the status clause equal to it for its one attribute, without comparing
// first. A handler that finds no status clause or no status value object to
// write into writes nothing. One traits type per value object says how it
// is found, made from its construction values and removed;
// `MatchRules<Clauses>` holds one rule per mirrored attribute, for the
// machine of `Clauses`, which says whether the machine is initialized and
// where its configured and status clauses of an option are (`initialized`,
// `configMatch`, `statusMatch`).
#include <utility>

#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/Ranges.h"

namespace Qos::Agent {

namespace MatchValues {

using Option = Qos::ClassMapMatchOption;
using Match = Qos::ClassMapMatch;

// Objects made from plain fields are brought to the configured values in
// place (their collections stay); objects made from a text are made afresh
// when the text differs.
struct Vlan {
   using Value = Qos::ClassMapMatchVlan;
   static Pelko::Ptr<Value const> of(Match const& m) { return m.vlanValue(); }
   static Pelko::Ptr<Value> of(Match& m) { return m.vlanValue(); }
   static void make(Match& s, Value const& c) {
      auto const v = s.vlanValue() ? s.vlanValue() : s.vlanValueIs();
      if (v->vlan() != c.vlan()) v->vlanIs(c.vlan());
      if (v->vlanMask() != c.vlanMask()) v->vlanMaskIs(c.vlanMask());
   }
   static void del(Match& s) { s.vlanValueDel(); }
   static void copyEntries(Value& s, Value const& c) {
      c.vlanCollForEach([&](Qos::VlanRange const& r, bool v) { s.vlanCollIs(r, v); });
   }
};

struct InnerVlan {
   using Value = Qos::ClassMapMatchInnerVlan;
   static Pelko::Ptr<Value const> of(Match const& m) { return m.innerVlanValue(); }
   static Pelko::Ptr<Value> of(Match& m) { return m.innerVlanValue(); }
   static void make(Match& s, Value const& c) {
      auto const v = s.innerVlanValue() ? s.innerVlanValue() : s.innerVlanValueIs();
      if (v->innerVlan() != c.innerVlan()) v->innerVlanIs(c.innerVlan());
      if (v->innerVlanMask() != c.innerVlanMask()) v->innerVlanMaskIs(c.innerVlanMask());
   }
   static void del(Match& s) { s.innerVlanValueDel(); }
   static void copyEntries(Value& s, Value const& c) {
      c.innerVlanCollForEach([&](Qos::VlanRange const& r) { s.innerVlanCollIs(r); });
   }
};

struct Cos {
   using Value = Qos::ClassMapMatchCos;
   static Pelko::Ptr<Value const> of(Match const& m) { return m.cosValue(); }
   static Pelko::Ptr<Value> of(Match& m) { return m.cosValue(); }
   static void make(Match& s, Value const& c) { s.cosValueIs(c.text()); }
   static void del(Match& s) { s.cosValueDel(); }
   static void copyEntries(Value& s, Value const& c) {
      c.cosCollForEach([&](Qos::CosRange const& r, bool v) { s.cosCollIs(r, v); });
   }
};

struct InnerCos {
   using Value = Qos::ClassMapMatchInnerCos;
   static Pelko::Ptr<Value const> of(Match const& m) { return m.innerCosValue(); }
   static Pelko::Ptr<Value> of(Match& m) { return m.innerCosValue(); }
   static void make(Match& s, Value const& c) { s.innerCosValueIs(c.text()); }
   static void del(Match& s) { s.innerCosValueDel(); }
   static void copyEntries(Value& s, Value const& c) {
      c.innerCosCollForEach([&](Qos::InnerCosRange const& r, bool v) { s.innerCosCollIs(r, v); });
   }
};

struct DscpEcn {
   using Value = Qos::ClassMapMatchDscpEcn;
   static Pelko::Ptr<Value const> of(Match const& m) { return m.dscpEcnValue(); }
   static Pelko::Ptr<Value> of(Match& m) { return m.dscpEcnValue(); }
   static void make(Match& s, Value const& c) {
      auto const v = s.dscpEcnValue() ? s.dscpEcnValue() : s.dscpEcnValueIs();
      if (v->dscp() != c.dscp()) v->dscpIs(c.dscp());
      if (v->ecn() != c.ecn()) v->ecnIs(c.ecn());
   }
   static void del(Match& s) { s.dscpEcnValueDel(); }
   static void copyEntries(Value& s, Value const& c) {
      c.dscpCollForEach([&](Qos::DscpRange const& r, bool v) { s.dscpCollIs(r, v); });
   }
};

struct MplsTrafficClass {
   using Value = Qos::ClassMapMatchMplsTrafficClass;
   static Pelko::Ptr<Value const> of(Match const& m) { return m.mplsTrafficClassVal(); }
   static Pelko::Ptr<Value> of(Match& m) { return m.mplsTrafficClassVal(); }
   static void make(Match& s, Value const& c) { s.mplsTrafficClassValIs(c.text()); }
   static void del(Match& s) { s.mplsTrafficClassValDel(); }
   static void copyEntries(Value& s, Value const& c) {
      c.mplsTrafficClassCollForEach(
          [&](Qos::MplsTrafficClassRange const& r, bool v) { s.mplsTrafficClassCollIs(r, v); });
   }
};

// One collection entry written as configured, or removed when the
// configuration lacks it.
template <class V, class Put, class Erase>
void entry(V const* configured, Put&& put, Erase&& erase) {
   if (configured)
      put(*configured);
   else
      erase();
}

}  // namespace MatchValues

template <class Clauses>
struct MatchRules {
   using Sm = typename Clauses::Machine;
   using Option = Qos::ClassMapMatchOption;
   using Match = Qos::ClassMapMatch;

   // copy(status clause, configured clause), for a clause-level attribute.
   template <class Copy>
   static void clause(Sm const& sm, Option option, Copy&& copy) {
      if (!Clauses::initialized(sm)) return;
      auto const status = Clauses::statusMatch(sm, option);
      auto const configured = Clauses::configMatch(sm, option);
      if (!status || !configured) return;
      copy(*status, *configured);
   }

   // The status clause's value object made from the configured one's
   // construction values, or removed with it. A status object made afresh
   // here also takes the configured object's entries, which no reactor
   // replays.
   template <class Kind>
   static void value(Sm const& sm, Option option) {
      clause(sm, option, [&](Match& status, Match const& configured) {
         auto const c = Kind::of(configured);
         if (!c) {
            Kind::del(status);
            return;
         }
         auto const before = Kind::of(status);
         Kind::make(status, *c);
         auto const after = Kind::of(status);
         if (after && after != before) Kind::copyEntries(*after, *c);
      });
   }

   // copy(status object, configured object), for a field or collection
   // entry of a value object; nothing without the configured object.
   template <class Kind, class Copy>
   static void field(Sm const& sm, Option option, Copy&& copy) {
      clause(sm, option, [&](Match& status, Match const& configured) {
         auto const c = Kind::of(configured);
         if (!c) return;
         if (auto const s = Kind::of(status)) copy(*s, *c);
      });
   }

   // Clause-level values.
   static void strValue(Sm const& sm, Option o) {
      clause(sm, o, [](Match& s, Match const& c) { s.strValueIs(c.strValue()); });
   }
   static void intValue(Sm const& sm, Option o) {
      clause(sm, o, [](Match& s, Match const& c) { s.intValueIs(c.intValue()); });
   }
   static void intColl(Sm const& sm, Option o, Pelko::U32 key) {
      clause(sm, o, [&](Match& s, Match const& c) {
         MatchValues::entry(
             c.intColl(key), [&](Pelko::U32 v) { s.intCollIs(key, v); },
             [&] { s.intCollDel(key); });
      });
   }
   static void builtIn(Sm const& sm, Option o) {
      clause(sm, o, [](Match& s, Match const& c) {
         s.builtInClassMatchValueIs(c.builtInClassMatchValue());
      });
   }
   static void dei(Sm const& sm, Option o) {
      clause(sm, o, [](Match& s, Match const& c) {
         if (c.deiValue())
            s.deiValueIs(*c.deiValue());
         else
            s.deiValueDel();
      });
   }

   // VLAN and inner VLAN.
   static void vlanValue(Sm const& sm, Option o) { value<MatchValues::Vlan>(sm, o); }
   static void vlan(Sm const& sm, Option o) {
      field<MatchValues::Vlan>(sm, o, [](auto& s, auto const& c) { s.vlanIs(c.vlan()); });
   }
   static void vlanMask(Sm const& sm, Option o) {
      field<MatchValues::Vlan>(sm, o, [](auto& s, auto const& c) { s.vlanMaskIs(c.vlanMask()); });
   }
   static void vlanMaskValid(Sm const& sm, Option o) {
      field<MatchValues::Vlan>(sm, o, [](auto& s, auto const& c) { s.maskValidIs(c.maskValid()); });
   }
   static void vlanColl(Sm const& sm, Option o, Qos::VlanRange range) {
      field<MatchValues::Vlan>(sm, o, [&](auto& s, auto const& c) {
         MatchValues::entry(
             c.vlanColl(range), [&](bool v) { s.vlanCollIs(range, v); },
             [&] { s.vlanCollDel(range); });
      });
   }
   static void innerVlanValue(Sm const& sm, Option o) { value<MatchValues::InnerVlan>(sm, o); }
   static void innerVlan(Sm const& sm, Option o) {
      field<MatchValues::InnerVlan>(sm, o,
                                    [](auto& s, auto const& c) { s.innerVlanIs(c.innerVlan()); });
   }
   static void innerVlanMask(Sm const& sm, Option o) {
      field<MatchValues::InnerVlan>(
          sm, o, [](auto& s, auto const& c) { s.innerVlanMaskIs(c.innerVlanMask()); });
   }
   static void innerVlanMaskValid(Sm const& sm, Option o) {
      field<MatchValues::InnerVlan>(sm, o,
                                    [](auto& s, auto const& c) { s.maskValidIs(c.maskValid()); });
   }
   // An inner VLAN range is mirrored as membership only.
   static void innerVlanColl(Sm const& sm, Option o, Qos::VlanRange range) {
      field<MatchValues::InnerVlan>(sm, o, [&](auto& s, auto const& c) {
         if (c.innerVlanColl(range))
            s.innerVlanCollIs(range);
         else
            s.innerVlanCollDel(range);
      });
   }

   // CoS and inner CoS.
   static void cosValue(Sm const& sm, Option o) { value<MatchValues::Cos>(sm, o); }
   static void cosColl(Sm const& sm, Option o, Qos::CosRange range) {
      field<MatchValues::Cos>(sm, o, [&](auto& s, auto const& c) {
         MatchValues::entry(
             c.cosColl(range), [&](bool v) { s.cosCollIs(range, v); },
             [&] { s.cosCollDel(range); });
      });
   }
   static void innerCosValue(Sm const& sm, Option o) { value<MatchValues::InnerCos>(sm, o); }
   static void innerCosColl(Sm const& sm, Option o, Qos::InnerCosRange range) {
      field<MatchValues::InnerCos>(sm, o, [&](auto& s, auto const& c) {
         MatchValues::entry(
             c.innerCosColl(range), [&](bool v) { s.innerCosCollIs(range, v); },
             [&] { s.innerCosCollDel(range); });
      });
   }

   // DSCP/ECN.
   static void dscpEcnValue(Sm const& sm, Option o) { value<MatchValues::DscpEcn>(sm, o); }
   static void dscp(Sm const& sm, Option o) {
      field<MatchValues::DscpEcn>(sm, o, [](auto& s, auto const& c) { s.dscpIs(c.dscp()); });
   }
   static void ecn(Sm const& sm, Option o) {
      field<MatchValues::DscpEcn>(sm, o, [](auto& s, auto const& c) { s.ecnIs(c.ecn()); });
   }
   static void dscpNameValid(Sm const& sm, Option o) {
      field<MatchValues::DscpEcn>(
          sm, o, [](auto& s, auto const& c) { s.dscpNameValidIs(c.dscpNameValid()); });
   }
   static void tosId(Sm const& sm, Option o) {
      field<MatchValues::DscpEcn>(sm, o, [](auto& s, auto const& c) { s.tosIdIs(c.tosId()); });
   }
   static void tosMask(Sm const& sm, Option o) {
      field<MatchValues::DscpEcn>(sm, o, [](auto& s, auto const& c) { s.tosMaskIs(c.tosMask()); });
   }
   static void dscpColl(Sm const& sm, Option o, Qos::DscpRange range) {
      field<MatchValues::DscpEcn>(sm, o, [&](auto& s, auto const& c) {
         MatchValues::entry(
             c.dscpColl(range), [&](bool v) { s.dscpCollIs(range, v); },
             [&] { s.dscpCollDel(range); });
      });
   }

   // MPLS traffic class.
   static void mplsValue(Sm const& sm, Option o) { value<MatchValues::MplsTrafficClass>(sm, o); }
   static void mplsIsValid(Sm const& sm, Option o) {
      field<MatchValues::MplsTrafficClass>(
          sm, o, [](auto& s, auto const& c) { s.isValidIs(c.isValid()); });
   }
   static void mplsColl(Sm const& sm, Option o, Qos::MplsTrafficClassRange range) {
      field<MatchValues::MplsTrafficClass>(sm, o, [&](auto& s, auto const& c) {
         MatchValues::entry(
             c.mplsTrafficClassColl(range), [&](bool v) { s.mplsTrafficClassCollIs(range, v); },
             [&] { s.mplsTrafficClassCollDel(range); });
      });
   }
};

}  // namespace Qos::Agent
