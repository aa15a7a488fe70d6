// The class-map status version: the current version of the ACL a class-map
// matches, and the new version the status takes with its stamps.
#include "Qos/ClassMap/ClassMapConfigSm.h"
#include "Qos/ClassMap/ClassMapTrace.h"
#include "model/Qos/ClassMapEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

// Packs the three parts into one number that compares in the order epoch, revision, step. Epoch 1,
// revision 2, step 3 give 0x100020003, which is 4295098371. Each part is widened to 64 bits before
// its shift, since shifting a narrower type by 32 would not be defined. The parts stay apart as
// long as revision and step each fit in 16 bits.
Pelko::U64 aclVersionOf(Acl::AclCurrConfig const& current) {
   auto const& v = current.version();
   return (Pelko::U64(v.epoch) << 32) | (Pelko::U64(v.revision) << 16) | Pelko::U64(v.step);
}

}  // namespace

// Only the first clause counts, and only an IPv4 or IPv6 access group.
Pelko::U64 ClassMapConfigSm::aclCurrVersion() const {
   TRACE_AT(classMapTracer(), 8, "ClassMapConfigSm( {}, {} )::aclCurrVersion", cmapName(),
            mapType());
   classMapTracer().record(8, "Pelko::U64 Qos::Agent::ClassMapConfigSm::aclCurrVersion() const");
   // Zero is the answer whenever no ACL version can be found: no configuration, no clause, a first
   // clause of another kind, an ACL that cannot be found, or one without a current configuration.
   if (!cmapConfig()) return 0;
   Option const* const first = cmapConfig()->matchFirstKey();
   if (!first) return 0;
   if (*first != Option::matchIpAccessGroup_ && *first != Option::matchIpv6AccessGroup_) return 0;
   // The key was just read from this same configuration, and the clause is used below without a
   // null test on the strength of that.
   auto const clause = cmapConfig()->match(*first);
   auto const typeConfig = aclTypeConfigFor(*first);
   TRACE_AT(classMapTracer(), 8, "ClassMapConfigSm( {}, {} )::aclCurrVersion match->strValue: {}",
            cmapName(), mapType(), clause->strValue());
   // For an access group the clause's string value is the ACL's name. It is looked up in the type
   // entry for the clause's option, and each step of the chain passes a missing object on as null,
   // so a single test at the end is enough.
   auto const acl = typeConfig ? typeConfig->acl(clause->strValue()) : nullptr;
   auto const current = acl ? acl->currCfg() : nullptr;
   if (!current) return 0;
   Pelko::U64 const version = aclVersionOf(*current);
   TRACE_AT(classMapTracer(), 8, "ClassMapConfigSm( {}, {} )::aclCurrVersion version: {}",
            cmapName(), mapType(), version);
   return version;
}

// Does no work of its own, so that a committed configuration and a changed ACL
// (QosAclConfigSm::handleCurrCfg) re-version the status along the same path.
void ClassMapConfigSm::handleClassMapConfigVersion() {
   TRACE_AT(classMapTracer(), 8, "ClassMapConfigSm( {}, {} )::handleClassMapConfigVersion",
            cmapName(), mapType());
   classMapTracer().record(8, "void Qos::Agent::ClassMapConfigSm::handleClassMapConfigVersion()");
   updateClassMapStatusVersion();
}

// The class-map status takes its new version first, then the ACL version
// and unique id; the match data it covers came through their own handlers
// before the configuration's commit marker.
void ClassMapConfigSm::updateClassMapStatusVersion() {
   TRACE_AT(classMapTracer(), 8, "ClassMapConfigSm( {}, {} )::updateClassMapStatusVersion",
            cmapName(), mapType());
   classMapTracer().record(8, "void Qos::Agent::ClassMapConfigSm::updateClassMapStatusVersion()");
   // Both the type status and the class-map's own status must exist by now; this method looks them
   // up and creates neither.
   auto const typeStatus = status() ? status()->cmapType(mapType()) : nullptr;
   PELKO_ASSERT_MSG(typeStatus, "cmapTypeStatus");
   auto const cmapStatus = typeStatus->cmap(cmapName());
   PELKO_ASSERT_MSG(cmapStatus, "cmapTypeStatus->cmapHas( cmapName() )");
   // The step is unconditional: a status at version 4 goes to 5 even if the stamps below come out
   // the same. Callers therefore call this only when there is something to announce.
   cmapStatus->versionIs(cmapStatus->version() + 1);
   // Read afresh from the ACL on each call, not taken from the caller. This stamp and the unique
   // id are what a later start compares with the configuration to decide whether the status needs
   // a new version.
   cmapStatus->aclVersionIs(aclCurrVersion());
   // Without a configuration the id falls back to a default-constructed one, in step with the zero
   // that aclCurrVersion() gives in that case.
   cmapStatus->uniqueIdIs(cmapConfig() ? cmapConfig()->uniqueId() : Qos::UniqueId());
   TRACE_AT(classMapTracer(), 8,
            "updateClassMapStatusVersion( {}, version: {}, uniqueId: {}, aclVersion: {} )",
            cmapName(), cmapStatus->version(), cmapStatus->uniqueId(), cmapStatus->aclVersion());
   traceFirstClause();
}

// The values of the configuration's first clause, for the record.
void ClassMapConfigSm::traceFirstClause() const {
   // Leaves before any lookup when level 8 is off, so the collections below are not walked for
   // output that nobody would see.
   if (!classMapTracer().enabled(8) || !cmapConfig()) return;
   Option const* const first = cmapConfig()->matchFirstKey();
   if (!first) return;
   auto const clause = cmapConfig()->match(*first);
   auto const name = cmapName();
   auto const type = mapType();
   // The value objects are tested one by one rather than chosen by option: each test both finds
   // out whether the clause has the object and guards its use.
   if (auto const v = clause->vlanValue()) {
      classMapTracer().trace(8,
                             "ClassMapConfigSm( {}, {} )::updateClassMapStatusVersionvlanId:{}, "
                             "vlanMask: {}, isMaskValid: {}",
                             name, type, v->vlan(), v->vlanMask(), v->maskValid());
      v->vlanCollForEach([&](Qos::VlanRange const& r, bool) {
         classMapTracer().trace(
             8, "ClassMapConfigSm( {}, {} )::updateClassMapStatusVersion vlanMin: {}, vlanMax: {}",
             name, type, r.minimum, r.maximum);
      });
   }
   if (auto const v = clause->innerVlanValue()) {
      classMapTracer().trace(8, " innerVlanId: {}, innerVlanMask: {}, isMaskValid: {}",
                             v->innerVlan(), v->innerVlanMask(), v->maskValid());
      v->innerVlanCollForEach([&](Qos::VlanRange const& r) {
         classMapTracer().trace(8, " innerVlanMin: {}, innerVlanMax: {}", r.minimum, r.maximum);
      });
   }
   if (auto const v = clause->dscpEcnValue()) {
      classMapTracer().trace(
          8,
          "ClassMapConfigSm( {}, {} )::updateClassMapStatusVersion dscp: {}, ecn: {}, "
          "dscpNameValid: {}",
          name, type, v->dscp(), v->ecn(), v->dscpNameValid());
      v->dscpCollForEach([&](Qos::DscpRange const& r, bool) {
         classMapTracer().trace(
             8, "ClassMapConfigSm( {}, {} )::updateClassMapStatusVersion dscpMin: {}, dscpMax: {}",
             name, type, r.minimum, r.maximum);
      });
   }
   // The figure traced after the label is the validity flag; the traffic classes themselves follow
   // as ranges.
   if (auto const v = clause->mplsTrafficClassVal()) {
      classMapTracer().trace(
          8, "ClassMapConfigSm( {}, {} )::updateClassMapStatusVersionmplstrafficClassVal:{}", name,
          type, v->isValid());
      v->mplsTrafficClassCollForEach([&](Qos::MplsTrafficClassRange const& r, bool) {
         classMapTracer().trace(8,
                                "ClassMapConfigSm( {}, {} )::updateClassMapStatusVersion "
                                "mplsTrafficClassMin: {}, mplsTrafficClassMax: {}",
                                name, type, r.minimum, r.maximum);
      });
   }
   // Chosen by option, unlike the blocks above, because the built-in value is read straight from
   // the clause and there is no value object whose absence could be tested.
   if (*first == Option::matchBuiltIn_)
      classMapTracer().trace(
          8, "ClassMapConfigSm( {}, {} )::updateClassMapStatusVersion builtInClassMatchValue: {}",
          name, type, clause->builtInClassMatchValue());
}

}  // namespace Qos::Agent
