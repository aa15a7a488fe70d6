#pragma once
// One row of a match-clause owner's table: the name its handler's entry
// trace carries, the shape of those trace lines, and the copy rule
// (MatchRules.h) that makes the status clause follow the configured one.
// Calling a row is calling the handler: the trace lines, then the rule.
#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/Ranges.h"

namespace Qos::Agent {

template <class Machine, class... Args>
struct MatchRow {
   using Option = Qos::ClassMapMatchOption;
   char const* name;
   void (*trace)(Machine const&, char const* name, Option);
   void (*rule)(Machine const&, Option, Args...);

   void operator()(Machine const& sm, Option option, Args const&... args) const {
      trace(sm, name, option);
      rule(sm, option, args...);
   }
};

// The integer collection's lines carry the key.
template <class Machine>
struct MatchKeyedRow {
   using Option = Qos::ClassMapMatchOption;
   void (*trace)(Machine const&, Option, Pelko::U32 key);
   void (*rule)(Machine const&, Option, Pelko::U32 key);

   void operator()(Machine const& sm, Option option, Pelko::U32 key) const {
      trace(sm, option, key);
      rule(sm, option, key);
   }
};

// Every attribute a match clause routes, one row each.
template <class Machine>
struct MatchTable {
   template <class... Args>
   using Row = MatchRow<Machine, Args...>;

   Row<> strValue;
   Row<> intValue;
   MatchKeyedRow<Machine> intColl;
   Row<> builtIn;
   Row<> dei;
   Row<> vlanValue;
   Row<> vlan;
   Row<> vlanMask;
   Row<> vlanMaskValid;
   Row<Qos::VlanRange> vlanColl;
   Row<> innerVlanValue;
   Row<> innerVlan;
   Row<> innerVlanMask;
   Row<> innerVlanMaskValid;
   Row<Qos::VlanRange> innerVlanColl;
   Row<> cosValue;
   Row<Qos::CosRange> cosColl;
   Row<> innerCosValue;
   Row<Qos::InnerCosRange> innerCosColl;
   Row<> dscpEcnValue;
   Row<> dscp;
   Row<> ecn;
   Row<> dscpNameValid;
   Row<> tosId;
   Row<> tosMask;
   Row<Qos::DscpRange> dscpColl;
   Row<> mplsValue;
   Row<> mplsIsValid;
   Row<Qos::MplsTrafficClassRange> mplsColl;
};

}  // namespace Qos::Agent
