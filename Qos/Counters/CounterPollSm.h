#pragma once
// The counter poller: every counterPollPeriod, measured from the end of the
// previous poll on the agent's clock, it asks the hardware agents for fresh
// counters, folds each slice's class, policer and interface-policer
// counters into the QoS status by their growth over the baseline in
// "qos/shadow", and computes the rates; it keeps the baseline's slices in
// step with the hardware's, and clears on request (the command line, a
// policy-map commit, a service policy) by moving the baseline. It is the
// coordinator of that work: the inputs, the timer, the order of a poll and
// the routing of requests are its own; each concern lives in a
// collaborator.
#include "Qos/Counters/CounterClears.h"
#include "Qos/Counters/CounterPollInputs.h"
#include "Qos/Counters/FoldIntervals.h"
#include "Qos/Counters/IntfPolicerCounters.h"
#include "Qos/Counters/IntfPolicerReactors.h"
#include "Qos/Counters/PerIntfWalks.h"
#include "Qos/Counters/PolicyMapCounters.h"
#include "Qos/Counters/ShadowSlices.h"
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/QosExport.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "platform/Kiv/Clock.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

class RunningCmapCounterSm;

class CounterPollSm final : public SmLifecycle<CounterPollSm>,
                            public PolicyMapCounters,
                            private IntfPolicerClearOwner,
                            private ClearFold {
public:
   using Inputs = CounterPollInputs;
   using PolicerDir = InterfacePolicing::PolicerDir;

   // The poll timer: runs its poller's tick when the clock reaches the
   // armed time, and once when it is bound to a clock.
   class KivTimer final : public Kiv::Clock::NotifieeConst {
   public:
      explicit KivTimer(CounterPollSm* owner) : owner_(owner) {}
      void onAttribute(Pelko::FieldId attr, void const* key) override;
      void kivDoZombieReactors(bool zombie) override;
      CounterPollSm* owner() const { return owner_; }
      void ownerIs(CounterPollSm* owner) { owner_ = owner; }

   protected:
      void onNotifier() override;

   private:
      CounterPollSm* owner_;
   };

   static constexpr Pelko::Duration defaultCounterPollPeriod = 10.0;

   // Constructs the poller, which runs its start-up pass (a fold with the
   // start-up rules and a first poll), and switches it on.
   static Pelko::Ptr<CounterPollSm> CounterPollSmIs(Inputs const& inputs);

   explicit CounterPollSm(Inputs const& inputs);
   ~CounterPollSm() override;

   Inputs const& inputs() const { return in_; }
   bool initialized() const { return initialized_; }
   Pelko::Duration counterPollPeriod() const { return counterPollPeriod_; }
   Pelko::Ptr<KivTimer> const& timer() const { return timer_; }
   Pelko::Ptr<Qos::PolicingConfig const> const& policingConfig() const {
      return policingConfig_.get();
   }
   Pelko::Ptr<RunningCmapCounterSm> const& runningCmapCounterSm() const {
      return runningCmapCounterSm_;
   }
   IntfPolicerReactors& intfPolicerReactors() { return reactors_; }

   // The start-up pass, once.
   void handleInitialized();
   // One poll; while the hardware is not initialised it only re-arms.
   void handleTimer();
   // The timer follows `clock` (made when there is none, which polls at
   // once); none drops it. timerDel() drops it and returns its clock.
   void timerIs(Pelko::Ptr<Kiv::Clock const> const& clock);
   Pelko::Ptr<Kiv::Clock const> timerDel();

   // The command line's clears: a poll, then every policy-map of the map
   // type cleared, the timer disarmed meanwhile.
   void handleClearCounters(Qos::MapType type);
   void handleClearCoppCounters() { handleClearCounters(Qos::MapType::mapControlPlane_); }
   void handleClearPolicyQosCounters() { handleClearCounters(Qos::MapType::mapQos_); }
   void handleClearPdpCounters() { handleClearCounters(Qos::MapType::mapPdp_); }
   void handleClearIntfPolicingCounters(PolicerDir dir);
   // Whether a control-plane class-map of a dynamic type is configured, so
   // that the start-up also folds map type 0 from the ACL slices.
   bool dynamicCoppConfigPresent();

   // What the policy-map and service-policy machines call.
   void clearCounters(Qos::MapType type, Pelko::String const& pmapName) override {
      clears_.clearCounters(type, pmapName);
   }
   void updateHwShadow(Qos::MapType type, Pelko::String const& pmapName) override {
      clears_.updateHwShadow(type, pmapName);
   }
   void resetPolicyQosCounters() { clears_.resetPolicyQosCounters(); }

   void handleSlice(Pelko::String const& sliceName) { shadowSlices_.handleSlice(sliceName); }
   void handleSliceStatus(Pelko::String const& sliceName) {
      shadowSlices_.handleSliceStatus(sliceName);
   }

   // The interface-policer configuration followed: every entry has its
   // reactor; none keeps the reactors there are.
   void policingConfigIs(Pelko::Ptr<Qos::PolicingConfig const> const& policingConfig);
   Pelko::Ptr<Qos::PolicingConfig const> policingConfigDel();
   void updateIntfPolicingCounters() { intfPolicers_.updateIntfPolicingCounters(); }
   void handleClearIntfPolicingCountersForIntf(Qos::IntfPairKey const& pair,
                                               PolicerDir dir) override {
      intfPolicers_.handleClearIntfPolicingCountersForIntf(pair, dir);
   }

   // The running-counter tree on `status`: kept when made on it.
   Pelko::Ptr<RunningCmapCounterSm> runningCmapCounterSmIs(Pelko::Ptr<Qos::Status> const& status);
   Pelko::Ptr<RunningCmapCounterSm> runningCmapCounterSmDel();

   void onNotificationActive(bool active);
   void onZombie(bool zombie);

   // How the inputs' changes reach the poller.
   struct CliHooks {
      CounterPollSm& sm;
      void onClearCoppCounters() { sm.handleClearCoppCounters(); }
      void onClearPolicyQosCounters() { sm.handleClearPolicyQosCounters(); }
      void onClearPdpCounters() { sm.handleClearPdpCounters(); }
      void onClearIntfPolicingCounters() {
         sm.handleClearIntfPolicingCounters(PolicerDir::policerDirInput_);
      }
      void onClearIntfOutputPolicingCounters() {
         sm.handleClearIntfPolicingCounters(PolicerDir::policerDirOutput_);
      }
      void onClearIntfControlPlanePolicingCounters() {
         sm.handleClearIntfPolicingCounters(PolicerDir::policerDirCpu_);
      }
   };
   struct ConfigHooks {
      CounterPollSm& sm;
      void onPolicingConfig() {
         auto const& config = sm.in_.config;
         sm.policingConfigIs(config ? config->policingConfig() : nullptr);
      }
   };
   struct StatusHooks {
      CounterPollSm& sm;
      void onPerIntfCounter() { sm.resetPolicyQosCounters(); }
   };
   // A directory entry added or removed.
   struct SliceDirHooks {
      CounterPollSm& sm;
      void onEntry(std::string const& name) { sm.handleSlice(name); }
   };
   struct PolicingConfigHooks {
      CounterPollSm& sm;
      void onIntfPolicer(Qos::IntfPairKey const& key) {
         sm.policingConfigDispatch(PolicerDir::policerDirInput_, key);
      }
      void onIntfPolicerOutput(Qos::IntfPairKey const& key) {
         sm.policingConfigDispatch(PolicerDir::policerDirOutput_, key);
      }
      void onIntfPolicerCpu(Qos::IntfPairKey const& key) {
         sm.policingConfigDispatch(PolicerDir::policerDirCpu_, key);
      }
   };

private:
   void policingConfigDispatch(PolicerDir dir, Qos::IntfPairKey const& key);
   // The request and fold part of a poll.
   void poll();
   enum class FoldKind { startUp, tick, clear };
   void foldMapType(Qos::MapType type, FoldKind kind, bool keepAbsentPolicers,
                    Pelko::String const* onlyPmap = nullptr);
   void foldBeforeClear(Qos::MapType type, Pelko::String const& pmapName) override;
   bool ready(char const* op) const;
   void timeMinIs(Pelko::Duration t);

   Inputs in_;
   SmInput<Qos::CounterConfig const> cliCounterConfig_;
   SmInput<Qos::Config const> config_;
   SmInput<Qos::Status> status_;
   SmInput<Kiv::Dir const> sliceHwStatusDir_;
   SmInput<Kiv::Dir const> aclSliceHwStatusDir_;
   SmInput<Kiv::Dir const> intfPolicingHwStatusDir_;
   SmInput<Qos::PolicingConfig const> policingConfig_;
   ShadowSlices shadowSlices_{in_};
   CounterClears clears_{in_, *this};
   IntfPolicerCounters intfPolicers_{in_};
   FoldIntervals intervals_;
   PerIntfWalks walks_;
   Pelko::Ptr<KivTimer> timer_;
   Pelko::Duration counterPollPeriod_ = defaultCounterPollPeriod;
   IntfPolicerReactors reactors_{*this};
   Pelko::Ptr<RunningCmapCounterSm> runningCmapCounterSm_;
   bool initialized_ = false;

public:
   using Rows =
       InputRows<InputRow<&CounterPollSm::cliCounterConfig_, CliHooks>,
                 InputRow<&CounterPollSm::config_, ConfigHooks, Delivery::always>,
                 InputRow<&CounterPollSm::status_, StatusHooks>,
                 InputRow<&CounterPollSm::sliceHwStatusDir_, SliceDirHooks>,
                 InputRow<&CounterPollSm::aclSliceHwStatusDir_, SliceDirHooks>,
                 InputRow<&CounterPollSm::intfPolicingHwStatusDir_, SliceDirHooks>,
                 InputRow<&CounterPollSm::policingConfig_, PolicingConfigHooks, Delivery::always>>;
};

QOS_EXPORT Pelko::Ptr<CounterPollSm> counterPollSmFactory(CounterPollSm::Inputs const& inputs);

}  // namespace Qos::Agent
