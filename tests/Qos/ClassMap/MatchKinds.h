/*
 * Holds a table of match kinds, each an ordered list of small labelled edits to one match. The
 * edits build on each other: a later step often reads a value an earlier one created, or changes
 * or removes an entry an earlier one added. They must therefore run in order, on the same match,
 * from the first step. Most kinds end by deleting their value, so creation, change and removal are
 * all passed through.
 */
#pragma once
// Every kind of match clause, as a producer builds it up change by change,
// changes it, empties it and removes its values: the steps every machine
// that mirrors match clauses is driven through.
#include <functional>
#include <string>
#include <vector>

#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/Ranges.h"
#include "platform/Acl/Types.h"

namespace MatchKinds {

using Option = Qos::ClassMapMatchOption;
using Match = Qos::ClassMapMatch;

// One edit made in place on the match; it returns nothing, so its effect shows only in the match
// itself.
struct Step {
   std::string what;
   std::function<void(Match&)> edit;
};
// No step sets the option, so the match handed to the steps has to carry it already. Five kinds
// share matchL2Params_, which leaves the name to tell them apart.
struct Kind {
   std::string name;
   Option option;
   std::vector<Step> steps;
};

// The bounds are passed on unchecked, so callers give the low one first. The same pair later names
// the entry to delete: vlans(10, 20) is added and then removed by an equal key.
inline Qos::VlanRange vlans(Pelko::U16 lo, Pelko::U16 hi) {
   return {lo, hi};
}

// The lambdas capture nothing, so the steps can be replayed on any number of fresh matches.
inline std::vector<Kind> const kinds{
    {"ipAccessGroup",
     Option::matchIpAccessGroup_,
     {{"acl name", [](Match& m) { m.strValueIs("acl-a"); }},
      {"integer", [](Match& m) { m.intValueIs(5); }},
      {"integer entry", [](Match& m) { m.intCollIs(7, 3); }},
      {"integer entry changed", [](Match& m) { m.intCollIs(7, 4); }},
      {"second integer entry", [](Match& m) { m.intCollIs(9, 0); }},
      {"integer entry removed", [](Match& m) { m.intCollDel(7); }},
      {"dscp value under another option",
       [](Match& m) { m.dscpEcnValueIs()->dscpIs(Qos::DscpVal(8)); }},
      {"acl name emptied, integer zeroed",
       [](Match& m) {
          // The match does not end up empty: integer entry 9, stored with value 0, and the DSCP
          // value 8 are both still there.
          m.strValueIs("");
          m.intValueIs(0);
       }}}},
    {"ipv6AccessGroup",
     Option::matchIpv6AccessGroup_,
     {{"acl name", [](Match& m) { m.strValueIs("v6"); }},
      {"acl name changed", [](Match& m) { m.strValueIs("v6-b"); }}}},
    {"macAccessGroup",
     Option::matchMacAccessGroup_,
     {{"acl name", [](Match& m) { m.strValueIs("mac-1"); }}}},
    {"vlan",
     Option::matchL2Params_,
     {{"value", [](Match& m) { m.vlanValueIs(); }},
      {"fields",
       [](Match& m) {
          // Relies on the step before having created the value.
          m.vlanValue()->vlanIs(10);
          m.vlanValue()->vlanMaskIs(0xfff);
          m.vlanValue()->maskValidIs(true);
       }},
      {"ranges, one false",
       [](Match& m) {
          // A range stored as false is still an entry, which a mirror has to keep apart from a
          // missing one.
          m.vlanValue()->vlanCollIs(vlans(10, 20), true);
          m.vlanValue()->vlanCollIs(vlans(30, 30), false);
       }},
      {"range changed and one removed",
       [](Match& m) {
          // Flips 30-30 from false to true and drops 10-20, so one range is left inside when the
          // whole value is removed next.
          m.vlanValue()->vlanCollIs(vlans(30, 30), true);
          m.vlanValue()->vlanCollDel(vlans(10, 20));
       }},
      {"value removed with everything in it", [](Match& m) { m.vlanValueDel(); }}}},
    {"innerVlan",
     Option::matchL2Params_,
     {{"value and fields",
       [](Match& m) {
          // Unlike the vlan kind, the value is created and filled within a single step, through
          // the handle that creation returns.
          auto v = m.innerVlanValueIs();
          v->innerVlanIs(5);
          v->innerVlanMaskIs(0xff);
          v->maskValidIs(true);
       }},
      {"ranges as members",
       [](Match& m) {
          // These ranges carry no flag: being present is all there is to compare.
          m.innerVlanValue()->innerVlanCollIs(vlans(1, 4));
          m.innerVlanValue()->innerVlanCollIs(vlans(8, 8));
       }},
      {"range removed", [](Match& m) { m.innerVlanValue()->innerVlanCollDel(vlans(1, 4)); }},
      {"value removed", [](Match& m) { m.innerVlanValueDel(); }}}},
    {"cos",
     Option::matchL2Params_,
     {{"value from text", [](Match& m) { m.cosValueIs("1-3"); }},
      {"ranges",
       [](Match& m) {
          m.cosValue()->cosCollIs({1, 3}, true);
       }},
      {"value of another text replaces it", [](Match& m) { m.cosValueIs("5"); }},
      {"range of the new value",
       [](Match& m) {
          // Goes to the value made from "5", not to the earlier one that held 1-3.
          m.cosValue()->cosCollIs({5, 5}, false);
       }},
      {"value removed", [](Match& m) { m.cosValueDel(); }}}},
    {"innerCos",
     Option::matchL2Params_,
     {{"value and range",
       [](Match& m) {
          m.innerCosValueIs("2")->innerCosCollIs({2, 2}, true);
       }},
      {"range removed",
       [](Match& m) {
          // Leaves the value in place with its text "2" but no range, a state apart from having no
          // value.
          m.innerCosValue()->innerCosCollDel({2, 2});
       }},
      {"value removed", [](Match& m) { m.innerCosValueDel(); }}}},
    {"dei",
     Option::matchL2Params_,
     {{"value", [](Match& m) { m.deiValueIs(Qos::DeiValue::dei1_); }},
      {"value changed", [](Match& m) { m.deiValueIs(Qos::DeiValue::dei0_); }},
      {"value removed", [](Match& m) { m.deiValueDel(); }}}},
    {"dscpEcn",
     Option::matchDscpEcn_,
     {{"value", [](Match& m) { m.dscpEcnValueIs(); }},
      {"fields",
       [](Match& m) {
          auto v = m.dscpEcnValue();
          v->dscpIs(Qos::DscpVal(46));
          v->ecnIs(Acl::Ecn::ce);
          v->dscpNameValidIs(true);
          v->tosIdIs(3);
          v->tosMaskIs(7);
       }},
      {"ranges, one false",
       [](Match& m) {
          m.dscpEcnValue()->dscpCollIs({10, 12}, true);
          m.dscpEcnValue()->dscpCollIs({20, 20}, false);
       }},
      {"range removed",
       [](Match& m) {
          // Range 20-20, stored as false, outlives this and goes only with the value.
          m.dscpEcnValue()->dscpCollDel({10, 12});
       }},
      {"value removed", [](Match& m) { m.dscpEcnValueDel(); }}}},
    {"mplsTrafficClass",
     Option::matchMplsTrafficClass_,
     {{"value, flag and range",
       [](Match& m) {
          auto v = m.mplsTrafficClassValIs("3-5");
          v->isValidIs(true);
          v->mplsTrafficClassCollIs({3, 5}, true);
       }},
      {"value of another text", [](Match& m) { m.mplsTrafficClassValIs("6"); }},
      {"value removed", [](Match& m) { m.mplsTrafficClassValDel(); }}}},
    {"builtIn",
     Option::matchBuiltIn_,
     {{"value", [](Match& m) { m.builtInClassMatchValueIs(Qos::ClassMapMatchBuiltIn(3)); }},
      {"value reset", [](Match& m) { m.builtInClassMatchValueIs(Qos::ClassMapMatchBuiltIn(0)); }}}},
};

}  // namespace MatchKinds
