/*
 * Brings a status clause in line with its configured clause in two passes that share the row
 * handlers of the machine's table. The first pass removes what the status holds and the
 * configuration lacks; the second runs the handlers for scalars, value objects and collection
 * entries. The handlers receive only the machine, the option and, for collections, a key, so they
 * look up the values themselves. The removal has to come first, because the second pass walks the
 * configured collections and never meets a leftover status entry.
 */
#pragma once
// A whole clause mirrored into its status clause through the rows of the
// machine's table (`Hooks`, MatchReactor.h): what start-up does for every clause,
// and what a clause added already filled, or replacing another under its
// option, gets.
#include <array>

#include "Qos/Sm/MatchRow.h"
#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/Ranges.h"

namespace Qos::Agent::ClauseMirror {

using Option = Qos::ClassMapMatchOption;

// Status value objects the configured clause lacks go whole; of the others
// only the entries the configured object lacks, through their handlers.
// Scalars and fields are overwritten by the replay.
template <class Hooks>
void removeStaleContents(typename Hooks::Machine& sm, Option option) {
   auto const s = Hooks::statusMatch(sm, option);
   auto const c = Hooks::configMatch(sm, option);
   // With either clause missing there is nothing to compare; the replay still runs its scalar
   // handlers afterwards.
   if (!s || !c) return;
   // Only keys are compared. With status keys 1, 2 and 5 and configured keys 1 and 2, the handler
   // runs for 5 alone; a changed value under key 1 is left to the replay. The handler may remove
   // the entry being visited, so the iteration has to allow that.
   s->intCollForEach([&](Pelko::U32 key, Pelko::U32) {
      if (!c->intColl(key)) Hooks::rows.intColl(sm, option, key);
   });
   // Decides for one value object: absent in the status, nothing happens; absent in the
   // configuration, the whole object is deleted; present in both, the entries are compared one by
   // one.
   auto const stale = [&](auto const& status, auto const& configured, auto&& del, auto&& entries) {
      if (!status) return;
      if (!configured)
         del();
      else
         entries(*status, *configured);
   };
   // A range is matched as a whole key, not by overlap: if the status holds 10-20 and the
   // configuration 10-15, the handler runs for 10-20 here and the replay brings in 10-15.
   stale(
       s->vlanValue(), c->vlanValue(), [&] { s->vlanValueDel(); },
       [&](auto const& sv, auto const& cv) {
          sv.vlanCollForEach([&](Qos::VlanRange const& r, bool) {
             if (!cv.vlanColl(r)) Hooks::rows.vlanColl(sm, option, r);
          });
       });
   // The inner VLAN collection is a plain set, so its callback takes the range without the flag
   // that the other range collections pass.
   stale(
       s->innerVlanValue(), c->innerVlanValue(), [&] { s->innerVlanValueDel(); },
       [&](auto const& sv, auto const& cv) {
          sv.innerVlanCollForEach([&](Qos::VlanRange const& r) {
             if (!cv.innerVlanColl(r)) Hooks::rows.innerVlanColl(sm, option, r);
          });
       });
   stale(
       s->cosValue(), c->cosValue(), [&] { s->cosValueDel(); },
       [&](auto const& sv, auto const& cv) {
          sv.cosCollForEach([&](Qos::CosRange const& r, bool) {
             if (!cv.cosColl(r)) Hooks::rows.cosColl(sm, option, r);
          });
       });
   stale(
       s->innerCosValue(), c->innerCosValue(), [&] { s->innerCosValueDel(); },
       [&](auto const& sv, auto const& cv) {
          sv.innerCosCollForEach([&](Qos::InnerCosRange const& r, bool) {
             if (!cv.innerCosColl(r)) Hooks::rows.innerCosColl(sm, option, r);
          });
       });
   // Only the DSCP ranges are swept entry by entry; the other fields of this object, such as the
   // TOS and ECN ones, are overwritten by the replay.
   stale(
       s->dscpEcnValue(), c->dscpEcnValue(), [&] { s->dscpEcnValueDel(); },
       [&](auto const& sv, auto const& cv) {
          sv.dscpCollForEach([&](Qos::DscpRange const& r, bool) {
             if (!cv.dscpColl(r)) Hooks::rows.dscpColl(sm, option, r);
          });
       });
   stale(
       s->mplsTrafficClassVal(), c->mplsTrafficClassVal(), [&] { s->mplsTrafficClassValDel(); },
       [&](auto const& sv, auto const& cv) {
          sv.mplsTrafficClassCollForEach([&](Qos::MplsTrafficClassRange const& r, bool) {
             if (!cv.mplsTrafficClassColl(r)) Hooks::rows.mplsColl(sm, option, r);
          });
       });
}

// Every handler of the clause in a fixed order, value objects before their
// fields, then every entry of every collection.
template <class Hooks>
void replay(typename Hooks::Machine& sm, Option option) {
   // Pointers to the table's rows, which must all have one type for the array to be deduced. The
   // order matters: a row such as vlanValue stands before vlan and vlanMask, so the object is
   // settled before its fields are written. A new field row belongs after the row of its value
   // object.
   static constexpr std::array scalars{&Hooks::rows.strValue,
                                       &Hooks::rows.intValue,
                                       &Hooks::rows.builtIn,
                                       &Hooks::rows.vlanValue,
                                       &Hooks::rows.vlan,
                                       &Hooks::rows.vlanMask,
                                       &Hooks::rows.vlanMaskValid,
                                       &Hooks::rows.innerVlanValue,
                                       &Hooks::rows.innerVlan,
                                       &Hooks::rows.innerVlanMask,
                                       &Hooks::rows.innerVlanMaskValid,
                                       &Hooks::rows.cosValue,
                                       &Hooks::rows.innerCosValue,
                                       &Hooks::rows.dei,
                                       &Hooks::rows.dscpEcnValue,
                                       &Hooks::rows.dscpNameValid,
                                       &Hooks::rows.tosId,
                                       &Hooks::rows.tosMask,
                                       &Hooks::rows.dscp,
                                       &Hooks::rows.ecn,
                                       &Hooks::rows.mplsValue,
                                       &Hooks::rows.mplsIsValid};
   // Runs before the configured clause is looked up, so these handlers are called even when there
   // is none and have to cope with that.
   for (auto const row : scalars) (*row)(sm, option);

   auto const c = Hooks::configMatch(sm, option);
   if (!c) return;
   // The value is dropped and only the key handed on, as the handler reads the configured value
   // itself.
   c->intCollForEach([&](Pelko::U32 key, Pelko::U32) { Hooks::rows.intColl(sm, option, key); });
   // A value object that is not configured is skipped here and below; if the status had one,
   // removeStaleContents has already deleted it.
   if (auto const v = c->vlanValue())
      v->vlanCollForEach(
          [&](Qos::VlanRange const& r, bool) { Hooks::rows.vlanColl(sm, option, r); });
   if (auto const v = c->innerVlanValue())
      v->innerVlanCollForEach(
          [&](Qos::VlanRange const& r) { Hooks::rows.innerVlanColl(sm, option, r); });
   if (auto const v = c->cosValue())
      v->cosCollForEach([&](Qos::CosRange const& r, bool) { Hooks::rows.cosColl(sm, option, r); });
   if (auto const v = c->innerCosValue())
      v->innerCosCollForEach(
          [&](Qos::InnerCosRange const& r, bool) { Hooks::rows.innerCosColl(sm, option, r); });
   if (auto const v = c->dscpEcnValue())
      v->dscpCollForEach(
          [&](Qos::DscpRange const& r, bool) { Hooks::rows.dscpColl(sm, option, r); });
   if (auto const v = c->mplsTrafficClassVal())
      v->mplsTrafficClassCollForEach(
          [&](Qos::MplsTrafficClassRange const& r, bool) { Hooks::rows.mplsColl(sm, option, r); });
}

// Running it again on an unchanged clause removes nothing but calls every replay handler once
// more. The order of the two calls must stay, so that the replay only meets contents the
// configuration also has.
template <class Hooks>
void mirror(typename Hooks::Machine& sm, Option option) {
   removeStaleContents<Hooks>(sm, option);
   replay<Hooks>(sm, option);
}

}  // namespace Qos::Agent::ClauseMirror
