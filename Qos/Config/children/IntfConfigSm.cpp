// The interface configuration machine: every change of the interface's
// configuration becomes a recomputation asked of the configuration state
// machine; queue and group entries make and retire the child machines.
#include "Qos/Config/children/IntfConfigSm.h"

#include <ostream>

#include "Qos/Config/ConfigTrace.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

// Names the collection for the child containers and for nonNullArg, on the follow path and in the
// direct txQueueConfigSmIs and schedulerGroupConfigSmIs alike.
constexpr ChildAttr txQueueAttr{"txQueueConfig", "Qos::Agent::IntfConfigSm"};
constexpr ChildAttr groupAttr{"schedulerGroupConfig", "Qos::Agent::IntfConfigSm"};

// A queue child keeps no pointer up once it is out.
struct TxQueueRules : FollowRules {
   static constexpr ChildAttr attr = txQueueAttr;
   static Pelko::Ptr<TxQueueConfigSm> make(Pelko::Ptr<Qos::TxQueueConfig const> const& entry,
                                           IntfConfigSm& parent) {
      return TxQueueConfigSm::TxQueueConfigSmIs(entry, parent.configSm(), &parent);
   }
   // The same two resets stand in txQueueConfigSmDel and txQueueConfigSmDelAll. A further pointer
   // up given to the child in make has to be cleared in all three places.
   static void cleanup(TxQueueConfigSm& c) {
      c.parentIs(nullptr);
      c.configSmIs(nullptr);
   }
};

// A group child re-resolves its interface before it goes.
struct SchedulerGroupRules : FollowRules {
   static constexpr ChildAttr attr = groupAttr;
   // A group child is handed the interface id and not this machine, so unlike a queue child it has
   // no parent pointer to clear on its way out.
   static Pelko::Ptr<SchedulerGroupConfigSm> make(
       Pelko::Ptr<Qos::SchedulerGroupConfig const> const& entry, IntfConfigSm& parent) {
      return SchedulerGroupConfigSm::SchedulerGroupConfigSmIs(entry, parent.configSm(),
                                                              parent.intfId());
   }
   // Belongs to the follow path, where the entry has gone or was replaced.
   // schedulerGroupConfigSmDel passes noHook and schedulerGroupConfigSmDelAll does not call it, so
   // those removals leave the interface's status to their caller.
   static void prepare(SchedulerGroupConfigSm& c) { c.doPrepareToDie(); }
};

Trace::Facility& tracer() {
   return configTracer();
}

}  // namespace

// The machine comes back already replayed and switched on, but with an empty ethPhyIntfId(), which
// the caller has yet to set.
Pelko::Ptr<IntfConfigSm> intfConfigSmFactory(ConfigOwner* configSm,
                                             Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                                             Pelko::Ptr<Qos::HwStatus const> const& hwStatus) {
   return IntfConfigSm::IntfConfigSmIs(configSm, intfConfig, hwStatus);
}

// A PFC port configuration found at the start is reported before the
// replay, as a later one is when it comes.
IntfConfigSm::IntfConfigSm(ConfigOwner* configSm,
                           Pelko::Ptr<Qos::IntfConfig const> const& intfConfig,
                           Pelko::Ptr<Qos::HwStatus const> const& hwStatus)
    : ChildSm(intfConfig, configSm),
      hwStatus_(hwStatus),
      pfcPortConfig_(intfConfig ? intfConfig->pfcPortConfig() : nullptr) {
   startUp([&] {
      // pfcPortConfig_ was set in the initializer list and not through pfcPortConfigIs, so nothing
      // has reported it yet. A null one is skipped because handlePfcPortConfig would take it for a
      // deletion.
      if (pfcPortConfig_) handlePfcPortConfig();
      handleInitialized();
   });
}

IntfConfigSm::~IntfConfigSm() {
   // Queue children were given this machine's address, and a caller may still hold one of them.
   // Their pointers up are therefore cleared while this machine still exists.
   tearDown([&] {
      txQueueConfigSmDelAll();
      schedulerGroupConfigSmDelAll();
   });
}

void IntfConfigSm::configSmIs(ConfigOwner* configSm) {
   // A null owner is passed down too, which cuts the children off with their parent. Children left
   // with the old owner would also fail the owner comparison in txQueueConfigSmIs and
   // schedulerGroupConfigSmIs. Nothing is recomputed here.
   ChildSm::configSmIs(configSm);
   txQueueConfigSm_.forEach(
       [&](Qos::TxQueue const&, TxQueueConfigSm& c) { c.configSmIs(configSm); });
   schedulerGroupConfigSm_.forEach(
       [&](Pelko::String const&, SchedulerGroupConfigSm& c) { c.configSmIs(configSm); });
}

Plexa::IntfId IntfConfigSm::intfId() const {
   return intfConfig() ? intfConfig()->intfId() : Plexa::IntfId();
}

bool IntfConfigSm::isLagMember() const {
   // The empty id is the owner's answer for a port outside any LAG. Without an owner the port
   // counts as no member, so children are still made.
   return configSm() && configSm()->getLagIntfId(intfId()) != Plexa::IntfId();
}

// Switching -----------------------------------------------------------------

void IntfConfigSm::onNotificationActive(bool active) {
   // The queue and group machines follow entities of their own, so switching this machine alone
   // would leave them as they were.
   txQueueConfigSm_.notificationActiveIs(active);
   schedulerGroupConfigSm_.notificationActiveIs(active);
}

void IntfConfigSm::onZombie(bool zombie) {
   // The mark is passed on whether it is set or taken back, so a child does not stay a zombie
   // under a revived parent.
   txQueueConfigSm_.forEach(
       [&](Qos::TxQueue const&, TxQueueConfigSm& c) { c.kivDoZombieReactors(zombie); });
   schedulerGroupConfigSm_.forEach(
       [&](Pelko::String const&, SchedulerGroupConfigSm& c) { c.kivDoZombieReactors(zombie); });
}

// Dispatch ------------------------------------------------------------------

void IntfConfigSm::onFollowed(Pelko::FieldId attr, void const* key) {
   using A = Qos::IntfConfig::Attr;
   // The followed PFC entity is re-bound whatever the mark, so that its
   // removal still withdraws the PFC port status.
   if (attr == A::pfcPortConfig) {
      pfcPortConfigIs(intfConfig() ? intfConfig()->pfcPortConfig() : nullptr);
      return;
   }
   if (zombie()) return;
   IntfConfigHooks hooks{*this};
   // The key matters for the two collections, whose hooks receive the queue or the group name; the
   // scalar hooks take no argument and their handlers read the new value from intfConfig().
   Qos::IntfConfig::kivDispatch(hooks, attr, key);
}

// Start-up and leaving ------------------------------------------------------

// The scalar attributes are not replayed one by one: the interface's status
// covers all of them. The queues are computed once, after the replay.
void IntfConfigSm::handleInitialized() {
   tracer().text(8, "IntfConfigSm( {} )::handleInitialized", intfId());
   // The guard keeps shortName() from being computed while level 8 is off. The same pattern is
   // used in the handlers below.
   if (tracer().enabled(8)) tracer().record(8, "handleInitialized {}", intfId().shortName());
   PELKO_ASSERT(!initialized());
   // Set before the calls out, so that initialized() already reads true should the owner look at
   // the machine from within them.
   initialized_ = true;
   // Lives to the end of the function and so spans both loops. For a port outside any LAG with 8
   // queue entries, handleLagForTxQueues is called at least 9 times, once below and once per
   // entry, yet one computation results. The holds in handleTxQueueConfig nest inside this one.
   TxQueuesHold const hold(configSm());
   if (configSm()) {
      configSm()->updateCosRewrite();
      configSm()->updateIntfStatus(intfId());
      configSm()->handleLagForTxQueues(intfId());
   }
   // The requests above are made even without a configuration, then with the empty id; only the
   // entries need one.
   if (!intfConfig()) return;
   // Replayed entries go through the same handlers as later changes, so the LAG member and
   // sub-interface rules hold for them as well.
   intfConfig()->txQueueConfigForEach(
       [&](Qos::TxQueue const& txq, auto const&) { handleTxQueueConfig(txq); });
   intfConfig()->schedulerGroupConfigForEach(
       [&](Pelko::String const& name, auto const&) { handleSchedulerGroupConfig(name); });
}

void IntfConfigSm::doPrepareToDie() {
   tracer().text(8, "IntfConfigSm( {} )::doPrepareToDie", intfId());
   // Must run while the owner pointer is still set, since without it the requests are silently
   // dropped. The children are left alone here; the destructor takes them out.
   if (!configSm()) return;
   configSm()->updateCosRewrite();
   configSm()->updateIntfStatus(intfId());
}

// Attribute handlers --------------------------------------------------------

void IntfConfigSm::statusChanged(char const* handler) {
   // The caller passes its own name, so the trace still tells which attribute changed although the
   // body is shared.
   tracer().text(8, "IntfConfigSm( {} )::{}", intfId(), handler);
   if (tracer().enabled(8)) tracer().record(8, "{} {}", handler, intfId().shortName());
   if (configSm()) configSm()->updateIntfStatus(intfId());
}

void IntfConfigSm::handleTrustMode() {
   // Reads intfConfig() without a null check, as the other handlers that trace a value do. That
   // holds when a change of the followed entity leads here; a direct caller must make sure there
   // is one.
   auto const mode = intfConfig()->trustMode();
   tracer().text(8, "IntfConfigSm( {} )::handleTrustMode : {}", intfId(), mode);
   if (tracer().enabled(8))
      tracer().record(8, "handleTrustMode {} {}", intfId().shortName(), static_cast<int>(mode));
   if (!configSm()) return;
   // Trust mode bears on the rewrite switch as well as on the status, so both are asked for, in
   // the same order as in handleInitialized and doPrepareToDie. The other attribute handlers leave
   // the switch alone.
   configSm()->updateCosRewrite();
   configSm()->updateIntfStatus(intfId());
}

void IntfConfigSm::handleDefaultCos() {
   auto const cos = intfConfig()->defaultCos().value();
   // The braces widen the value to unsigned so that it is traced as a number, and they refuse to
   // compile if its type becomes signed or wider.
   tracer().text(8, "IntfConfigSm( {} )::handleDefaultCos : {}", intfId(), unsigned{cos});
   if (tracer().enabled(8))
      tracer().record(8, "handleDefaultCos {} {}", intfId().shortName(), unsigned{cos});
   if (configSm()) configSm()->updateIntfStatus(intfId());
}

void IntfConfigSm::handleDefaultDscp() {
   auto const dscp = intfConfig()->defaultDscp().value();
   tracer().text(8, "IntfConfigSm( {} )::handleDefaultDscp : {}", intfId(), unsigned{dscp});
   if (tracer().enabled(8))
      tracer().record(8, "handleDefaultDscp {} {}", intfId().shortName(), unsigned{dscp});
   if (configSm()) configSm()->updateIntfStatus(intfId());
}

void IntfConfigSm::handleShapeRate() {
   auto const& rate = intfConfig()->shapeRate();
   tracer().text(8, "IntfConfigSm( {} )::handleShapeRate : {} {}", intfId(), rate.rate.value(),
                 rate.unit);
   // The record carries the number without its unit, so 100 in one unit and 100 in another look
   // alike there; the text line above tells them apart. handleGuaranteedBw does the same.
   if (tracer().enabled(8))
      tracer().record(8, "handleShapeRate {} {}", intfId().shortName(), rate.rate.value());
   if (configSm()) configSm()->updateIntfStatus(intfId());
}

void IntfConfigSm::handleDscpRewriteMapName() {
   // Writes the text line without a record, which is why statusChanged is not used.
   // handleTcDpToExpMapName and handleDscpPreserveIpMplsEnabled are alike.
   tracer().text(8, "IntfConfigSm( {} )::handleDscpRewriteMapName", intfId());
   if (configSm()) configSm()->updateIntfStatus(intfId());
}

void IntfConfigSm::handleCosToTcProfileName() {
   statusChanged("handleCosToTcProfileName");
}

void IntfConfigSm::handleExpToTcProfileName() {
   statusChanged("handleExpToTcProfileName");
}

void IntfConfigSm::handleTcDpToExpMapName() {
   tracer().text(8, "IntfConfigSm( {} )::handleTcDpToExpMapName", intfId());
   if (configSm()) configSm()->updateIntfStatus(intfId());
}

void IntfConfigSm::handleDscpToTcMapName() {
   statusChanged("handleDscpToTcMapName");
}

void IntfConfigSm::handleDscpToDscpRewriteMapName() {
   statusChanged("handleDscpToDscpRewriteMapName");
}

void IntfConfigSm::handleTcToCosMapName() {
   statusChanged("handleTcToCosMapName");
}

void IntfConfigSm::handleCpuTcToCosMapName() {
   statusChanged("handleCpuTcToCosMapName");
}

void IntfConfigSm::handlePolicerPktSizeAdjProfileName() {
   statusChanged("handlePolicerPktSizeAdjProfileName");
}

void IntfConfigSm::handleFabricPfcDlb() {
   unsigned const dlb = intfConfig()->fabricPfcDlb();
   tracer().text(8, "IntfConfigSm( {} )::handleFabricPfcDlb : {}", intfId(), dlb);
   if (tracer().enabled(8))
      tracer().record(8, "handleFabricPfcDlb {} {}", intfId().shortName(), dlb);
   if (configSm()) configSm()->updateIntfStatus(intfId());
}

void IntfConfigSm::handleGuaranteedBw() {
   auto const& bw = intfConfig()->guaranteedBw();
   tracer().text(8, "IntfConfigSm( {} )::handleGuaranteedBw : {} {}", intfId(), bw.bw.value(),
                 bw.unit);
   if (tracer().enabled(8))
      tracer().record(8, "handleGuaranteedBw {} {}", intfId().shortName(), bw.bw.value());
   if (configSm()) configSm()->updateIntfStatus(intfId());
}

void IntfConfigSm::handleSchedulerCompensation() {
   tracer().text(8, "IntfConfigSm( {} )::handleSchedulerCompensation intfId: {}", intfId(),
                 intfId());
   if (tracer().enabled(8))
      tracer().record(8, "handleSchedulerCompensation {}", intfId().shortName());
   // Goes to the owner's own handler for compensation and not to updateIntfStatus, so no status
   // update is asked for directly here.
   if (configSm()) configSm()->handleSchedulerCompensation(intfId());
}

// Only a sub-interface joins a group by name, but every interface's status
// carries the name it is configured with, so every change re-resolves it.
void IntfConfigSm::handleSchedulerGroupName() {
   tracer().text(8, "IntfConfigSm( {} )::handleSchedulerGroupName", intfId());
   if (tracer().enabled(8))
      tracer().record(8, "handleSchedulerGroupName {} {}", intfId().shortName(),
                      intfConfig()->schedulerGroupName());
   if (configSm()) configSm()->updateIntfStatus(intfId());
}

void IntfConfigSm::handleDscpPreserveIpMplsEnabled() {
   tracer().text(8, "IntfConfigSm( {} )::handleDscpPreserveIpMplsEnabled", intfId());
   if (configSm()) configSm()->updateIntfStatus(intfId());
}

void IntfConfigSm::handleHwInitialized() {
   tracer().text(8, "IntfConfigSm( {} )::handleHwInitialized", intfId());
   if (tracer().enabled(8)) tracer().record(8, "handleHwInitialized {}", intfId().shortName());
   // The flag's value is not looked at, so a change either way asks for the queues again. The
   // interface's status is not asked for here.
   if (configSm()) configSm()->handleLagForTxQueues(intfId());
}

// Tx-queues -----------------------------------------------------------------

// Membership is judged now: children made before the port joined a LAG
// stay. A child that follows another entity than the entry now under its
// key (the entry was replaced) is retired and a new one made, so that no
// child is left following an entity the configuration no longer holds.
void IntfConfigSm::handleTxQueueConfig(Qos::TxQueue txq) {
   tracer().text(8, "IntfConfigSm( {} )::handleTxQueueConfig : {}", intfId(), txq);
   if (tracer().enabled(8))
      tracer().record(8, "handleTxQueueConfig {} {}", intfId().shortName(), txq);
   // Returns ahead of the request at the end as well, so a queue change on a LAG member asks
   // nothing of the owner from here.
   if (isLagMember()) return;
   // The new queue machine asks as it starts; one computation serves both.
   TxQueuesHold const hold(configSm());
   // The hook runs for additions and removals alike, and the lookup tells them apart. Queue 3
   // added: the entry is found and follow makes its child. Queue 3 removed: the entry is null and
   // the child is retired.
   auto const entry = intfConfig() ? intfConfig()->txQueueConfig(txq) : nullptr;
   if (entry) {
      txQueueConfigSm_.follow<TxQueueRules>(txq, entry, *this);
   } else {
      txQueueConfigSmDel(txq);
   }
   // Asked after the child is made or retired, and also when a removal found no child, since the
   // configured queues may have changed all the same.
   if (configSm()) configSm()->handleLagForTxQueues(intfId());
}

Pelko::Ptr<TxQueueConfigSm> IntfConfigSm::txQueueConfigSmIs(
    Pelko::Ptr<Qos::TxQueueConfig const> const& txQueueConfig, ConfigOwner* configSm) {
   // Checked first because the key is read from the entry on the next lines, which also keeps key
   // and entry from disagreeing.
   nonNullArg(txQueueConfig, txQueueAttr);
   return txQueueConfigSm_.is(
       txQueueConfig->txQueue(),
       [&](TxQueueConfigSm const& c) {
          // An existing child counts as the one asked for when both its entry and its owner match;
          // the same queue number alone is not enough.
          return c.txQueueConfig() == txQueueConfig && c.configSm() == configSm;
       },
       [&] { return TxQueueConfigSm::TxQueueConfigSmIs(txQueueConfig, configSm, this); },
       txQueueAttr);
}

// The child may be in the middle of its own delivery (the configuration
// state machine removes an unsupported queue while the queue reports a
// change): its dispatch holds it, and as a zombie without pointers up it
// does nothing more.
Pelko::Ptr<TxQueueConfigSm> IntfConfigSm::txQueueConfigSmDel(Qos::TxQueue txq) {
   // This reference keeps the child alive past retire and is what the caller gets. No
   // recomputation is asked for here; handleTxQueueConfig does that itself after the call.
   Pelko::Ptr<TxQueueConfigSm> const child = txQueueConfigSm_.find(txq);
   if (!child) return nullptr;
   txQueueConfigSm_.retire(txq, noHook, [](TxQueueConfigSm& c) {
      c.parentIs(nullptr);
      c.configSmIs(nullptr);
   });
   return child;
}

void IntfConfigSm::txQueueConfigSmDelAll() {
   // The pointers are cleared on all children before the first is removed, so nothing that runs
   // during delAll can call up into this machine or the owner.
   txQueueConfigSm_.forEach([](Qos::TxQueue const&, TxQueueConfigSm& c) {
      c.parentIs(nullptr);
      c.configSmIs(nullptr);
   });
   txQueueConfigSm_.delAll();
}

// Scheduler groups ----------------------------------------------------------

void IntfConfigSm::handleSchedulerGroupConfig(Pelko::String const& name) {
   tracer().text(8, "IntfConfigSm( {} )::handleSchedulerGroupConfig : {}", intfId(), name);
   if (tracer().enabled(8))
      tracer().record(8, "handleSchedulerGroupConfig {} {}", intfId().shortName(), name);
   if (isLagMember() || Plexa::SubIntfId::isSubIntfId(intfId())) return;
   auto const entry = intfConfig() ? intfConfig()->schedulerGroupConfig(name) : nullptr;
   // A null entry is passed on as it is: follow then retires the child, and
   // SchedulerGroupRules::prepare re-resolves the interface. That is why, unlike for queues, no
   // request to the owner follows here.
   schedulerGroupConfigSm_.follow<SchedulerGroupRules>(name, entry, *this);
}

void IntfConfigSm::handleSchedulerGroupConfig() {
   tracer().text(8, "IntfConfigSm( {} )::handleSchedulerGroupConfig", intfId());
   if (!intfConfig()) return;
   // Walks the entries present now, so it can make or replace children but does not retire one
   // whose entry has gone; that takes a call with the group's name. The membership check is
   // repeated for each name.
   intfConfig()->schedulerGroupConfigForEach(
       [&](Pelko::String const& name, auto const&) { handleSchedulerGroupConfig(name); });
}

Pelko::Ptr<SchedulerGroupConfigSm> IntfConfigSm::schedulerGroupConfigSmIs(
    Pelko::Ptr<Qos::SchedulerGroupConfig const> const& schedulerGroupConfig, ConfigOwner* configSm,
    Plexa::IntfId intfId) {
   nonNullArg(schedulerGroupConfig, groupAttr);
   return schedulerGroupConfigSm_.is(
       schedulerGroupConfig->groupName(),
       [&](SchedulerGroupConfigSm const& c) {
          // The child keeps the interface id it was made with, so another id is a mismatch as
          // well, even with the same entry and owner.
          return c.schedulerGroupConfig() == schedulerGroupConfig && c.configSm() == configSm &&
                 c.intfId() == intfId;
       },
       [&] {
          return SchedulerGroupConfigSm::SchedulerGroupConfigSmIs(schedulerGroupConfig, configSm,
                                                                  intfId);
       },
       groupAttr);
}

Pelko::Ptr<SchedulerGroupConfigSm> IntfConfigSm::schedulerGroupConfigSmDel(
    Pelko::String const& name) {
   Pelko::Ptr<SchedulerGroupConfigSm> const child = schedulerGroupConfigSm_.find(name);
   if (!child) return nullptr;
   schedulerGroupConfigSm_.retire(name, noHook,
                                  [](SchedulerGroupConfigSm& c) { c.configSmIs(nullptr); });
   return child;
}

void IntfConfigSm::schedulerGroupConfigSmDelAll() {
   schedulerGroupConfigSm_.forEach(
       [](Pelko::String const&, SchedulerGroupConfigSm& c) { c.configSmIs(nullptr); });
   schedulerGroupConfigSm_.delAll();
}

// PFC port configuration ----------------------------------------------------

Pelko::Ptr<Pfc::PortConfig const> IntfConfigSm::pfcPortConfig() const {
   return pfcPortConfig_.get();
}

void IntfConfigSm::pfcPortConfigIs(Pelko::Ptr<Pfc::PortConfig const> const& pfcPortConfig) {
   // Setting the pointer it already holds does nothing, so a repeated notification causes no
   // second report.
   if (inputIs(pfcPortConfig_, pfcPortConfig)) handlePfcPortConfig();
}

Pelko::Ptr<Pfc::PortConfig const> IntfConfigSm::pfcPortConfigDel() {
   // Taken before the input is cleared, since the caller gets the old configuration back.
   Pelko::Ptr<Pfc::PortConfig const> old = pfcPortConfig_.get();
   inputIs(pfcPortConfig_, Pelko::Ptr<Pfc::PortConfig const>());
   // Runs whether or not there was a configuration, so a second call asks the owner for the
   // deletion again, which pfcPortConfigIs with null would not.
   handlePfcPortConfig();
   return old;
}

void IntfConfigSm::handlePfcPortConfig() {
   auto const pfc = pfcPortConfig_.get();
   if (!pfc) {
      tracer().text(8,
                    "IntfConfigSm( {} )::handlePfcPortConfig ( {} ) : PFC configuration is "
                    "deleted",
                    intfId(), intfId());
      if (tracer().enabled(8))
         tracer().record(8, "handlePfcPortConfig {} deleted", intfId().shortName());
      // Removal has its own request, which withdraws the PFC port status; updateIntfStatus is not
      // called on this path. A zombie gets here too, as long as it still has its owner.
      if (configSm()) configSm()->handlePfcPortConfigDeletion(intfId());
      return;
   }
   // Changes of the watchdog and timer settings also lead here but are not traced, so a line
   // repeating the last enabled and priorities values can still stand for a real change.
   tracer().text(8, "IntfConfigSm( {} )::handlePfcPortConfig ( {}, {}, {}", intfId(), intfId(),
                 pfc->enabled(), unsigned{pfc->priorities()});
   if (tracer().enabled(8))
      tracer().record(8, "handlePfcPortConfig {} {} {}", intfId().shortName(), pfc->enabled(),
                      unsigned{pfc->priorities()});
   if (configSm()) configSm()->updateIntfStatus(intfId());
}

std::ostream& operator<<(std::ostream& os, IntfConfigSm const& sm) {
   return os << "IntfConfigSm( " << sm.intfId() << " )::";
}

}  // namespace Qos::Agent
