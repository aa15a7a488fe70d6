/*
 * Keeps one per-input machine for each input in the directory and sends changes of the directory,
 * the resolved configuration, the hardware configuration and the hardware status to the selections
 * and merges that depend on them. Start-up walks the directory once before the selector counts as
 * initialized and once after, inside a single pruning run. Directory events later take the same
 * by-name path as that walk. The routes drop events once the selector is a zombie, and tear-down
 * relies on this mark being set before the machines go.
 */
#include "Qos/Input/InputSelectorSm.h"

#include <ostream>
#include <utility>

#include "Qos/Input/InputAssert.h"
#include "Qos/Input/InputTrace.h"
#include "platform/Pelko/Assert.h"

namespace Qos::Agent {

namespace {

constexpr char owner[] = "Qos::Agent::InputSelectorSm";

// One per-input machine per input of the directory; a machine made for
// another entity under the same name is retired and a new one made.
struct InputConfigRules {
   static constexpr ChildAttr attr{"inputConfigSm", owner};
   static bool madeWith(InputConfigSm const& sm, Pelko::Ptr<Qos::Input::Config const> const& input,
                        InputSelectorSm const& selector) {
      return sm.inputSelectorSm() == &selector && sm.inputConfig() == input;
   }
   static Pelko::Ptr<InputConfigSm> make(Pelko::Ptr<Qos::Input::Config const> const& input,
                                         InputSelectorSm& selector) {
      return InputConfigSm::InputConfigSmIs(&selector, input);
   }
   // The leaving machine has the selections it took part in run again, which is why cleanup has
   // nothing left to do.
   static void prepare(InputConfigSm& sm) { sm.doPrepareToDie(); }
   static void cleanup(InputConfigSm&) {}
};

using InputTrace::selectorForm;
using InputTrace::tracer;

}  // namespace

Pelko::Ptr<InputSelectorSm> InputSelectorSm::InputSelectorSmIs(
    Pelko::Ptr<Kiv::Dir const> const& inputDir, Pelko::Ptr<Qos::Config> const& config,
    Pelko::Ptr<Qos::Input::Config const> const& cliConfig,
    Pelko::Ptr<Qos::HwConfig const> const& hwConfig,
    Pelko::Ptr<Qos::CounterConfig> const& qosCounterConfig,
    Pelko::Ptr<Qos::HwStatus const> const& hwStatus, Runa::TaskScheduler* servicePolicyScheduler) {
   return switchedOn(inputDir, config, cliConfig, hwConfig, qosCounterConfig, hwStatus,
                     servicePolicyScheduler);
}

Pelko::Ptr<InputSelectorSm> inputSelectorSmFactory(
    Pelko::Ptr<Kiv::Dir const> const& inputDir, Pelko::Ptr<Qos::Config> const& config,
    Pelko::Ptr<Qos::Input::Config const> const& cliConfig,
    Pelko::Ptr<Qos::HwConfig const> const& hwConfig,
    Pelko::Ptr<Qos::CounterConfig> const& qosCounterConfig,
    Pelko::Ptr<Qos::HwStatus const> const& hwStatus, Runa::TaskScheduler* servicePolicyScheduler) {
   return InputSelectorSm::InputSelectorSmIs(inputDir, config, cliConfig, hwConfig,
                                             qosCounterConfig, hwStatus, servicePolicyScheduler);
}

// Every input's machine is made before the start-up replay, which then
// finds them all in place.
InputSelectorSm::InputSelectorSm(Pelko::Ptr<Kiv::Dir const> const& inputDir,
                                 Pelko::Ptr<Qos::Config> const& config,
                                 Pelko::Ptr<Qos::Input::Config const> const& cliConfig,
                                 Pelko::Ptr<Qos::HwConfig const> const& hwConfig,
                                 Pelko::Ptr<Qos::CounterConfig> const& qosCounterConfig,
                                 Pelko::Ptr<Qos::HwStatus const> const& hwStatus,
                                 Runa::TaskScheduler* servicePolicyScheduler)
    : inputDir_(inputDir),
      config_(config),
      cliConfig_(cliConfig),
      hwConfig_(hwConfig),
      qosCounterConfig_(qosCounterConfig),
      hwStatus_(hwStatus),
      servicePolicyScheduler_(servicePolicyScheduler) {
   // Set before start-up, which can already make entries. The maker is the selection that made the
   // entry and is not run again from here: for pfcPort on a fabric interface only the fabric DLB
   // selection runs, on another interface nothing; for fabricPfcDlb only the PFC port selection
   // runs.
   pruning_.madeIs([this](Plexa::IntfId const& intf, IntfConfigPruning::Maker maker) {
      using Maker = IntfConfigPruning::Maker;
      if (maker != Maker::fabricPfcDlb && Plexa::FabricIntfId::isFabricIntfId(intf))
         intfSelection_.doFindBestFabricPfcDlb(intf);
      if (maker != Maker::pfcPort) merges_.pfcPort.doFindBestPfcPortConfig(intf);
   });
   startUp([&] {
      // One run spans both steps, so it closes only after handleInitialized has finished its
      // selections.
      IntfConfigPruning::Run const run(&pruning_);
      // This pass still sees initialized() as false and also makes the backlog task;
      // handleInitialized repeats it with the flag set.
      handleInput();
      handleInitialized();
   });
}

// The machines go while every input is still in the directory, so that
// the resolved configuration stays as it is; the selector is a zombie by
// then, so that their going chooses nothing.
InputSelectorSm::~InputSelectorSm() {
   tearingDown_ = true;
   tearDown([&] {
      kivDoZombieReactors(true);
      // The backlog task is still in place while the machines go; it is dropped after them.
      inputConfigSm_.delAll();
      servicePolicyBacklogSmDel();
   });
}

// The backlog task is tested because it does not exist before the first handleInput() nor after
// its removal.
void InputSelectorSm::onNotificationActive(bool active) {
   inputConfigSm_.notificationActiveIs(active);
   if (servicePolicyBacklogSm_) servicePolicyBacklogSm_->hasNotificationActiveIs(active);
}

// Runs once; the assertion guards against a second call. Stale service policies are cleaned up
// while the flag is still unset, and the flag is set before the directory is walked again. The
// closing call is the one the hardware configuration's route makes on a version time change, so
// start-up and later changes share that routine.
void InputSelectorSm::handleInitialized() {
   InputTrace::named(6, selectorForm, "handleInitialized");
   QOS_INPUT_ASSERT(!initialized(), "!initialized()");
   servicePolicySelection_.cleanupStaleSpConfig();
   initialized_ = true;
   pruning_.doUpdateIntf();
   handleInput();
   merges_.ecnCounter.doFindBestEcnIntfQueueCounterConfig();
   servicePolicySelection_.handleConfigVersionUpdateTime();
}

void InputSelectorSm::handleInput() {
   InputTrace::named(6, selectorForm, "handleInput");
   // Made on the first call and found in place by later ones. This precedes the directory test, so
   // the task exists even for a selector without a directory.
   if (!servicePolicyBacklogSm_) {
      TRACE_AT(tracer(), 6, "Initializing backlogSm in handleInput");
      servicePolicyBacklogSmIs(Pelko::Ptr<Runa::TaskScheduler>(servicePolicyScheduler_), 3,
                               "Finding the service policy with the highest priority", this);
   }
   if (!inputDir_) return;
   // Only the names are taken from the walk; handleInput(name) looks each entity up again as an
   // input configuration.
   inputDir_->entityPtrIteratorConst(
       [&](std::string const& name, Pelko::Ptr<Kiv::Entity> const&) { handleInput(name); });
}

// Works from what the directory holds now, not from what an event reported, so arrival, departure
// and replacement need no separate paths. Without a directory the input is null.
void InputSelectorSm::handleInput(std::string const& name) {
   if (tracer().enabled(6)) {
      tracer().text(6, "{}handleInput : inputSrc = {}", selectorForm, name);
      tracer().record(6, "{}handleInput {}", selectorForm, name);
   }
   auto const input = inputDir_ ? inputDir_->entryOf<Qos::Input::Config const>(name) : nullptr;
   inputConfigSm_.follow<InputConfigRules>(name, input, *this);
}

// Only the selector decides whether the existing task is reused. Asking again for the same
// selector with priority 5 answers the task made with priority 3, and the new scheduler, priority
// and name are ignored.
Pelko::Ptr<InputSelectorSm::ServicePolicyBacklogSm> InputSelectorSm::servicePolicyBacklogSmIs(
    Pelko::Ptr<Runa::TaskScheduler> const& taskScheduler, Runa::TaskPriority taskPriority,
    Pelko::String const& taskName, InputSelectorSm* inputSelectorSm) {
   if (servicePolicyBacklogSm_ && servicePolicyBacklogSm_->inputSelectorSm() == inputSelectorSm)
      return servicePolicyBacklogSm_;
   auto made = ServicePolicyBacklogSm::ServicePolicyBacklogSmIs(taskScheduler, taskPriority,
                                                                taskName, inputSelectorSm);
   // The new task is in the member before the old one is switched off.
   if (auto const old = std::exchange(servicePolicyBacklogSm_, made))
      old->hasNotificationActiveIs(false);
   return made;
}

Pelko::Ptr<InputSelectorSm::ServicePolicyBacklogSm> InputSelectorSm::servicePolicyBacklogSmDel() {
   // Taken out of the member first, so the selector no longer holds the task while it is being
   // detached. The caller receives it, or null when there was none.
   auto task = std::move(servicePolicyBacklogSm_);
   if (!task) return task;
   // Whoever keeps the task must not reach this selector through it.
   task->hasNotificationActiveIs(false);
   task->inputSelectorSmIs(nullptr);
   return task;
}

// Routes --------------------------------------------------------------------

// An entry of the directory came, went or was replaced.
template <>
void InputSelectorSm::Route<Kiv::Dir>::deliver(InputSelectorSm& sm, Pelko::FieldId attr,
                                               void const* key) {
   if (sm.zombie()) return;
   struct Hooks {
      InputSelectorSm& sm;
      void onEntry(std::string const& entry) {
         // Copied because the key belongs to the notifier, and handling the change can make or
         // retire machines while the name is still in use.
         std::string const name = entry;
         IntfConfigPruning::Run const run(&sm.pruning());
         sm.handleInput(name);
      }
   } hooks{sm};
   Kiv::Dir::kivDispatch(hooks, attr, key);
}

template <>
void InputSelectorSm::Route<Qos::Config>::deliver(InputSelectorSm& sm, Pelko::FieldId attr,
                                                  void const* key) {
   if (sm.zombie()) return;
   struct Hooks {
      InputSelectorSm& sm;
      // The only attribute of the resolved configuration followed here; the name is copied so that
      // it outlasts changes made during the selection.
      void onTcToCosNamedMap(Qos::TcToCosMapName const& map) {
         Qos::TcToCosMapName const name = map;
         sm.intfSelection().doFindBestTcToCosNamedMapOnConfigChange(name);
      }
   } hooks{sm};
   Qos::Config::kivDispatch(hooks, attr, key);
}

template <>
void InputSelectorSm::Route<Qos::HwConfig>::deliver(InputSelectorSm& sm, Pelko::FieldId attr,
                                                    void const* key) {
   if (sm.zombie()) return;
   struct Hooks {
      InputSelectorSm& sm;
      void onConfigVersionUpdateTime() {
         sm.servicePolicySelection().handleConfigVersionUpdateTime();
      }
   } hooks{sm};
   Qos::HwConfig::kivDispatch(hooks, attr, key);
}

template <>
void InputSelectorSm::Route<Qos::HwStatus>::deliver(InputSelectorSm& sm, Pelko::FieldId attr,
                                                    void const* key) {
   if (sm.zombie()) return;
   struct Hooks {
      InputSelectorSm& sm;
      // Not an attribute hook but the shared step of the three ECN hooks below: each can affect
      // any interface, so the tx-queue merge runs without one. Hardware initialization has its own
      // variant of the merge.
      void txQueues() { sm.merges().txQueue.doFindBestIntfTxQueueConfig(); }
      void onHwInitialized() { sm.merges().txQueue.doFindBestIntfTxQueueConfigOnHwChange(); }
      void onEcnWredExclusive() { txQueues(); }
      void onEcnDelayConfigSupported() { txQueues(); }
      void onEcnDelayConfigExclusive() { txQueues(); }
      // The cos that changed is ignored: a change for cos 5 chooses the whole map again, just as
      // one for cos 0 does.
      void onDefaultCosToTcMap(Qos::Cos const&) { sm.merges().cosToTcMap.doFindBestInputConfig(); }
   } hooks{sm};
   Qos::HwStatus::kivDispatch(hooks, attr, key);
}

// The pointer is not read, so a null selector prints the same form.
std::ostream& operator<<(std::ostream& os, InputSelectorSm const*) {
   return os << selectorForm;
}

// A null machine prints the usual form with an empty name instead of being dereferenced.
std::ostream& operator<<(std::ostream& os, InputConfigSm const* sm) {
   return os << (sm ? sm->printedForm() : std::string("InputConfigSm(  )::"));
}

}  // namespace Qos::Agent
