// A whole clause mirrored into its status clause: what start-up does for
// every clause, and a clause added already filled or replaced gets.
#include "Qos/ClassMap/ConfigClassMapConfigSm.h"
#include "model/Qos/ClassMapEntities.h"

namespace Qos::Agent {

void ClassMapConfigSm::mirrorClause(Option option) {
   removeStaleContents(option);
   replayClause(option);
}

// Status value objects the configured clause lacks go whole; of the others
// only the entries the configured object lacks, through their handlers.
// Scalars and fields are overwritten by the replay.
void ClassMapConfigSm::removeStaleContents(Option option) {
   auto const s = statusMatch(option);
   auto const c = configMatch(option);
   if (!s || !c) return;
   s->intCollForEach([&](Pelko::U32 key, Pelko::U32) {
      if (!c->intColl(key)) handleClassMapMatchIntColl(option, key);
   });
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
          sv.vlanCollForEach([&](Qos::VlanRange const& r, bool) {
             if (!cv.vlanColl(r)) handleClassMapMatchVlanColl(option, r);
          });
       });
   stale(
       s->innerVlanValue(), c->innerVlanValue(), [&] { s->innerVlanValueDel(); },
       [&](auto const& sv, auto const& cv) {
          sv.innerVlanCollForEach([&](Qos::VlanRange const& r) {
             if (!cv.innerVlanColl(r)) handleClassMapMatchInnerVlanColl(option, r);
          });
       });
   stale(
       s->cosValue(), c->cosValue(), [&] { s->cosValueDel(); },
       [&](auto const& sv, auto const& cv) {
          sv.cosCollForEach([&](Qos::CosRange const& r, bool) {
             if (!cv.cosColl(r)) handleClassMapMatchCosColl(option, r);
          });
       });
   stale(
       s->innerCosValue(), c->innerCosValue(), [&] { s->innerCosValueDel(); },
       [&](auto const& sv, auto const& cv) {
          sv.innerCosCollForEach([&](Qos::InnerCosRange const& r, bool) {
             if (!cv.innerCosColl(r)) handleClassMapMatchInnerCosColl(option, r);
          });
       });
   stale(
       s->dscpEcnValue(), c->dscpEcnValue(), [&] { s->dscpEcnValueDel(); },
       [&](auto const& sv, auto const& cv) {
          sv.dscpCollForEach([&](Qos::DscpRange const& r, bool) {
             if (!cv.dscpColl(r)) handleDscpColl(option, r);
          });
       });
   stale(
       s->mplsTrafficClassVal(), c->mplsTrafficClassVal(), [&] { s->mplsTrafficClassValDel(); },
       [&](auto const& sv, auto const& cv) {
          sv.mplsTrafficClassCollForEach([&](Qos::MplsTrafficClassRange const& r, bool) {
             if (!cv.mplsTrafficClassColl(r)) handleMplsTrafficClassColl(option, r);
          });
       });
}

// Every handler of the clause in a fixed order, value objects before their
// fields, then every entry of every collection.
void ClassMapConfigSm::replayClause(Option option) {
   handleClassMapMatchStrValue(option);
   handleClassMapMatchIntValue(option);
   handleBuiltInClassMatchValue(option);
   handleClassMapMatchVlanValue(option);
   handleClassMapMatchVlan(option);
   handleClassMapMatchVlanMask(option);
   handleClassMapMatchVlanMaskValid(option);
   handleClassMapMatchInnerVlanValue(option);
   handleClassMapMatchInnerVlan(option);
   handleClassMapMatchInnerVlanMask(option);
   handleClassMapMatchInnerVlanMaskValid(option);
   handleClassMapMatchCosValue(option);
   handleClassMapMatchInnerCosValue(option);
   handleClassMapMatchDeiValue(option);
   handleClassMapMatchDscpEcnValue(option);
   handleDscpEcnNameValid(option);
   handleDscpEcnTosId(option);
   handleDscpEcnTosMask(option);
   handleClassMapMatchDscp(option);
   handleClassMapMatchEcn(option);
   handleClassMapMatchMplsTrafficClassVal(option);
   handleMplsTrafficClassIsValid(option);

   auto const c = configMatch(option);
   if (!c) return;
   c->intCollForEach([&](Pelko::U32 key, Pelko::U32) { handleClassMapMatchIntColl(option, key); });
   if (auto const v = c->vlanValue())
      v->vlanCollForEach(
          [&](Qos::VlanRange const& r, bool) { handleClassMapMatchVlanColl(option, r); });
   if (auto const v = c->innerVlanValue())
      v->innerVlanCollForEach(
          [&](Qos::VlanRange const& r) { handleClassMapMatchInnerVlanColl(option, r); });
   if (auto const v = c->cosValue())
      v->cosCollForEach(
          [&](Qos::CosRange const& r, bool) { handleClassMapMatchCosColl(option, r); });
   if (auto const v = c->innerCosValue())
      v->innerCosCollForEach(
          [&](Qos::InnerCosRange const& r, bool) { handleClassMapMatchInnerCosColl(option, r); });
   if (auto const v = c->dscpEcnValue())
      v->dscpCollForEach([&](Qos::DscpRange const& r, bool) { handleDscpColl(option, r); });
   if (auto const v = c->mplsTrafficClassVal())
      v->mplsTrafficClassCollForEach([&](Qos::MplsTrafficClassRange const& r, bool) {
         handleMplsTrafficClassColl(option, r);
      });
}

}  // namespace Qos::Agent
