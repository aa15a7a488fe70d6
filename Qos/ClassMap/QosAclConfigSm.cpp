// The tracker of one ACL named by a class-map clause.
#include "Qos/ClassMap/QosAclConfigSm.h"

#include "Qos/ClassMap/ClassMapConfigSm.h"
#include "Qos/ClassMap/ClassMapMatchSm.h"
#include "Qos/ClassMap/ClassMapTrace.h"
#include "model/Qos/ClassMapEntities.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

// Both name helpers turn a null pointer into an empty name, so that the trace lines can be written
// whatever the machine was given.
Pelko::String cmapNameOf(Pelko::Ptr<Qos::ClassMapConfig const> const& c) {
   return c ? c->cmapName() : Pelko::String();
}
Pelko::String aclNameOf(Pelko::Ptr<Acl::AclConfig const> const& a) {
   return a ? a->name() : Pelko::String();
}

}  // namespace

// The ACL goes to the base as the object to follow. Initialization is the last step, when both
// members are already set, because its trace reads cmapConfig_.
QosAclConfigSm::QosAclConfigSm(Pelko::Ptr<Acl::AclConfig const> const& aclConfig,
                               Pelko::Ptr<Qos::Status> const& status,
                               Pelko::Ptr<Qos::ClassMapConfig const> const& cmapConfig,
                               ClassMapMatchSm* owner)
    : ChildSm(aclConfig, owner), status_(status), cmapConfig_(cmapConfig) {
   handleInitialized();
}

// Notifications go off before the remaining reactors are dealt with, and both happen in the body,
// while the members are still alive.
QosAclConfigSm::~QosAclConfigSm() {
   hasNotificationActiveIs(false);
   kivDoZombieReactors(true);
}

void QosAclConfigSm::handleInitialized() {
   TRACE_AT(classMapTracer(), 8, "QosAclConfigSm( {}, {} )::handleInitialized",
            cmapNameOf(cmapConfig_), aclNameOf(aclConfig()));
   classMapTracer().record(8, "void Qos::Agent::QosAclConfigSm::handleInitialized()");
   // Holds because the constructor makes the one call; a second call would trip the assertion.
   PELKO_ASSERT(!initialized());
   initialized_ = true;
}

// The ACL's content changed: the class-map's status takes a new version
// with the ACL's.
void QosAclConfigSm::handleCurrCfg() {
   TRACE_AT(classMapTracer(), 8, "QosAclConfigSm( {}, {} )::handleCurrCfg", cmapNameOf(cmapConfig_),
            aclNameOf(aclConfig()));
   classMapTracer().record(8, "void Qos::Agent::QosAclConfigSm::handleCurrCfg()");
   ClassMapMatchSm* const match = configSm();
   // Climbs from the clause's machine to the class-map's. If either link is missing there is no
   // status to re-version and the change is dropped.
   ClassMapConfigSm* const cmap = match ? match->configSm() : nullptr;
   if (cmap) cmap->updateClassMapStatusVersion();
}

// Only leaves a trace; the switching off is done by the destructor.
void QosAclConfigSm::doPrepareToDie() {
   TRACE_AT(classMapTracer(), 8, "QosAclConfigSm( {}, {} )::doPrepareToDie",
            cmapNameOf(cmapConfig_), aclNameOf(aclConfig()));
   classMapTracer().record(8, "void Qos::Agent::QosAclConfigSm::doPrepareToDie()");
}

}  // namespace Qos::Agent
