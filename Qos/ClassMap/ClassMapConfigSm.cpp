// The class-map machine: lifecycle, dispatch, the scalar mirrors, match
// clauses added and removed, the start-up reconciliation and tear-down.
#include "Qos/ClassMap/ClassMapConfigSm.h"

#include "Qos/ClassMap/ClassMapMatchHooks.h"
#include "Qos/ClassMap/ClassMapTrace.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

// Keeps one class-map's status equal to its configuration. The constructor builds a reactor per
// known clause, then handleInitialized finds or creates the status entry, copies the scalars,
// drops stale clauses and mirrors the configured ones. Later changes enter through onFollowed,
// which sends clause changes to handleMatchChange and the rest to the typed hooks. Two collections
// keyed by match option run side by side: cmapMatchSm_ for ACL tracking and match_ for the
// reactors. The mirror handlers write nothing until initialized_ is set, and they reach the status
// through cmapStatus(), which asserts that the entry exists.
constexpr char ownerType[] = "Qos::Agent::ClassMapConfigSm";

// One ACL-tracking child per configured clause; a child left for a clause
// replaced under its option is retired without moving the version and a
// new one made for the new clause.
struct MatchSmRules : FollowRules {
   static constexpr ChildAttr attr{"cmapMatchSm", ownerType};
   static Pelko::Ptr<ClassMapMatchSm> make(Pelko::Ptr<Qos::ClassMapMatch const> const& entry,
                                           ClassMapConfigSm& owner) {
      // The ACL type comes from the clause's own option, so a clause that is not an access group
      // gets a null type configuration here.
      return ClassMapMatchSm::ClassMapMatchSmIs(entry, owner.cmapConfig(), owner.status(),
                                                owner.aclTypeConfigFor(entry->option()), &owner);
   }
   static void prepare(ClassMapMatchSm& c) { c.doPrepareToDie(false); }
};

// The clauses' changes, taken zombie or not.
struct MatchHooks {
   ClassMapConfigSm& sm;
   void onMatch(Qos::ClassMapMatchOption const& option) { sm.handleMatchChange(option); }
};

void traceUnknownOption(ClassMapConfigSm const& sm, Qos::ClassMapMatchOption option) {
   TRACE_AT(classMapTracer(), 0, "ClassMapConfigSm( {}, {} ):: unknown match option {} skipped",
            sm.cmapName(), sm.mapType(), static_cast<unsigned>(option));
}

}  // namespace

ClassMapConfigSm::ClassMapConfigSm(Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig,
                                   Pelko::Ptr<Qos::Status> const& status,
                                   Pelko::Ptr<Qos::ClassMapConfig const> const& cmapConfig,
                                   Pelko::Ptr<Acl::Config const> const& aclConfig,
                                   Qos::MapType mapType)
    : ChildSm(cmapConfig, nullptr),
      qosAclConfig_(qosAclConfig),
      status_(status),
      aclConfig_(aclConfig),
      mapType_(mapType) {
   // Clauses of unknown options get no reactor; handleInitialized traces them when it walks the
   // same collection.
   if (cmapConfig)
      cmapConfig->matchForEach([&](Option option, auto const& clause) {
         if (isKnownMatchOption(option)) matchIs(clause);
      });
   handleInitialized();
}

ClassMapConfigSm::~ClassMapConfigSm() {
   tearDown([&] {
      kivDoZombieReactors(true);
      match_.ownerClear();
      // Back pointers are cleared before the children are dropped, because cmapMatchSm() hands out
      // pointers and a child held elsewhere must not reach a machine that is gone.
      cmapMatchSm_.forEach([](Option, ClassMapMatchSm& c) { c.configSmIs(nullptr); });
      cmapMatchSm_.delAll();
      match_.delAll();
   });
}

Pelko::String ClassMapConfigSm::cmapName() const {
   return cmapConfig() ? cmapConfig()->cmapName() : Pelko::String();
}

void ClassMapConfigSm::onFollowed(Pelko::FieldId attr, void const* key) {
   if (attr == Qos::ClassMapConfig::Attr::match) {
      // The key is dispatched to a small hook object, not to the machine, so that this one
      // attribute passes the zombie test below; the return keeps it from being dispatched twice.
      MatchHooks hooks{*this};
      Qos::ClassMapConfig::kivDispatch(hooks, attr, key);
      return;
   }
   if (!zombie()) Qos::ClassMapConfig::kivDispatch(*this, attr, key);
}

// The clause is read again from the configuration, so an add, a replacement and a removal share
// one path. A zombie skips the status half but still keeps its reactors in step. An unknown option
// reads as null and ends in matchDel.
void ClassMapConfigSm::handleMatchChange(Option option) {
   if (!zombie()) handleClassMapMatch(option);
   if (!cmapConfig()) return;
   if (auto const clause = configMatch(option))
      matchIs(clause);
   else
      matchDel(option);
}

void ClassMapConfigSm::onNotificationActive(bool active) {
   cmapMatchSm_.notificationActiveIs(active);
   match_.notificationActiveIs(active);
}

void ClassMapConfigSm::onZombie(bool zombie) {
   match_.zombieIs(zombie);
}

// Null for an unknown option even when it is configured, so callers treat such a clause as absent.
Pelko::Ptr<Qos::ClassMapMatch const> ClassMapConfigSm::configMatch(Option option) const {
   if (!isKnownMatchOption(option) || !cmapConfig()) return nullptr;
   return cmapConfig()->match(option);
}

// Every handler needs it: the one found last is taken while it still hangs
// where it was found (a removed entry loses its parent), else it is looked
// up again.
Pelko::Ptr<Qos::ClassMapStatus> ClassMapConfigSm::cmapStatus() const {
   // Both links are needed: a replaced class-map entry breaks the first, a replaced type status
   // breaks the second. The two cached pointers are set and cleared together, so typeStatus_ is
   // set whenever cmapStatus_ is.
   if (cmapStatus_ && cmapStatus_->parent() == typeStatus_.ptr() &&
       typeStatus_->parent() == status_.ptr())
      return cmapStatus_;
   auto const typeStatus = status_ ? status_->cmapType(mapType()) : nullptr;
   PELKO_ASSERT_MSG(typeStatus, "cmapTypeStatus");
   auto status = typeStatus->cmap(cmapName());
   PELKO_ASSERT_MSG(status, "cmapTypeStatus->cmap( cmapName() )");
   typeStatus_ = typeStatus;
   cmapStatus_ = status;
   return status;
}

Pelko::Ptr<Qos::ClassMapMatch> ClassMapConfigSm::statusMatch(Option option) const {
   return cmapStatus()->match(option);
}

Pelko::Ptr<Acl::AclTypeConfig const> ClassMapConfigSm::aclTypeConfigFor(Option option) const {
   auto const type = aclTypeOf(option);
   if (!type || !aclConfig_) return nullptr;
   return aclConfig_->config(*type);
}

// Each expansion traces first and may then return: before start-up there may be no status entry to
// write, and without a configuration the status keeps its last value.
#define QOS_CMAP_SCALAR_MIRROR(handler, attribute)                                       \
   void ClassMapConfigSm::handler() {                                                    \
      TRACE_AT(classMapTracer(), 8, "ClassMapConfigSm( {}, {} )::" #handler, cmapName(), \
               mapType());                                                               \
      classMapTracer().record(8, "void Qos::Agent::ClassMapConfigSm::" #handler "()");   \
      if (!initialized_ || !cmapConfig()) return;                                        \
      cmapStatus()->attribute##Is(cmapConfig()->attribute());                            \
   }
// Expands to a handler that calls cpTypeIs() on the status with the configuration's cpType().
QOS_CMAP_SCALAR_MIRROR(handleClassMapCpType, cpType)
QOS_CMAP_SCALAR_MIRROR(handleClassMapCpStaticType, cpStaticType)
QOS_CMAP_SCALAR_MIRROR(handleClassMapMatchCondition, matchCondition)
#undef QOS_CMAP_SCALAR_MIRROR

// Neither path moves the status version: the configuration's commit marker
// does. A clause that comes already holding values, or replaces another
// under its option, is mirrored whole.
void ClassMapConfigSm::handleClassMapMatch(Option option) {
   TRACE_AT(classMapTracer(), 8, "ClassMapConfigSm( {}, {} )::handleClassMapMatch ( {} ) ",
            cmapName(), mapType(), option);
   classMapTracer().record(
       8, "void Qos::Agent::ClassMapConfigSm::handleClassMapMatch(Qos::ClassMapMatchOption) {}",
       static_cast<unsigned>(option));
   // Nothing is lost by returning here, since handleInitialized calls this handler for every known
   // clause once the flag is set.
   if (!initialized_) return;
   auto const status = cmapStatus();
   // Only an unknown option that is configured stops here. When one has been removed, the code
   // goes on to the removal path and clears any status clause under it.
   if (cmapConfig() && cmapConfig()->match(option) && !isKnownMatchOption(option)) {
      traceUnknownOption(*this, option);
      return;
   }
   auto const clause = configMatch(option);
   // Called with a null clause too, so that the tracking child follows a removal as well as an
   // add.
   cmapMatchSm_.follow<MatchSmRules>(option, clause, *this);
   if (!clause) {
      status->matchDel(option);
      return;
   }
   // The status clause must exist before mirrorClause, which fills it value by value.
   status->matchIs(option);
   mirrorClause(option);
}

void ClassMapConfigSm::handleInitialized() {
   TRACE_AT(classMapTracer(), 8,
            "ClassMapConfigSm( {}, {} )::void Qos::Agent::ClassMapConfigSm::handleInitialized()",
            cmapName(), mapType());
   classMapTracer().record(8, "void Qos::Agent::ClassMapConfigSm::handleInitialized()");
   // Start-up runs once per machine; a second call fails this assertion.
   PELKO_ASSERT(!initialized());
   // Set before the handlers below are called, as they return at once while it is false.
   initialized_ = true;
   auto const typeStatus = status_ ? status_->cmapType(mapType()) : nullptr;
   PELKO_ASSERT_MSG(typeStatus, "cmapTypeStatus");
   // A status an earlier run left under this name with another type is
   // stale: it is replaced.
   if (auto const left = typeStatus->cmap(cmapName()); left && left->type() != mapType())
      typeStatus->cmapDel(cmapName());
   // Has to precede the scalar handlers, because cmapStatus() asserts that this entry is there.
   auto const status = typeStatus->cmapIs(cmapName(), mapType());
   handleClassMapCpType();
   handleClassMapCpStaticType();
   handleClassMapMatchCondition();
   // Removes clauses that only the status has. If the status holds A and B and the configuration B
   // and C, A goes here, then the walk below mirrors B afresh and creates C. Without a
   // configuration configMatch is null for every option, so all of them go.
   status->matchForEach([&](Option option, auto const&) {
      if (!configMatch(option)) status->matchDel(option);
   });
   if (!cmapConfig()) return;
   cmapConfig()->matchForEach([&](Option option, auto const&) {
      if (isKnownMatchOption(option))
         handleClassMapMatch(option);
      else
         traceUnknownOption(*this, option);
   });
}

void ClassMapConfigSm::doPrepareToDie() {
   TRACE_AT(classMapTracer(), 8, "ClassMapConfigSm( {}, {} )::doPrepareToDie", cmapName(),
            mapType());
   classMapTracer().record(8, "void Qos::Agent::ClassMapConfigSm::doPrepareToDie()");
   auto const typeStatus = status_ ? status_->cmapType(mapType()) : nullptr;
   PELKO_ASSERT_MSG(typeStatus, "cmapTypeStatus");
   // Each child is retired with two steps: one prepares it to die without moving the status
   // version, the other cuts its pointer back to this machine.
   cmapMatchSm_.forEach([&](Option option, ClassMapMatchSm&) {
      cmapMatchSm_.retire(
          option, [](ClassMapMatchSm& c) { c.doPrepareToDie(false); },
          [](ClassMapMatchSm& c) { c.configSmIs(nullptr); });
   });
   typeStatus->cmapDel(cmapName());
   // The cache must not hold on to the removed entry. From here cmapStatus() looks the entry up
   // again, and asserts if there is none.
   typeStatus_ = nullptr;
   cmapStatus_ = nullptr;
}

void ClassMapConfigSm::handleAclTypeConfig(Acl::AclType type) {
   auto const typeConfig = aclConfig_ ? aclConfig_->config(type) : nullptr;
   cmapMatchSm_.forEach([&](Option option, ClassMapMatchSm& c) {
      // An option without an ACL type gives an empty result, which equals no type, so those
      // clauses are left alone. A null typeConfig is passed on as it is, and tells the child that
      // the type's entry has gone.
      if (aclTypeOf(option) == type) c.aclTypeConfigIs(typeConfig);
   });
}

Pelko::Ptr<ClassMapMatchSm> ClassMapConfigSm::cmapMatchSmIs(
    Pelko::Ptr<Qos::ClassMapMatch const> const& cmapMatch,
    Pelko::Ptr<Qos::ClassMapConfig const> const& cmapConfig, Pelko::Ptr<Qos::Status> const& status,
    Pelko::Ptr<Acl::AclTypeConfig const> const& aclTypeConfig, ClassMapConfigSm* owner) {
   // Checked before the clause is dereferenced for its option, which is the key.
   nonNullArg(cmapMatch, MatchSmRules::attr);
   return cmapMatchSm_.is(
       cmapMatch->option(),
       [&](ClassMapMatchSm const& c) {
          // A child already held under the option counts as the same only if all five arguments
          // match, the owner included.
          return c.cmapMatch() == cmapMatch && c.cmapConfig() == cmapConfig &&
                 c.status() == status && c.aclTypeConfig() == aclTypeConfig &&
                 c.configSm() == owner;
       },
       [&] {
          return ClassMapMatchSm::ClassMapMatchSmIs(cmapMatch, cmapConfig, status, aclTypeConfig,
                                                    owner);
       },
       MatchSmRules::attr);
}

Pelko::Ptr<ClassMapConfigSm::NestedSm_Match> ClassMapConfigSm::matchIs(
    Pelko::Ptr<Qos::ClassMapMatch const> const& match) {
   nonNullArg(match, {"match", ownerType});
   // The machine's zombie state goes in with the clause and is applied again below, so a reactor
   // made while the machine is a zombie starts out in that state.
   auto reactor = match_.is(match->option(), match, zombie(),
                            [&] { return Pelko::make<NestedSm_Match>(match, this); });
   reactor->kivDoZombieReactors(zombie());
   return reactor;
}

Pelko::Ptr<Qos::ClassMapMatch const> ClassMapConfigSm::matchDel(Option option) {
   // What comes back is the clause the reactor followed, not the reactor itself.
   return match_.take(option);
}

}  // namespace Qos::Agent
