// The counter poller: construction, the start-up pass, the poll and the
// command line's clears, the notification and zombie switches and
// tear-down.
#include "Qos/Counters/CounterPollSm.h"

#include <string>

#include "Qos/Counters/CounterPollSmCollaborators.h"
#include "Qos/Counters/CounterPollTimer.h"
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

CounterClears& CounterPollSm::clears() {
   return parts_->clears;
}
ShadowSlices& CounterPollSm::shadowSlices() {
   return parts_->shadowSlices;
}
IntfPolicerCounters& CounterPollSm::intfPolicers() {
   return parts_->intfPolicers;
}
IntfPolicerReactors& CounterPollSm::intfPolicerReactors() {
   return parts_->reactors;
}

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
      intfPolicingHwStatusDir_(in_.intfPolicingHwStatusDir),
      parts_(std::make_unique<Collaborators>(in_)) {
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
      parts_->reactors.ownerClearAndDelAll();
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
   Collaborators& p = *parts_;
   p.intervals.sinceIs(previous > 0 ? previous : now());
   p.shadowSlices.initSlices();
   p.intfPolicers.updateIntfPolicingCounters();
   if (countersReady(in_, "handleInitialized")) {
      bool const keepAbsentPolicers = in_.aclHwStatus->keepAbsentPolicers();
      in_.status->pmapTypeForEach([&](Qos::MapType type, auto const&) {
         bool const dynamicCopp =
             type == Qos::MapType::mapControlPlane_ && dynamicCoppConfigPresent();
         p.foldMapType(type, Collaborators::FoldKind::startUp, keepAbsentPolicers, dynamicCopp);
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
   if (!countersReady(in_, "handleTimer")) return;
   Collaborators& p = *parts_;
   in_.qosCounterConfig->pmapCounterUpdateRequestTimeIs(now());
   TRACE_AT(counterTracer(), 9, "CounterPollSm::handleTimer pmapCounterUpdateRequestTime {}",
            in_.qosCounterConfig->pmapCounterUpdateRequestTime());
   bool const keepAbsentPolicers = in_.aclHwStatus->keepAbsentPolicers();
   in_.status->pmapTypeForEach([&](Qos::MapType type, auto const&) {
      p.foldMapType(type, Collaborators::FoldKind::tick, keepAbsentPolicers);
   });
   p.walks.sweep();
   in_.qosCounterConfig->intfPolicingCounterUpdateRequestTimeIs(now());
   in_.qosCounterConfig->intfOutputPolicingCounterUpdateRequestTimeIs(now());
   in_.qosCounterConfig->intfControlPlanePolicingCounterUpdateRequestTimeIs(now());
   p.intfPolicers.updateIntfPolicingCounters();
}

// Map type 0 comes from the slice directory with the CoPP tables (packets
// only, but at start-up), and from the ACL slices (at start-up only when a
// dynamic class-map asks for it); the other map types from the ACL slices.
// One fold per map type, so that each class's rates average at once all it
// grew. At start-up versions are not compared and policer counts are
// raised to the hardware's rather than grown.
void CounterPollSm::Collaborators::foldMapType(Qos::MapType type, FoldKind kind,
                                               bool keepAbsentPolicers, bool dynamicCopp,
                                               Pelko::String const* onlyPmap) {
   bool const startUp = kind == FoldKind::startUp;
   bool const controlPlane = type == Qos::MapType::mapControlPlane_;
   if (startUp && !controlPlane && type != Qos::MapType::mapQos_ && type != Qos::MapType::mapPdp_)
      return;
   bool const aclSlices = !(startUp && controlPlane && !dynamicCopp);
   updateCountersFromHw({.status = *in.status,
                         .shadow = *in.shadow,
                         .mapType = type,
                         .slices = controlPlane ? in.sliceHwStatusDir.ptr() : nullptr,
                         .sliceBytes = startUp,
                         .copp = controlPlane ? in.coppCounterTobrinTables.ptr() : nullptr,
                         .aclSlices = aclSlices ? in.aclSliceHwStatusDir.ptr() : nullptr,
                         .twinSlices = controlPlane ? in.sliceHwStatusDir.ptr() : nullptr,
                         .twinAclSlices = controlPlane ? in.aclSliceHwStatusDir.ptr() : nullptr,
                         .ignoreVersion = kind != FoldKind::tick,
                         .policerDelta = !startUp,
                         .keepAbsentPolicers = keepAbsentPolicers,
                         .perIntfCounter = in.status->perIntfCounter(),
                         // A clear's fold leaves the rates to the polls.
                         .deltaTime = kind == FoldKind::clear ? 0 : intervals.elapsed(type, now()),
                         .loadInterval = in.config->loadInterval().val(),
                         .onlyPmap = onlyPmap,
                         .walks = &walks});
}

// A clear that comes without a poll (a commit, a service policy) would
// otherwise move the baselines past what grew since the last poll, and the
// running totals, which no clear resets, would never get it. Versions are
// not compared: a commit's clear comes before the slices have programmed
// the new version, and what they counted under the old one is growth all
// the same.
void CounterPollSm::Collaborators::foldBeforeClear(Qos::MapType type,
                                                   Pelko::String const& pmapName) {
   if (!in.hwStatus || !in.hwStatus->hwInitialized() || !countersReady(in, "clearCounters")) return;
   foldMapType(type, FoldKind::clear, in.aclHwStatus->keepAbsentPolicers(), true, &pmapName);
}

bool countersReady(CounterPollInputs const& in, char const* op) {
   char const* missing = !in.status             ? "qos/status"
                         : !in.shadow           ? "qos/shadow"
                         : !in.config           ? "qos/config"
                         : !in.aclHwStatus      ? "ACL hardware status"
                         : !in.qosCounterConfig ? "qos/counterConfig/qos"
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
         parts_->clears.clearCounters(type, name);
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
   parts_->intfPolicers.clearDirection(dir);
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
   if (policingConfig) parts_->reactors.follow(*policingConfig, zombie());
}

Pelko::Ptr<Qos::PolicingConfig const> CounterPollSm::policingConfigDel() {
   auto held = policingConfig();
   inputIs(policingConfig_, Pelko::Ptr<Qos::PolicingConfig const>());
   return held;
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
   parts_->reactors.notificationActiveIs(active);
   if (runningCmapCounterSm_) runningCmapCounterSm_->hasNotificationActiveIs(active);
}

void CounterPollSm::onZombie(bool zombie) {
   if (timer_) timer_->kivDoZombieReactors(zombie);
   parts_->reactors.zombieIs(zombie);
}

}  // namespace Qos::Agent
