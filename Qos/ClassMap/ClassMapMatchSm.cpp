// The ACL tracking of one class-map clause.
#include "Qos/ClassMap/ClassMapMatchSm.h"

#include "Qos/ClassMap/ClassMapConfigSm.h"
#include "Qos/ClassMap/ClassMapTrace.h"
#include "Qos/Sm/SmCollections.h"
#include "Qos/Sm/SmDispatch.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

// The inputs are stored before startUp runs, because handleInitialized may look up the ACL and
// make a tracker from them straight away.
ClassMapMatchSm::ClassMapMatchSm(Pelko::Ptr<Qos::ClassMapMatch const> const& cmapMatch,
                                 Pelko::Ptr<Qos::ClassMapConfig const> const& cmapConfig,
                                 Pelko::Ptr<Qos::Status> const& status,
                                 Pelko::Ptr<Acl::AclTypeConfig const> const& aclTypeConfig,
                                 ClassMapConfigSm* owner)
    : ChildSm(nonNullArg(cmapMatch, {"cmapMatch", "Qos::Agent::ClassMapConfigSm"}), owner),
      cmapConfig_(cmapConfig),
      status_(status),
      aclTypeConfig_(aclTypeConfig) {
   startUp([&] { handleInitialized(); });
}

ClassMapMatchSm::~ClassMapMatchSm() {
   tearDown([&] {
      // Handlers are silenced before the tracker is deleted, so none runs on a half-destroyed
      // machine.
      kivDoZombieReactors(true);
      qosAclConfigSm_.del();
   });
}

// Without a followed clause this gives matchNone_, for which aclTypeOf has no type, so tracksAcl
// is then false as well.
Qos::ClassMapMatchOption ClassMapMatchSm::option() const {
   return cmapMatch() ? cmapMatch()->option() : Qos::ClassMapMatchOption::matchNone_;
}

Pelko::String ClassMapMatchSm::cmapName() const {
   return cmapConfig_ ? cmapConfig_->cmapName() : Pelko::String();
}

bool ClassMapMatchSm::tracksAcl() const {
   return aclTypeOf(option()).has_value();
}

void ClassMapMatchSm::onNotificationActive(bool active) {
   qosAclConfigSm_.notificationActiveIs(active);
}

void ClassMapMatchSm::handleInitialized() {
   TRACE_AT(classMapTracer(), 8, "ClassMapMatchSm( {}, {} )::handleInitialized", option(),
            cmapName());
   // Start-up runs once per object; a second call trips the assertion.
   PELKO_ASSERT(!initialized());
   initialized_ = true;
   if (tracksAcl()) updateQosAclConfigSm();
}

void ClassMapMatchSm::handleStrValue() {
   TRACE_AT(classMapTracer(), 8, "ClassMapMatchSm( {}, {} )::handleStrValue", option(), cmapName());
   classMapTracer().record(8, "void Qos::Agent::ClassMapMatchSm::handleStrValue()");
   updateQosAclConfigSm();
}

// Binding a tracker does not move the version: the class-map's status
// takes the ACL's version when the ACL next changes, or at the class-map's
// next commit.
void ClassMapMatchSm::updateQosAclConfigSm() {
   Pelko::String const name = cmapMatch() ? cmapMatch()->strValue() : Pelko::String();
   TRACE_AT(classMapTracer(), 8, "ClassMapMatchSm( {}, {} )::updateQosAclConfigSm {}", option(),
            cmapName(), name);
   classMapTracer().record(8, "void Qos::Agent::ClassMapMatchSm::updateQosAclConfigSm() {}", name);
   if (!tracksAcl()) return;
   // The old tracker goes before the new name is examined, so an empty name or a missing ACL
   // leaves no tracker on the former one. Passing false keeps the status version where it is.
   doPrepareToDie(false);
   if (name.empty()) return;
   auto const acl = aclTypeConfig_ ? aclTypeConfig_->acl(name) : nullptr;
   // The clause stays untracked until handleQosAclConfig reports this name or the ACL type's entry
   // changes.
   if (!acl) {
      TRACE_AT(classMapTracer(), 8,
               "ClassMapMatchSm( {}, {} )::updateQosAclConfigSm acl not present {}", option(),
               cmapName(), name);
      return;
   }
   TRACE_AT(classMapTracer(), 8,
            "ClassMapMatchSm( {}, {} )::updateQosAclConfigSm creating QosAclConfigSm {}", option(),
            cmapName(), name);
   qosAclConfigSmIs(acl, status_, cmapConfig_, this);
}

// A notification for the named ACL that finds it present while it is
// tracked is a replacement when the entity differs (a change of the ACL:
// re-versioned) and nothing otherwise; one that finds it absent re-versions
// whether or not it was tracked.
void ClassMapMatchSm::handleQosAclConfig(Pelko::String const& name) {
   TRACE_AT(classMapTracer(), 8, "ClassMapMatchSm( {}, {} )::handleQosAclConfig ( {} ) ", option(),
            cmapName(), name);
   classMapTracer().record(
       8, "void Qos::Agent::ClassMapMatchSm::handleQosAclConfig(const Pelko::String&) {}", name);
   // Notifications arrive for every ACL of the type, so names other than the clause's own are
   // ignored.
   if (!cmapMatch() || name != cmapMatch()->strValue()) return;
   auto const acl = aclTypeConfig_ ? aclTypeConfig_->acl(name) : nullptr;
   if (!acl) {
      doPrepareToDie(true);
      return;
   }
   // This copy must be taken before updateQosAclConfigSm, which empties the slot. It serves both
   // the comparison and the later test of whether an ACL was tracked. If A is replaced by B, it is
   // non-null and the version moves once; if the ACL appears for the first time, it is null and B
   // is bound with no version change.
   Pelko::Ptr<QosAclConfigSm> const tracker = qosAclConfigSm();
   if (tracker && tracker->aclConfig() == acl) return;
   updateQosAclConfigSm();
   if (tracker && configSm()) configSm()->updateClassMapStatusVersion();
}

void ClassMapMatchSm::doPrepareToDie(bool updateVersion) {
   TRACE_AT(classMapTracer(), 8, "ClassMapMatchSm( {}, {} )::doPrepareToDie( {} )", option(),
            cmapName(), updateVersion);
   classMapTracer().record(8, "void Qos::Agent::ClassMapMatchSm::doPrepareToDie(bool) {}",
                           updateVersion);
   // The local reference keeps the tracker valid while it prepares, before the slot lets go of it.
   if (Pelko::Ptr<QosAclConfigSm> const tracker = qosAclConfigSm()) {
      tracker->doPrepareToDie();
      qosAclConfigSm_.del();
   }
   if (updateVersion && configSm()) configSm()->updateClassMapStatusVersion();
}

void ClassMapMatchSm::aclTypeConfigIs(Pelko::Ptr<Acl::AclTypeConfig const> const& aclTypeConfig) {
   // Clauses that name no ACL never take a new collection, and being handed the current one again
   // changes nothing.
   if (aclTypeConfig == aclTypeConfig_.get() || !tracksAcl()) return;
   TRACE_AT(classMapTracer(), 8, "ClassMapMatchSm( {}, {} )::aclTypeConfigIs", option(),
            cmapName());
   inputIs(aclTypeConfig_, aclTypeConfig);
   // Read before the update, which drops the tracker. A tracked clause re-versions even if the new
   // collection holds an ACL of the same name, while an untracked one only binds.
   bool const tracked = qosAclConfigSm() != nullptr;
   updateQosAclConfigSm();
   if (tracked && configSm()) configSm()->updateClassMapStatusVersion();
}

// An existing tracker is kept only if all four inputs are the same; otherwise the second function
// makes a new one. When called from updateQosAclConfigSm the slot has just been emptied, so a
// tracker is made.
Pelko::Ptr<QosAclConfigSm> ClassMapMatchSm::qosAclConfigSmIs(
    Pelko::Ptr<Acl::AclConfig const> const& aclConfig, Pelko::Ptr<Qos::Status> const& status,
    Pelko::Ptr<Qos::ClassMapConfig const> const& cmapConfig, ClassMapMatchSm* owner) {
   return qosAclConfigSm_.is(
       [&](QosAclConfigSm const& t) {
          return t.aclConfig() == aclConfig && t.status() == status &&
                 t.cmapConfig() == cmapConfig && t.configSm() == owner;
       },
       [&] { return QosAclConfigSm::QosAclConfigSmIs(aclConfig, status, cmapConfig, owner); });
}

}  // namespace Qos::Agent
