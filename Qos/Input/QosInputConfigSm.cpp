/*
 * Keeps one input's configuration followed and turns its changes into new selections for the
 * resolved output. Construction subscribes, replays the input's entries into reactors and ends
 * with handleInitialized; after that inputConfigDispatch receives each change and either updates a
 * reactor or runs a selection again. The reactors call back into the forwarders here, which hand
 * the interface on to the selector held in inputSelectorSm_. The destructor depends on raising the
 * zombie mark while selector and input are still set.
 */
#include "Qos/Input/QosInputConfigSm.h"

#include <exception>

#include "Qos/Input/InputAssert.h"
#include "Qos/Input/InputTrace.h"
#include "Qos/Input/QosInputEcnCounterReactor.h"
#include "Qos/Input/QosInputSelectorSm.h"
#include "Qos/Sm/SmDispatch.h"
#include "platform/Pelko/Assert.h"

namespace Qos::Agent {

namespace {

constexpr char owner[] = "Qos::Agent::InputConfigSm";

using InputTrace::tracer;

}  // namespace

Pelko::Ptr<InputConfigSm> InputConfigSm::InputConfigSmIs(
    InputSelectorSm* inputSelectorSm, Pelko::Ptr<Qos::Input::Config const> const& inputConfig) {
   auto sm = Pelko::make<InputConfigSm>(inputSelectorSm, inputConfig);
   sm->hasNotificationActiveIs(true);
   return sm;
}

// Replays the input: the global cos-to-traffic-class map, then a reactor
// for every interface entry and every ECN counter entry, each running the
// selections and merges of its interface.
InputConfigSm::InputConfigSm(InputSelectorSm* inputSelectorSm,
                             Pelko::Ptr<Qos::Input::Config const> const& inputConfig)
    : inputSelectorSm_(inputSelectorSm),
      inputConfig_(inputConfig),
      printedForm_("InputConfigSm( " + name() + " )::") {
   // Made subscribed, with reactors that are switched on as they are made.
   subscriptionIs(inputConfigSub_, inputConfig_, &inputConfigDispatch, true);
   notificationActiveFlagIs(true);
   doFindBestCosToTcMap();
   if (inputConfig_) {
      inputConfig_->servicePolicyConfigForEach(
          [&](Qos::ServicePolicyKey const&, Pelko::Ptr<Qos::ServicePolicyConfig const> const& e) {
             servicePolicyConfigIs(e);
          });
      inputConfig_->intfConfigForEach(
          [&](Plexa::IntfId const&, Pelko::Ptr<Qos::IntfConfig const> const& entry) {
             intfConfigIs(entry);
          });
      policing_.policingConfigIs(inputConfig_->policingConfig());
      inputConfig_->ecnIntfCounterConfigForEach(
          [&](Plexa::IntfId const&, Pelko::Ptr<Qos::EcnIntfCounterConfig const> const& entry) {
             ecnIntfCounterConfigIs(entry);
          });
   }
   // Comes last, because its policing sync works on the policing configuration taken in above.
   handleInitialized();
}

// The zombie mark runs the clean-up of every interface of the input before
// the reactors lose their owner.
InputConfigSm::~InputConfigSm() {
   try {
      // Notifications stop first, so no change is dispatched into a half-dismantled machine. The
      // mark follows while inputSelectorSm_ and inputConfig_ are still set, because each interface
      // clean-up goes through the selector. Only then are owners cleared and reactors deleted, and
      // inputConfig_ is released last since ending the subscription still names it.
      hasNotificationActiveIs(false);
      kivDoZombieReactors(true);
      subscriptionIs(inputConfigSub_, inputConfig_, &inputConfigDispatch, false);
      policing_.tearDown();
      intfConfig_.ownerClear();
      intfConfig_.delAll();
      servicePolicyConfig_.ownerClear();
      servicePolicyConfig_.delAll();
      ecnIntfCounterConfig_.ownerClear();
      ecnIntfCounterConfig_.delAll();
      inputConfig_.reset();
   } catch (std::exception const& e) {
      Pelko::uncaughtInHandler(__FILE__, __LINE__, e);
   }
}

std::string InputConfigSm::name() const {
   return inputConfig_ ? inputConfig_->name() : std::string();
}

void InputConfigSm::hasNotificationActiveIs(bool active) {
   if (active == notificationActive()) return;
   notificationActiveFlagIs(active);
   bool const wasZombie = zombie();
   // The mark is raised only while the subscriptions switch: a dispatch arriving meanwhile still
   // follows entries but skips the priority and cos-to-traffic-class handlers. The earlier value
   // comes back at the end; left raised, it would make the destructor's kivDoZombieReactors(true)
   // return at once and skip the interface clean-ups.
   zombieFlagIs(true);
   subscriptionIs(inputConfigSub_, inputConfig_, &inputConfigDispatch, active);
   intfConfig_.notificationActiveIs(active);
   servicePolicyConfig_.notificationActiveIs(active);
   policing_.notificationActiveIs(active);
   ecnIntfCounterConfig_.notificationActiveIs(active);
   zombieFlagIs(wasZombie);
}

void InputConfigSm::kivDoZombieReactors(bool zombie) {
   // Only a change of the mark does work. The reactors are told first and the machine's own flag
   // moves last, so during their clean-ups zombie() here still gives the old value.
   if (zombie == this->zombie()) return;
   intfConfig_.zombieIs(zombie);
   servicePolicyConfig_.zombieIs(zombie);
   policing_.zombieIs(zombie);
   ecnIntfCounterConfig_.zombieIs(zombie);
   zombieFlagIs(zombie);
}

void InputConfigSm::handleInitialized() {
   InputTrace::named(6, printedForm_, "handleInitialized");
   QOS_INPUT_ASSERT(!initialized(), "!initialized()");
   initialized_ = true;
   policing_.doInterfacePolicingQosConfigSync();
}

// Runs after the input left the directory, before the machine goes. The
// interface clean-ups of its reactors then merge each of its interfaces.
// Only the input's own interfaces can have lost their content or the last
// input naming them, so only they are pruned: the cost is what the input
// held, not the size of the switch.
void InputConfigSm::doPrepareToDie() {
   TRACE_AT(tracer(), 6, "{}doPrepareToDie", printedForm_);
   if (!inputSelectorSm_) return;
   IntfConfigPruning::Run const run(pruning());
   if (inputConfig_) inputSelectorSm_->pruning().doUpdateIntf(*inputConfig_);
   inputSelectorSm_->merges().cosToTcMap.doFindBestInputConfig();
}

// While the selector itself is torn down every input is still there: the
// selections would write what the output holds already.
void InputConfigSm::doPrepareToDie(Plexa::IntfId intf) {
   // The interface reactor calls this whenever its mark changes, before its own flag moves. One
   // pruning run stays open across all the steps: pruning update, merges, per-interface
   // selections, then the ECN counter choice.
   InputTrace::colonText(6, printedForm_, "doPrepareToDie", intf);
   InputSelectorSm* const selector = inputSelectorSm_;
   if (!selector || selector->zombie()) return;
   IntfConfigPruning::Run const run(&selector->pruning());
   selector->pruning().doUpdateIntf(intf);
   selector->merges().mergeIntf(intf);
   selector->intfSelection().selectAll(intf);
   selector->merges().ecnCounter.doFindBestEcnIntfQueueCounterConfig(intf);
}

// A new priority can change the winner only on interfaces this input configures, so just those
// with reactors are visited. ECN counter entries get their own loop because an interface can have
// one without having an interface entry.
void InputConfigSm::handleIntfConfigPriority() {
   InputTrace::named(6, printedForm_, "handleIntfConfigPriority");
   InputSelectorSm* const selector = inputSelectorSm_;
   if (!selector) return;
   intfConfig_.forEach([&](Plexa::IntfId const& intf, NestedSm_IntfConfig&) {
      selector->merges().mergeIntf(intf);
      selector->intfSelection().selectAll(intf);
   });
   if (inputConfig_)
      selector->servicePolicySelection().doFindBestServicePolicyConfig(*inputConfig_);
   ecnIntfCounterConfig_.forEach([&](Plexa::IntfId const& intf, NestedSm_EcnIntfCounterConfig&) {
      selector->merges().ecnCounter.doFindBestEcnIntfQueueCounterConfig(intf);
   });
}

// Looks at what the input holds now, not at what kind of change was reported: an entry that is
// present is followed, whether new or replaced, and a missing one loses its reactor.
void InputConfigSm::handleIntfConfig(Plexa::IntfId const& intf) {
   if (!inputConfig_) return;
   if (auto const entry = inputConfig_->intfConfig(intf)) {
      intfConfigIs(entry);
   } else {
      intfConfigDel(intf);
   }
}

Pelko::Ptr<InputConfigSm::NestedSm_IntfConfig> InputConfigSm::intfConfigIs(
    Pelko::Ptr<Qos::IntfConfig const> const& cfg) {
   nonNullArg(cfg, {"intfConfig", owner});
   auto reactor = intfConfig_.is(cfg->intfId(), cfg, zombie(),
                                 [&] { return Pelko::make<NestedSm_IntfConfig>(cfg, this); });
   // A reactor that joins a machine already marked gets the mark here; when both marks agree the
   // call returns at once.
   reactor->kivDoZombieReactors(zombie());
   return reactor;
}

Pelko::Ptr<Qos::IntfConfig const> InputConfigSm::intfConfigDel(Plexa::IntfId const& intf) {
   return intfConfig_.take(intf);
}

void InputConfigSm::intfConfigDelAll() {
   intfConfig_.delAll();
}

// Called by an interface reactor when it starts to follow an entry. The three merges come first;
// then a single view of the interface is built and handed to each selection in the list, while the
// forwarders below pass only the interface.
void InputConfigSm::selectAll(Plexa::IntfId intf) {
   if (!inputSelectorSm_) return;
   IntfConfigPruning::Run const run(pruning());
   doFindBestIntfTxQueueConfig(intf);
   doFindBestIntfSchedulerGroupConfig(intf);
   doFindBestPfcPortConfig(intf);
   IntfSelection& selection = inputSelectorSm_->intfSelection();
   auto v = selection.view(intf);
#define QOS_INPUT_FORWARD(attribute, routine, trace, level) \
   InputTrace::trace(level, printedForm_, #routine, intf);  \
   selection.routine(v);
   QOS_INPUT_INTF_SELECTIONS(QOS_INPUT_FORWARD)
#undef QOS_INPUT_FORWARD
}

IntfConfigPruning* InputConfigSm::pruning() const {
   return inputSelectorSm_ ? &inputSelectorSm_->pruning() : nullptr;
}

// A forwarder writes its trace line even without a selector and then does nothing more. An
// attribute change thus travels from the interface reactor's hook to the forwarder of that routine
// and on to the selection of the same name.
#define QOS_INPUT_FORWARDER_DEFINE(attribute, routine, trace, level)         \
   void InputConfigSm::routine(Plexa::IntfId intf) {                         \
      InputTrace::trace(level, printedForm_, #routine, intf);                \
      if (inputSelectorSm_) inputSelectorSm_->intfSelection().routine(intf); \
   }
QOS_INPUT_INTF_SELECTIONS(QOS_INPUT_FORWARDER_DEFINE)
#undef QOS_INPUT_FORWARDER_DEFINE

// The interface entries are followed also while the machine is a zombie;
// the priority is not.
void InputConfigSm::inputConfigDispatch(Pelko::Publisher const*, Pelko::Subscriber* subscriber,
                                        Pelko::FieldId attr, void const* key, void const*) {
   auto* sm = static_cast<InputConfigSm*>(subscriber->owner());
   // Opened before the switch, so that the work of the handlers and their reactors falls within
   // this run.
   IntfConfigPruning::Run const run(sm->pruning());
   switch (attr) {
      case Qos::Input::Config::Attr::intfConfig: {
         Plexa::IntfId const intf = keyOf<Plexa::IntfId>(key);
         runGuarded(sm, [&](InputConfigSm& s) { s.handleIntfConfig(intf); });
         break;
      }
      case Qos::Input::Config::Attr::servicePolicyConfig: {
         Qos::ServicePolicyKey const spKey = keyOf<Qos::ServicePolicyKey>(key);
         runGuarded(sm, [&](InputConfigSm& s) { s.handleServicePolicyConfig(spKey); });
         break;
      }
      case Qos::Input::Config::Attr::policingConfig:
         runGuarded(sm, [](InputConfigSm& s) {
            s.policing().policingConfigIs(s.inputConfig()->policingConfig());
         });
         break;
      case Qos::Input::Config::Attr::intfConfigPriority:
         if (!sm->zombie()) runGuarded(sm, [](InputConfigSm& s) { s.handleIntfConfigPriority(); });
         break;
      case Qos::Input::Config::Attr::ecnIntfCounterConfig: {
         Plexa::IntfId const intf = keyOf<Plexa::IntfId>(key);
         runGuarded(sm, [&](InputConfigSm& s) { s.handleEcnIntfCounterConfig(intf); });
         break;
      }
      // The input's overall priority and its map both bear on which map wins, so they share one
      // handler. The intfConfigPriority above is a separate value, for the per-interface choices.
      case Qos::Input::Config::Attr::configPriority:
      case Qos::Input::Config::Attr::cosToTcMap:
         if (!sm->zombie()) runGuarded(sm, [](InputConfigSm& s) { s.doFindBestCosToTcMap(); });
         break;
      default:
         break;
   }
}

}  // namespace Qos::Agent
