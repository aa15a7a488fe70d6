// The class-map type machine: one class-map machine per class-map, and the
// start-up reconciliation of the class-map statuses of its type.
#include "Qos/ClassMap/ClassMapTypeConfigSm.h"

#include "Qos/ClassMap/ClassMapTrace.h"
#include "Qos/Sm/SmDispatch.h"
#include "model/Qos/PolicyMapEntities.h"
#include "model/Qos/StatusEntities.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

constexpr ChildAttr cmapConfigSmAttr{"cmapConfigSm", "Qos::Agent::ClassMapTypeConfigSm"};

// One class-map machine per class-map; the machine of a removed class-map
// deletes its status before it goes.
struct CmapRules : FollowRules {
   static constexpr ChildAttr attr = cmapConfigSmAttr;
   static Pelko::Ptr<ClassMapConfigSm> make(Pelko::Ptr<Qos::ClassMapConfig const> const& entry,
                                            ClassMapTypeConfigSm& owner) {
      return ClassMapConfigSm::ClassMapConfigSmIs(owner.qosAclConfig(), owner.status(), entry,
                                                  owner.aclConfig(), owner.mapType());
   }
   static void prepare(ClassMapConfigSm& c) { c.doPrepareToDie(); }
};

}  // namespace

ClassMapTypeConfigSm::ClassMapTypeConfigSm(
    Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig, Pelko::Ptr<Qos::Status> const& status,
    Pelko::Ptr<Qos::ClassMapTypeConfig const> const& cmapTypeConfig,
    Pelko::Ptr<Acl::Config const> const& aclConfig)
    : ChildSm(cmapTypeConfig, nullptr),
      qosAclConfig_(qosAclConfig),
      status_(status),
      aclConfig_(aclConfig) {
   startUp([&] { handleInitialized(); });
}

ClassMapTypeConfigSm::~ClassMapTypeConfigSm() {
   tearDown([&] {
      kivDoZombieReactors(true);
      cmapConfigSm_.delAll();
   });
}

Qos::MapType ClassMapTypeConfigSm::mapType() const {
   return cmapTypeConfig() ? cmapTypeConfig()->type() : Qos::mapControlPlane_;
}

// The class-map machines switch under the base's zombie mark, so that no
// handler runs half-way.
void ClassMapTypeConfigSm::onNotificationActive(bool active) {
   cmapConfigSm_.notificationActiveIs(active);
}

void ClassMapTypeConfigSm::AclConfigHooks::onConfig(Acl::AclType const& type) {
   sm.cmapConfigSmForEach([&](ClassMapConfigSm& c) { c.handleAclTypeConfig(type); });
}

void ClassMapTypeConfigSm::handleClassMapConfig(Pelko::String const& name) {
   TRACE_AT(classMapTracer(), 8, "ClassMapTypeConfigSm( {} )::handleClassMapConfig( {} )",
            mapType(), name);
   classMapTracer().record(
       8, "void Qos::Agent::ClassMapTypeConfigSm::handleClassMapConfig(const Pelko::String&) {}",
       name);
   auto const entry = cmapTypeConfig() ? cmapTypeConfig()->cmap(name) : nullptr;
   cmapConfigSm_.follow<CmapRules>(name, entry, *this);
}

// A missing class-map type status is made: the agent may start on an empty
// status.
void ClassMapTypeConfigSm::handleInitialized() {
   TRACE_AT(classMapTracer(), 8, "ClassMapTypeConfigSm( {} )::handleInitialized", mapType());
   classMapTracer().record(8, "void Qos::Agent::ClassMapTypeConfigSm::handleInitialized()");
   PELKO_ASSERT(!initialized());
   initialized_ = true;
   PELKO_ASSERT_MSG(status_, "status");
   auto const typeStatus = status_->cmapTypeIs(mapType());
   if (cmapTypeConfig())
      cmapTypeConfig()->cmapForEach(
          [&](Pelko::String const& name, auto const&) { handleClassMapConfig(name); });
   deleteStaleStatuses(*typeStatus);
   reversionChangedStatuses(*typeStatus);
}

// Each policy-map that names a stale class-map in a class action takes a
// new version and is marked changed, once per such class-map.
void ClassMapTypeConfigSm::deleteStaleStatuses(Qos::ClassMapTypeStatus& typeStatus) {
   Qos::MapType const type = mapType();
   auto const pmapTypeStatus = status_->pmapType(type);
   auto const pmapTypeConfig = qosAclConfig_ ? qosAclConfig_->pmapType(type) : nullptr;
   typeStatus.cmapForEach([&](Pelko::String const& name, auto const&) {
      if (cmapTypeConfig() && cmapTypeConfig()->cmap(name)) return;
      if (pmapTypeStatus && pmapTypeConfig)
         pmapTypeStatus->pmapForEach([&](Pelko::String const& pmapName, auto const& pmapStatus) {
            auto const pmapConfig = pmapTypeConfig->pmap(pmapName);
            if (!pmapConfig || !pmapConfig->classAction(name)) return;
            pmapStatus->versionIs(pmapStatus->version() + 1);
            pmapStatus->cfgChangeIs(true);
         });
      typeStatus.cmapDel(name);
   });
}

// The stamps themselves are left for the configuration state machine, which
// compares them with the service policies' first.
void ClassMapTypeConfigSm::reversionChangedStatuses(Qos::ClassMapTypeStatus& typeStatus) {
   typeStatus.cmapForEach([&](Pelko::String const& name, auto const& cmapStatus) {
      auto const machine = cmapConfigSm(name);
      auto const configured = cmapTypeConfig() ? cmapTypeConfig()->cmap(name) : nullptr;
      if (!machine || !configured) return;
      Pelko::U64 const current = machine->aclCurrVersion();
      if (cmapStatus->aclVersion() != current ||
          !(cmapStatus->uniqueId() == configured->uniqueId()))
         cmapStatus->versionIs(cmapStatus->version() + 1);
   });
}

void ClassMapTypeConfigSm::doPrepareToDie() {
   TRACE_AT(classMapTracer(), 8, "ClassMapTypeConfigSm( {} )::doPrepareToDie", mapType());
   classMapTracer().record(8, "void Qos::Agent::ClassMapTypeConfigSm::doPrepareToDie()");
}

Pelko::Ptr<ClassMapConfigSm> ClassMapTypeConfigSm::cmapConfigSmIs(
    Pelko::Ptr<Qos::QosAclConfig const> const& qosAclConfig, Pelko::Ptr<Qos::Status> const& status,
    Pelko::Ptr<Qos::ClassMapConfig const> const& cmapConfig,
    Pelko::Ptr<Acl::Config const> const& aclConfig) {
   nonNullArg(cmapConfig, {"cmapConfig", cmapConfigSmAttr.ownerType});
   return cmapConfigSm_.is(
       cmapConfig->cmapName(),
       [&](ClassMapConfigSm const& c) {
          return c.qosAclConfig() == qosAclConfig && c.status() == status &&
                 c.cmapConfig() == cmapConfig && c.aclConfig() == aclConfig;
       },
       [&] {
          return ClassMapConfigSm::ClassMapConfigSmIs(qosAclConfig, status, cmapConfig, aclConfig,
                                                      mapType());
       },
       cmapConfigSmAttr);
}

}  // namespace Qos::Agent
