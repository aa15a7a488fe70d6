// The class-default class-map mirrored into the status class-default: the
// status class-default itself, its four plain attributes and its matches.
// None of it commits: the policy-map's next version carries it.
#include <vector>

#include "Qos/PolicyMap/ClassDefaultMatchHooks.h"
#include "Qos/PolicyMap/PolicyMapTrace.h"
#include "Qos/Sm/ClauseMirror.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

// Looks the status up afresh on each call and keeps no pointer between calls. A missing type
// status or policy-map status is an assertion failure, not a null result, so the handlers check
// `initialized()` before they come here.
Pelko::Ptr<Qos::PolicyMapStatus> ClassDefaultMirror::requiredStatus() const {
   auto const type = sm_.pmapTypeStatus();
   PELKO_ASSERT_MSG(type, "pmapTypeStatus");
   auto pmap = type->pmap(sm_.pmapName());
   PELKO_ASSERT_MSG(pmap, "pmapStatus");
   return pmap;
}

// Null both when the policy-map has no configuration and when its configuration has no
// class-default; callers treat the two alike, as nothing configured.
Pelko::Ptr<Qos::ClassMapConfig const> ClassDefaultMirror::configured() const {
   return sm_.pmapConfig() ? sm_.pmapConfig()->classDefault() : nullptr;
}

Pelko::Ptr<Qos::ClassMapMatch const> ClassDefaultMirror::classDefaultConfigMatch(
    Option option) const {
   auto const classMap = configured();
   return classMap ? classMap->match(option) : nullptr;
}

// Does not check `initialized()` itself: the caller has to, as `requiredStatus` asserts.
Pelko::Ptr<Qos::ClassMapMatch> ClassDefaultMirror::classDefaultStatusMatch(Option option) const {
   auto const classDefault = requiredStatus()->classDefault();
   return classDefault ? classDefault->match(option) : nullptr;
}

// "PolicyMapConfigSm( name, type )::handler".
#define QOS_PMAP_CLASS_DEFAULT_TRACE(handler)                   \
   TRACE_AT(policyMapTracer(), 8, "{}" #handler, sm_.prefix()); \
   policyMapTracer().record(8, "void Qos::Agent::PolicyMapConfigSm::" #handler "()")

// Makes or removes the status entry only, under the configured name and type. The plain attributes
// and matches come from the other handlers, which write nothing until this entry exists, so this
// one must run first.
void ClassDefaultMirror::handleClassDefault() {
   QOS_PMAP_CLASS_DEFAULT_TRACE(handleClassDefault);
   // Tested after the trace, so a call that is skipped still leaves its line, and before
   // `requiredStatus`, which would assert.
   if (!sm_.initialized()) return;
   auto const status = requiredStatus();
   auto const classMap = configured();
   if (classMap)
      status->classDefaultIs(classMap->cmapName(), classMap->type());
   else
      status->classDefaultDel();
}

// Defines one handler per plain attribute. With `cpType` the last line becomes
// `classDefault->cpTypeIs(classMap->cpType())`. When either side has no class-default nothing is
// written: making and removing the entry is left to `handleClassDefault`.
#define QOS_PMAP_CLASS_DEFAULT_ATTR(handler, attribute)                                 \
   void ClassDefaultMirror::handler() {                                                 \
      QOS_PMAP_CLASS_DEFAULT_TRACE(handler);                                            \
      if (!sm_.initialized()) return;                                                   \
      auto const status = requiredStatus();                                             \
      auto const classMap = configured();                                               \
      auto const classDefault = status->classDefault();                                 \
      if (classMap && classDefault) classDefault->attribute##Is(classMap->attribute()); \
   }
QOS_PMAP_CLASS_DEFAULT_ATTR(handleClassDefaultCpType, cpType)
QOS_PMAP_CLASS_DEFAULT_ATTR(handleClassDefaultCpStaticType, cpStaticType)
QOS_PMAP_CLASS_DEFAULT_ATTR(handleClassDefaultMatchCondition, matchCondition)
QOS_PMAP_CLASS_DEFAULT_ATTR(handleClassDefaultDisabled, isDisabled)
#undef QOS_PMAP_CLASS_DEFAULT_ATTR
#undef QOS_PMAP_CLASS_DEFAULT_TRACE

// A match that comes already holding values (a class-default set whole, a
// match replaced under its option) has no value handler of its own to
// bring them, so the whole match is mirrored here.
void ClassDefaultMirror::handleClassDefaultMatch(Option option) {
   TRACE_AT(policyMapTracer(), 8, "{}handleClassDefaultMatch( {} )", sm_.prefix(), option);
   policyMapTracer().record(
       8,
       "void Qos::Agent::PolicyMapConfigSm::handleClassDefaultMatch(Qos::ClassMapMatchOption) {}",
       option);
   if (!sm_.initialized()) return;
   auto const status = requiredStatus();
   auto const classMap = configured();
   auto const classDefault = status->classDefault();
   if (!classMap || !classDefault) return;
   // No longer configured: the status match goes with all its values, and there is nothing to
   // mirror.
   if (!classMap->match(option)) {
      classDefault->matchDel(option);
      return;
   }
   // The status match has to exist before its values are mirrored, because the hooks look it up by
   // option and would get null.
   classDefault->matchIs(option);
   ClauseMirror::mirror<ClassDefaultMatchHooks>(sm_, option);
}

// Brings the two sets of matches together. With A and B in the status and B and C configured, A is
// removed while B and C are mirrored whole.
void ClassDefaultMirror::mirrorClassDefaultMatches() {
   if (!sm_.initialized()) return;
   auto const classMap = configured();
   auto const classDefault = requiredStatus()->classDefault();
   if (!classMap || !classDefault) return;
   // Options are gathered first and removed afterwards, so that the collection is not changed
   // while it is being walked.
   std::vector<Option> stale;
   classDefault->matchForEach([&](Option option, auto const&) {
      if (!classMap->match(option)) stale.push_back(option);
   });
   // These options have no configured match, so the handler takes its removal branch for each.
   for (auto const option : stale) handleClassDefaultMatch(option);
   classMap->matchForEach([&](Option option, auto const&) { handleClassDefaultMatch(option); });
}

}  // namespace Qos::Agent
