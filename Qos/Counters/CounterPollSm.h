#pragma once
// The counter poller: every counterPollPeriod, from the end of the last
// poll, it folds each slice's class, policer and interface-policer counters
// into the QoS status by their growth over the baseline in "qos/shadow",
// and clears on request by moving the baseline. It is a coordinator: the
// inputs, the timer, the order of a poll and the routing of requests are
// its own; each concern lives in a collaborator (CounterPollSmCollaborators.h,
// which only its own units include), reached directly by those who ask it.
#include <memory>

#include "Qos/Counters/CounterPollInputs.h"
#include "Qos/Sm/InputRows.h"
#include "Qos/Sm/QosExport.h"
#include "Qos/Sm/SmInput.h"
#include "Qos/Sm/SmLifecycle.h"
#include "model/InterfacePolicing/Enums.h"
#include "model/Qos/IntfPairKey.h"
#include "model/Qos/PolicingEntities.h"
#include "platform/Kiv/Clock.h"
#include "platform/Pelko/Ptr.h"

namespace Qos::Agent {

class CounterClears;
class CounterPollTimer;
class IntfPolicerCounters;
class IntfPolicerReactors;
class RunningCmapCounterSm;
class ShadowSlices;

class CounterPollSm final : public SmLifecycle<CounterPollSm> {
public:
   using Inputs = CounterPollInputs;
   using PolicerDir = InterfacePolicing::PolicerDir;

   static constexpr Pelko::Duration defaultCounterPollPeriod = 10.0;

   // Constructs the poller, which runs its start-up pass, and switches it on.
   static Pelko::Ptr<CounterPollSm> CounterPollSmIs(Inputs const& inputs);

   explicit CounterPollSm(Inputs const& inputs);
   ~CounterPollSm() override;

   Inputs const& inputs() const { return in_; }
   bool initialized() const { return initialized_; }
   Pelko::Duration counterPollPeriod() const { return counterPollPeriod_; }
   Pelko::Ptr<CounterPollTimer> const& timer() const { return timer_; }
   Pelko::Ptr<Qos::PolicingConfig const> const& policingConfig() const {
      return policingConfig_.get();
   }
   Pelko::Ptr<RunningCmapCounterSm> const& runningCmapCounterSm() const {
      return runningCmapCounterSm_;
   }
   // The collaborators; the clears answer the policy-map machines.
   CounterClears& clears();
   ShadowSlices& shadowSlices();
   IntfPolicerCounters& intfPolicers();
   IntfPolicerReactors& intfPolicerReactors();

   void handleInitialized();  // the start-up pass, once
   // One poll; while the hardware is not initialised it only re-arms.
   void handleTimer();
   // The timer follows `clock` (made, and a poll at once, when new).
   void timerIs(Pelko::Ptr<Kiv::Clock const> const& clock);
   Pelko::Ptr<Kiv::Clock const> timerDel();

   // The command line's clears: a poll, then every policy-map of the type.
   void handleClearCounters(Qos::MapType type);
   void handleClearIntfPolicingCounters(PolicerDir dir);
   // Whether a dynamic control-plane class-map is configured (start-up).
   bool dynamicCoppConfigPresent();

   // Every interface-policer configuration entry has its reactor.
   void policingConfigIs(Pelko::Ptr<Qos::PolicingConfig const> const& policingConfig);
   Pelko::Ptr<Qos::PolicingConfig const> policingConfigDel();

   // The running-counter tree on `status`: kept when made on it.
   Pelko::Ptr<RunningCmapCounterSm> runningCmapCounterSmIs(Pelko::Ptr<Qos::Status> const& status);
   Pelko::Ptr<RunningCmapCounterSm> runningCmapCounterSmDel();

   void onNotificationActive(bool active);
   void onZombie(bool zombie);

private:
   struct Collaborators;
   // Each input's generated hooks, calling the collaborator that handles a
   // change (CounterPollSmHooks.cpp).
   struct CliHooks;
   struct ConfigHooks;
   struct StatusHooks;
   struct SliceDirHooks;
   struct PolicingConfigHooks;
   template <class Typed>
   struct Route {
      static void deliver(CounterPollSm& sm, Pelko::FieldId attr, void const* key);
   };
   template <auto slot, class Hooks, Delivery when = Delivery::unlessZombie>
   using Row = InputRowVia<slot, Route<InputRow<slot, Hooks, when>>>;

   void poll();  // the request and fold part of a poll
   void timeMinIs(Pelko::Duration t);

   Inputs in_;
   SmInput<Qos::CounterConfig const> cliCounterConfig_;
   SmInput<Qos::Config const> config_;
   SmInput<Qos::Status> status_;
   SmInput<Kiv::Dir const> sliceHwStatusDir_;
   SmInput<Kiv::Dir const> aclSliceHwStatusDir_;
   SmInput<Kiv::Dir const> intfPolicingHwStatusDir_;
   SmInput<Qos::PolicingConfig const> policingConfig_;
   std::unique_ptr<Collaborators> const parts_;
   Pelko::Ptr<CounterPollTimer> timer_;
   Pelko::Duration counterPollPeriod_ = defaultCounterPollPeriod;
   Pelko::Ptr<RunningCmapCounterSm> runningCmapCounterSm_;
   bool initialized_ = false;

public:
   using Rows =
       InputRows<Row<&CounterPollSm::cliCounterConfig_, CliHooks>,
                 Row<&CounterPollSm::config_, ConfigHooks, Delivery::always>,
                 Row<&CounterPollSm::status_, StatusHooks>,
                 Row<&CounterPollSm::sliceHwStatusDir_, SliceDirHooks>,
                 Row<&CounterPollSm::aclSliceHwStatusDir_, SliceDirHooks>,
                 Row<&CounterPollSm::intfPolicingHwStatusDir_, SliceDirHooks>,
                 Row<&CounterPollSm::policingConfig_, PolicingConfigHooks, Delivery::always>>;
};

QOS_EXPORT Pelko::Ptr<CounterPollSm> counterPollSmFactory(CounterPollSm::Inputs const& inputs);

}  // namespace Qos::Agent
