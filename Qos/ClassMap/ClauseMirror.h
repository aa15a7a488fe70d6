/*
 * Brings a status clause into line with its configured clause in two passes. The first pass walks
 * the status and clears what the configuration no longer has; the second walks the configuration
 * and runs the machine's handlers for what it does have. Both are needed, as neither walk sees the
 * entries that exist only on the other side. The templates keep no state: Hooks supplies the
 * machine type, the lookups of both clauses and the pointers to the handlers. Collection handlers
 * get an option and an entry's key or range, the others the option alone.
 */
#pragma once
// A whole clause mirrored into its status clause through the machine's own
// handlers (`Hooks`, MatchReactor.h): what start-up does for every clause,
// and what a clause added already filled, or replacing another under its
// option, gets.
#include <array>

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
   // Comparing needs both clauses. Without a status clause there is nothing stale, and without a
   // configured one this pass leaves the status as it is.
   if (!s || !c) return;
   // The handlers run inside the walk over the status, here and for the ranges below, so the walk
   // has to bear the removal of the entry it stands on.
   s->intCollForEach([&](Pelko::U32 key, Pelko::U32) {
      if (!c->intColl(key)) (sm.*Hooks::intColl)(option, key);
   });
   // Decides for one value object: absent from the status, nothing to do; absent from the
   // configuration, del drops it with all its contents; present in both, entries compares the
   // collections. Generic parameters let one lambda serve all the value types below.
   auto const stale = [&](auto const& status, auto const& configured, auto&& del, auto&& entries) {
      if (!status) return;
      if (!configured)
         del();
      else
         entries(*status, *configured);
   };
   stale(
       s->vlanValue(), c->vlanValue(), [&] { s->vlanValueDel(); },
       [&](auto const& sv, auto const& cv) {
          // With 10-20 and 30-40 in the status and only 10-20 configured, the handler is called
          // for 30-40 alone; 10-20 stays and is visited again by the replay.
          sv.vlanCollForEach([&](Qos::VlanRange const& r, bool) {
             if (!cv.vlanColl(r)) (sm.*Hooks::vlanColl)(option, r);
          });
       });
   stale(
       s->innerVlanValue(), c->innerVlanValue(), [&] { s->innerVlanValueDel(); },
       [&](auto const& sv, auto const& cv) {
          sv.innerVlanCollForEach([&](Qos::VlanRange const& r) {
             if (!cv.innerVlanColl(r)) (sm.*Hooks::innerVlanColl)(option, r);
          });
       });
   stale(
       s->cosValue(), c->cosValue(), [&] { s->cosValueDel(); },
       [&](auto const& sv, auto const& cv) {
          sv.cosCollForEach([&](Qos::CosRange const& r, bool) {
             if (!cv.cosColl(r)) (sm.*Hooks::cosColl)(option, r);
          });
       });
   stale(
       s->innerCosValue(), c->innerCosValue(), [&] { s->innerCosValueDel(); },
       [&](auto const& sv, auto const& cv) {
          sv.innerCosCollForEach([&](Qos::InnerCosRange const& r, bool) {
             if (!cv.innerCosColl(r)) (sm.*Hooks::innerCosColl)(option, r);
          });
       });
   stale(
       s->dscpEcnValue(), c->dscpEcnValue(), [&] { s->dscpEcnValueDel(); },
       [&](auto const& sv, auto const& cv) {
          sv.dscpCollForEach([&](Qos::DscpRange const& r, bool) {
             if (!cv.dscpColl(r)) (sm.*Hooks::dscpColl)(option, r);
          });
       });
   stale(
       s->mplsTrafficClassVal(), c->mplsTrafficClassVal(), [&] { s->mplsTrafficClassValDel(); },
       [&](auto const& sv, auto const& cv) {
          sv.mplsTrafficClassCollForEach([&](Qos::MplsTrafficClassRange const& r, bool) {
             if (!cv.mplsTrafficClassColl(r)) (sm.*Hooks::mplsColl)(option, r);
          });
       });
}

// Every handler of the clause in a fixed order, value objects before their
// fields, then every entry of every collection.
template <class Hooks>
void replay(typename Hooks::Machine& sm, Option option) {
   // The array's element type is deduced, so every handler listed must have the same signature,
   // taking just the option. Collection handlers need a key or range too and are run separately
   // below. A new field's handler belongs after that of its value object, or it would run before
   // the object it writes into has been mirrored.
   static constexpr std::array scalars{Hooks::strValue,
                                       Hooks::intValue,
                                       Hooks::builtIn,
                                       Hooks::vlanValue,
                                       Hooks::vlan,
                                       Hooks::vlanMask,
                                       Hooks::vlanMaskValid,
                                       Hooks::innerVlanValue,
                                       Hooks::innerVlan,
                                       Hooks::innerVlanMask,
                                       Hooks::innerVlanMaskValid,
                                       Hooks::cosValue,
                                       Hooks::innerCosValue,
                                       Hooks::dei,
                                       Hooks::dscpEcnValue,
                                       Hooks::dscpNameValid,
                                       Hooks::tosId,
                                       Hooks::tosMask,
                                       Hooks::dscp,
                                       Hooks::ecn,
                                       Hooks::mplsValue,
                                       Hooks::mplsIsValid};
   // Runs before the configured clause is looked up, so these handlers are also called when there
   // is none and have to cope with that.
   for (auto const handler : scalars) (sm.*handler)(option);

   auto const c = Hooks::configMatch(sm, option);
   if (!c) return;
   // Only the key is handed on, as in a single change notification; the value beside it is dropped
   // here.
   c->intCollForEach([&](Pelko::U32 key, Pelko::U32) { (sm.*Hooks::intColl)(option, key); });
   // A value object that the clause lacks has no ranges to send, and its status counterpart was
   // already dropped whole by the first pass when run through mirror().
   if (auto const v = c->vlanValue())
      v->vlanCollForEach([&](Qos::VlanRange const& r, bool) { (sm.*Hooks::vlanColl)(option, r); });
   if (auto const v = c->innerVlanValue())
      v->innerVlanCollForEach(
          [&](Qos::VlanRange const& r) { (sm.*Hooks::innerVlanColl)(option, r); });
   if (auto const v = c->cosValue())
      v->cosCollForEach([&](Qos::CosRange const& r, bool) { (sm.*Hooks::cosColl)(option, r); });
   if (auto const v = c->innerCosValue())
      v->innerCosCollForEach(
          [&](Qos::InnerCosRange const& r, bool) { (sm.*Hooks::innerCosColl)(option, r); });
   if (auto const v = c->dscpEcnValue())
      v->dscpCollForEach([&](Qos::DscpRange const& r, bool) { (sm.*Hooks::dscpColl)(option, r); });
   if (auto const v = c->mplsTrafficClassVal())
      v->mplsTrafficClassCollForEach(
          [&](Qos::MplsTrafficClassRange const& r, bool) { (sm.*Hooks::mplsColl)(option, r); });
}

// Removal comes first so that the replay ends on the configured contents. With integer keys 1 and
// 2 in the status and 2 and 3 configured, the first pass calls the handler for 1 and the replay
// calls it for 2 and 3. The replay alone would never visit 1.
template <class Hooks>
void mirror(typename Hooks::Machine& sm, Option option) {
   removeStaleContents<Hooks>(sm, option);
   replay<Hooks>(sm, option);
}

}  // namespace Qos::Agent::ClauseMirror
