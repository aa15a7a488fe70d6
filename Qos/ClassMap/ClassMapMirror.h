#pragma once
// What the value handlers of the class-map machine share: each reads the
// configured clause at the time of the call and makes the status clause
// equal to it for its one attribute, without comparing first. A handler
// that finds no status clause or no status value object to write into
// writes nothing. One traits type per value object says how it is found,
// made from its construction values and removed.
#include <utility>

#include "Qos/ClassMap/ConfigClassMapConfigSm.h"
#include "model/Qos/ClassMapEntities.h"

namespace Qos::Agent::ClassMapMirror {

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
};

struct Cos {
   using Value = Qos::ClassMapMatchCos;
   static Pelko::Ptr<Value const> of(Match const& m) { return m.cosValue(); }
   static Pelko::Ptr<Value> of(Match& m) { return m.cosValue(); }
   static void make(Match& s, Value const& c) { s.cosValueIs(c.text()); }
   static void del(Match& s) { s.cosValueDel(); }
};

struct InnerCos {
   using Value = Qos::ClassMapMatchInnerCos;
   static Pelko::Ptr<Value const> of(Match const& m) { return m.innerCosValue(); }
   static Pelko::Ptr<Value> of(Match& m) { return m.innerCosValue(); }
   static void make(Match& s, Value const& c) { s.innerCosValueIs(c.text()); }
   static void del(Match& s) { s.innerCosValueDel(); }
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
};

struct MplsTrafficClass {
   using Value = Qos::ClassMapMatchMplsTrafficClass;
   static Pelko::Ptr<Value const> of(Match const& m) { return m.mplsTrafficClassVal(); }
   static Pelko::Ptr<Value> of(Match& m) { return m.mplsTrafficClassVal(); }
   static void make(Match& s, Value const& c) { s.mplsTrafficClassValIs(c.text()); }
   static void del(Match& s) { s.mplsTrafficClassValDel(); }
};

// copy(status clause, configured clause), for a clause-level attribute.
template <class Copy>
void clause(ClassMapConfigSm const& sm, Option option, Copy&& copy) {
   if (!sm.initialized()) return;
   auto const status = sm.statusMatch(option);
   auto const configured = sm.configMatch(option);
   if (!status || !configured) return;
   copy(*status, *configured);
}

// The status clause's value object made from the configured one's
// construction values, or removed with it. A status object made afresh here
// also takes the configured object's entries, which no reactor replays.
template <class Kind, class CopyEntries>
void value(ClassMapConfigSm const& sm, Option option, CopyEntries&& copyEntries) {
   clause(sm, option, [&](Match& status, Match const& configured) {
      auto const c = Kind::of(configured);
      if (!c) {
         Kind::del(status);
         return;
      }
      auto const before = Kind::of(status);
      Kind::make(status, *c);
      auto const after = Kind::of(status);
      if (after && after != before) copyEntries(*after, *c);
   });
}

// copy(status object, configured object), for a field or collection entry
// of a value object; nothing without the configured object.
template <class Kind, class Copy>
void field(ClassMapConfigSm const& sm, Option option, Copy&& copy) {
   clause(sm, option, [&](Match& status, Match const& configured) {
      auto const c = Kind::of(configured);
      if (!c) return;
      if (auto const s = Kind::of(status)) copy(*s, *c);
   });
}

// One collection entry written as configured, or removed when the
// configuration lacks it.
template <class V, class Put, class Erase>
void entry(V const* configured, Put&& put, Erase&& erase) {
   if (configured)
      put(*configured);
   else
      erase();
}

}  // namespace Qos::Agent::ClassMapMirror
