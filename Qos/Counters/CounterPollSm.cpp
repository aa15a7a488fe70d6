// The counter poller: construction, the start-up pass, the poll and the
// command line's clears, the notification and zombie switches and
// tear-down.
#include "Qos/Counters/CounterPollSm.h"

#include <string>

#include "Qos/Counters/CounterTrace.h"
#include "Qos/Counters/FoldIn.h"
#include "Qos/Counters/RunningCmapCounterSm.h"
#include "Qos/Sm/SmCollections.h"
#include "Qos/Sm/SmDispatch.h"
#include "model/Qos/ClassMapEntities.h"
#include "platform/Kiv/System.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

Pelko::Duration now() {
   return Kiv::System::currentTime();
}

}  // namespace

Pelko::Ptr<CounterPollSm> CounterPollSm::CounterPollSmIs(Inputs const& inputs) {
   return switchedOn(inputs);
}

Pelko::Ptr<CounterPollSm> counterPollSmFactory(CounterPollSm::Inputs const& inputs) {
   return CounterPollSm::CounterPollSmIs(inputs);
}

CounterPollSm::CounterPollSm(Inputs const& inputs)
    : in_(inputs),
      cliCounterConfig_(in_.cliCounterConfig),
      config_(in_.config),
      status_(in_.status),
      sliceHwStatusDir_(in_.sliceHwStatusDir),
      aclSliceHwStatusDir_(in_.aclSliceHwStatusDir),
      intfPolicingHwStatusDir_(in_.intfPolicingHwStatusDir) {
   startUp([&] {
      policingConfigIs(in_.config ? in_.config->policingConfig() : nullptr);
      handleInitialized();
   });
}

CounterPollSm::~CounterPollSm() {
   tearDown([&] {
      if (timer_) {
         timer_->ownerIs(nullptr);
         timer_.reset();
      }
      reactors_.ownerClearAndDelAll();
      if (runningCmapCounterSm_) {
         runningCmapCounterSm_->hasNotificationActiveIs(false);
         runningCmapCounterSm_.reset();
      }
   });
}

// The running counters exist before the first fold, which adds to them;
// the slices' baselines before the folds that read them. The start-up fold
// counts what grew while the agent was away; the tick that binding the
// timer runs at once then finds the hardware where the fold left it.
void CounterPollSm::handleInitialized() {
   TRACE_AT(counterTracer(), 8, "void Qos::Agent::CounterPollSm::handleInitialized(): ");
   PELKO_ASSERT(!initialized());
   if (in_.status) runningCmapCounterSmIs(in_.status);
   // The previous run's last poll: what the start-up fold covers. Without
   // one the start-up fold covers a time not known, and what is first
   // folded later counts from now.
   Pelko::Duration const previous =
       in_.qosCounterConfig ? in_.qosCounterConfig->pmapCounterUpdateRequestTime() : 0;
   intervals_.sinceIs(previous > 0 ? previous : now());
   shadowSlices_.initSlices();
   updateIntfPolicingCounters();
   if (ready("handleInitialized")) {
      bool const keepAbsentPolicers = in_.aclHwStatus->keepAbsentPolicers();
      in_.status->pmapTypeForEach([&](Qos::MapType type, auto const&) {
         foldMapType(type, FoldKind::startUp, keepAbsentPolicers);
      });
   }
   timerIs(Kiv::activityManager().clock());
   initialized_ = true;
}

void CounterPollSm::handleTimer() {
   TRACE_AT(counterTracer(), 9, "CounterPollSm::handleTimer");
   counterTracer().record(9, "void Qos::Agent::CounterPollSm::handleTimer()");
   if (!in_.hwStatus || !in_.hwStatus->hwInitialized()) {
      if (!in_.hwStatus)
         TRACE_AT(counterTracer(), 2, "CounterPollSm::handleTimer not ready: no hardware status");
      timeMinIs(now() + counterPollPeriod_);
      return;
   }
   poll();
   // From the end of the poll: a slow poll stretches the interval instead
   // of queuing polls.
   timeMinIs(now() + counterPollPeriod_);
}

void CounterPollSm::poll() {
   if (!ready("handleTimer")) return;
   in_.qosCounterConfig->pmapCounterUpdateRequestTimeIs(now());
   TRACE_AT(counterTracer(), 9, "CounterPollSm::handleTimer pmapCounterUpdateRequestTime {}",
            in_.qosCounterConfig->pmapCounterUpdateRequestTime());
   bool const keepAbsentPolicers = in_.aclHwStatus->keepAbsentPolicers();
   in_.status->pmapTypeForEach([&](Qos::MapType type, auto const&) {
      foldMapType(type, FoldKind::tick, keepAbsentPolicers);
   });
   walks_.sweep();
   in_.qosCounterConfig->intfPolicingCounterUpdateRequestTimeIs(now());
   in_.qosCounterConfig->intfOutputPolicingCounterUpdateRequestTimeIs(now());
   in_.qosCounterConfig->intfControlPlanePolicingCounterUpdateRequestTimeIs(now());
   updateIntfPolicingCounters();
}

// Map type 0 comes from the slice directory with the CoPP tables (packets
// only, but at start-up), and from the ACL slices (at start-up only when a
// dynamic class-map asks for it); the other map types from the ACL slices.
// One fold per map type, so that each class's rates average at once all it
// grew. At start-up versions are not compared and policer counts are
// raised to the hardware's rather than grown.
void CounterPollSm::foldMapType(Qos::MapType type, FoldKind kind, bool keepAbsentPolicers,
                                Pelko::String const* onlyPmap) {
   bool const startUp = kind == FoldKind::startUp;
   bool const controlPlane = type == Qos::MapType::mapControlPlane_;
   if (startUp && !controlPlane && type != Qos::MapType::mapQos_ && type != Qos::MapType::mapPdp_)
      return;
   bool const aclSlices = !(startUp && controlPlane && !dynamicCoppConfigPresent());
   updateCountersFromHw({.status = *in_.status,
                         .shadow = *in_.shadow,
                         .mapType = type,
                         .slices = controlPlane ? in_.sliceHwStatusDir.ptr() : nullptr,
                         .sliceBytes = startUp,
                         .copp = controlPlane ? in_.coppCounterTobrinTables.ptr() : nullptr,
                         .aclSlices = aclSlices ? in_.aclSliceHwStatusDir.ptr() : nullptr,
                         .twinSlices = controlPlane ? in_.sliceHwStatusDir.ptr() : nullptr,
                         .twinAclSlices = controlPlane ? in_.aclSliceHwStatusDir.ptr() : nullptr,
                         .ignoreVersion = kind != FoldKind::tick,
                         .policerDelta = !startUp,
                         .keepAbsentPolicers = keepAbsentPolicers,
                         .perIntfCounter = in_.status->perIntfCounter(),
                         // A clear's fold leaves the rates to the polls.
                         .deltaTime = kind == FoldKind::clear ? 0 : intervals_.elapsed(type, now()),
                         .loadInterval = in_.config->loadInterval().val(),
                         .onlyPmap = onlyPmap,
                         .walks = &walks_});
}

// A clear that comes without a poll (a commit, a service policy) would
// otherwise move the baselines past what grew since the last poll, and the
// running totals, which no clear resets, would never get it. Versions are
// not compared: a commit's clear comes before the slices have programmed
// the new version, and what they counted under the old one is growth all
// the same.
void CounterPollSm::foldBeforeClear(Qos::MapType type, Pelko::String const& pmapName) {
   if (!in_.hwStatus || !in_.hwStatus->hwInitialized() || !ready("clearCounters")) return;
   foldMapType(type, FoldKind::clear, in_.aclHwStatus->keepAbsentPolicers(), &pmapName);
}

bool CounterPollSm::ready(char const* op) const {
   char const* missing = !in_.status             ? "qos/status"
                         : !in_.shadow           ? "qos/shadow"
                         : !in_.config           ? "qos/config"
                         : !in_.aclHwStatus      ? "ACL hardware status"
                         : !in_.qosCounterConfig ? "qos/counterConfig/qos"
                                                 : nullptr;
   if (missing) TRACE_AT(counterTracer(), 2, "CounterPollSm::{} not ready: no {}", op, missing);
   return missing == nullptr;
}

void CounterPollSm::timeMinIs(Pelko::Duration t) {
   if (timer_) timer_->timeMinIs(t);
}

void CounterPollSm::handleClearCounters(Qos::MapType type) {
   TRACE_AT(counterTracer(), 8, "CounterPollSm::handleClearCounters");
   counterTracer().record(8, "void Qos::Agent::CounterPollSm::handleClearCounters(Qos::MapType)");
   // What grew up to the request is counted before the clear.
   handleTimer();
   timeMinIs(Pelko::infinity());
   auto const typeStatus = in_.status ? in_.status->pmapType(type) : nullptr;
   if (!typeStatus) {
      TRACE_AT(counterTracer(), 2, "CounterPollSm::handleClearCounters not ready: no {} status",
               type);
   } else {
      typeStatus->pmapForEach([&](Pelko::String const& name, auto const&) {
         TRACE_AT(counterTracer(), 2, " pmapName : {}", name);
         clearCounters(type, name);
      });
   }
   timeMinIs(now() + counterPollPeriod_);
}

void CounterPollSm::handleClearIntfPolicingCounters(PolicerDir dir) {
   TRACE_AT(counterTracer(), 8,
            "void Qos::Agent::CounterPollSm::handleClearIntfPolicingCounters(InterfacePolicing::"
            "PolicerDir): ( policerDir: {} )",
            InterfacePolicing::stringValue(dir));
   timeMinIs(Pelko::infinity());
   intfPolicers_.clearDirection(dir);
   timeMinIs(now() + counterPollPeriod_);
}

bool CounterPollSm::dynamicCoppConfigPresent() {
   TRACE_AT(counterTracer(), 8, "CounterPollSm::dynamicCoppConfigPresent");
   counterTracer().record(8, "bool Qos::Agent::CounterPollSm::dynamicCoppConfigPresent()");
   PELKO_ASSERT(!initialized());
   auto const cmapType =
       in_.qosAclConfig ? in_.qosAclConfig->cmapType(Qos::MapType::mapControlPlane_) : nullptr;
   if (!cmapType) {
      TRACE_AT(counterTracer(), 2,
               "CounterPollSm::dynamicCoppConfigPresent not ready: no control-plane class-maps");
      return false;
   }
   bool present = false;
   cmapType->cmapForEach([&](Pelko::String const&, auto const& cmap) {
      present = present || cmap->cpType() != Qos::ClassMapCpType::cpTypeNone_;
   });
   return present;
}

void CounterPollSm::policingConfigIs(Pelko::Ptr<Qos::PolicingConfig const> const& policingConfig) {
   if (!inputIs(policingConfig_, policingConfig)) return;
   // Without a configuration the reactors there are go on following their
   // entries.
   if (policingConfig) reactors_.follow(*policingConfig, zombie());
}

Pelko::Ptr<Qos::PolicingConfig const> CounterPollSm::policingConfigDel() {
   auto held = policingConfig();
   inputIs(policingConfig_, Pelko::Ptr<Qos::PolicingConfig const>());
   return held;
}

void CounterPollSm::policingConfigDispatch(PolicerDir dir, Qos::IntfPairKey const& key) {
   if (auto const& config = policingConfig()) reactors_.handleEntry(*config, dir, key, zombie());
}

Pelko::Ptr<RunningCmapCounterSm> CounterPollSm::runningCmapCounterSmIs(
    Pelko::Ptr<Qos::Status> const& status) {
   if (runningCmapCounterSm_ && runningCmapCounterSm_->qosStatus() == status)
      return runningCmapCounterSm_;
   auto const old =
       std::exchange(runningCmapCounterSm_, RunningCmapCounterSm::RunningCmapCounterSmIs(status));
   if (old) switchOff(*old);
   return runningCmapCounterSm_;
}

Pelko::Ptr<RunningCmapCounterSm> CounterPollSm::runningCmapCounterSmDel() {
   auto tree = std::move(runningCmapCounterSm_);
   if (tree) tree->hasNotificationActiveIs(false);
   return tree;
}

void CounterPollSm::onNotificationActive(bool active) {
   if (timer_) timer_->hasNotificationActiveIs(active);
   reactors_.notificationActiveIs(active);
   if (runningCmapCounterSm_) runningCmapCounterSm_->hasNotificationActiveIs(active);
}

void CounterPollSm::onZombie(bool zombie) {
   if (timer_) timer_->kivDoZombieReactors(zombie);
   reactors_.zombieIs(zombie);
}

}  // namespace Qos::Agent
