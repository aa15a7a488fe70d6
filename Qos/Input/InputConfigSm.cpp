#include "Qos/Input/InputConfigSm.h"

#include "Qos/Input/EcnIntfCounterConfigReactor.h"
#include "Qos/Input/InputAssert.h"
#include "Qos/Input/InputSelectorSm.h"
#include "Qos/Input/InputTrace.h"
#include "platform/Pelko/Assert.h"

namespace Qos::Agent {

namespace {

constexpr char owner[] = "Qos::Agent::InputConfigSm";

using InputTrace::tracer;

}  // namespace

Pelko::Ptr<InputConfigSm> InputConfigSm::InputConfigSmIs(
    InputSelectorSm* inputSelectorSm, Pelko::Ptr<Qos::Input::Config const> const& inputConfig) {
   return switchedOn(inputSelectorSm, inputConfig);
}

// Replays the input: the global cos-to-traffic-class map, then a reactor
// for every interface entry and every ECN counter entry, each running the
// selections and merges of its interface. The input is followed from the
// start, and the reactors are switched on as they are made.
InputConfigSm::InputConfigSm(InputSelectorSm* inputSelectorSm,
                             Pelko::Ptr<Qos::Input::Config const> const& inputConfig)
    : inputSelectorSm_(inputSelectorSm),
      inputConfig_(inputConfig),
      printedForm_("InputConfigSm( " + name() + " )::") {
   startUp([&] {
      doFindBestCosToTcMap();
      if (auto const& in = inputConfig_.get()) {
         in->servicePolicyConfigForEach([&](Qos::ServicePolicyKey const&,
                                            Pelko::Ptr<Qos::ServicePolicyConfig const> const& e) {
            servicePolicyConfigIs(e);
         });
         in->intfConfigForEach(
             [&](Plexa::IntfId const&, Pelko::Ptr<Qos::IntfConfig const> const& entry) {
                intfConfigIs(entry);
             });
         policing_.policingConfigIs(in->policingConfig());
         in->ecnIntfCounterConfigForEach(
             [&](Plexa::IntfId const&, Pelko::Ptr<Qos::EcnIntfCounterConfig const> const& entry) {
                ecnIntfCounterConfigIs(entry);
             });
      }
      handleInitialized();
   });
}

// The zombie mark runs the clean-up of every interface of the input before
// the reactors lose their owner.
InputConfigSm::~InputConfigSm() {
   tearDown([&] {
      kivDoZombieReactors(true);
      policing_.tearDown();
      intfConfig_.ownerClear();
      intfConfig_.delAll();
      servicePolicyConfig_.ownerClear();
      servicePolicyConfig_.delAll();
      ecnIntfCounterConfig_.ownerClear();
      ecnIntfCounterConfig_.delAll();
   });
}

std::string InputConfigSm::name() const {
   return inputConfig_ ? inputConfig_->name() : std::string();
}

void InputConfigSm::onNotificationActive(bool active) {
   intfConfig_.notificationActiveIs(active);
   servicePolicyConfig_.notificationActiveIs(active);
   policing_.notificationActiveIs(active);
   ecnIntfCounterConfig_.notificationActiveIs(active);
}

void InputConfigSm::onZombie(bool zombie) {
   intfConfig_.zombieIs(zombie);
   servicePolicyConfig_.zombieIs(zombie);
   policing_.zombieIs(zombie);
   ecnIntfCounterConfig_.zombieIs(zombie);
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
   if (inputConfig_) inputSelectorSm_->pruning().doUpdateIntf(*inputConfig_.get());
   inputSelectorSm_->merges().cosToTcMap.doFindBestInputConfig();
}

// While the selector itself is torn down every input is still there: the
// selections would write what the output holds already.
void InputConfigSm::doPrepareToDie(Plexa::IntfId intf) {
   InputTrace::colonText(6, printedForm_, "doPrepareToDie", intf);
   InputSelectorSm* const selector = inputSelectorSm_;
   if (!selector || selector->zombie()) return;
   IntfConfigPruning::Run const run(&selector->pruning());
   selector->pruning().doUpdateIntf(intf);
   selector->merges().mergeIntf(intf);
   selector->intfSelection().selectAll(intf);
   selector->merges().ecnCounter.doFindBestEcnIntfQueueCounterConfig(intf);
}

void InputConfigSm::handleIntfConfigPriority() {
   InputTrace::named(6, printedForm_, "handleIntfConfigPriority");
   InputSelectorSm* const selector = inputSelectorSm_;
   if (!selector) return;
   intfConfig_.forEach([&](Plexa::IntfId const& intf, NestedSm_IntfConfig&) {
      selector->merges().mergeIntf(intf);
      selector->intfSelection().selectAll(intf);
   });
   if (inputConfig_)
      selector->servicePolicySelection().doFindBestServicePolicyConfig(*inputConfig_.get());
   ecnIntfCounterConfig_.forEach([&](Plexa::IntfId const& intf, NestedSm_EcnIntfCounterConfig&) {
      selector->merges().ecnCounter.doFindBestEcnIntfQueueCounterConfig(intf);
   });
}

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
   reactor->kivDoZombieReactors(zombie());
   return reactor;
}

Pelko::Ptr<Qos::IntfConfig const> InputConfigSm::intfConfigDel(Plexa::IntfId const& intf) {
   return intfConfig_.take(intf);
}

void InputConfigSm::intfConfigDelAll() {
   intfConfig_.delAll();
}

void InputConfigSm::selectAll(Plexa::IntfId intf) {
   if (!inputSelectorSm_) return;
   IntfConfigPruning::Run const run(pruning());
   doFindBestIntfTxQueueConfig(intf);
   doFindBestIntfSchedulerGroupConfig(intf);
   doFindBestPfcPortConfig(intf);
   IntfSelection& selection = inputSelectorSm_->intfSelection();
   auto v = selection.view(intf);
#define QOS_INPUT_FORWARD(attribute, Hook, routine, trace, level) \
   InputTrace::trace(level, printedForm_, #routine, intf);        \
   selection.routine(v);
   QOS_INPUT_INTF_SELECTIONS(QOS_INPUT_FORWARD)
#undef QOS_INPUT_FORWARD
}

IntfConfigPruning* InputConfigSm::pruning() const {
   return inputSelectorSm_ ? &inputSelectorSm_->pruning() : nullptr;
}

void InputConfigSm::select(Selection selection, Plexa::IntfId intf) {
   switch (selection) {
#define QOS_INPUT_FORWARDER(attribute, Hook, routine, trace, level)          \
   case Selection::attribute:                                                \
      InputTrace::trace(level, printedForm_, #routine, intf);                \
      if (inputSelectorSm_) inputSelectorSm_->intfSelection().routine(intf); \
      return;
      QOS_INPUT_INTF_SELECTIONS(QOS_INPUT_FORWARDER)
#undef QOS_INPUT_FORWARDER
   }
}

// Routes --------------------------------------------------------------------

// The interface, service-policy and ECN counter entries and the policing
// configuration are followed also while the machine is a zombie; the
// priorities and the global map are not.
template <>
void InputConfigSm::Route<Qos::Input::Config>::deliver(InputConfigSm& sm, Pelko::FieldId attr,
                                                       void const* key) {
   struct Hooks {
      InputConfigSm& sm;
      IntfConfigPruning::Run const run{sm.pruning()};
      void onIntfConfig(Plexa::IntfId const& intf) { sm.handleIntfConfig(Plexa::IntfId(intf)); }
      void onServicePolicyConfig(Qos::ServicePolicyKey const& key) {
         sm.handleServicePolicyConfig(Qos::ServicePolicyKey(key));
      }
      void onPolicingConfig() {
         sm.policing().policingConfigIs(sm.inputConfig()->policingConfig());
      }
      void onIntfConfigPriority() {
         if (!sm.zombie()) sm.handleIntfConfigPriority();
      }
      void onEcnIntfCounterConfig(Plexa::IntfId const& intf) {
         sm.handleEcnIntfCounterConfig(Plexa::IntfId(intf));
      }
      void onConfigPriority() {
         if (!sm.zombie()) sm.doFindBestCosToTcMap();
      }
      void onCosToTcMap(Qos::Cos const&) { onConfigPriority(); }
   } hooks{sm};
   Qos::Input::Config::kivDispatch(hooks, attr, key);
}

template <>
void InputConfigSm::Route<Qos::PolicingConfig>::deliver(InputConfigSm& sm, Pelko::FieldId attr,
                                                        void const* key) {
   using namespace PolicingFamily;
   struct Hooks {
      PolicingReactors& policing;
      void onProfile(Profile::Key const& k) { policing.handleRecord<Profile>(k); }
      void onPolicerInstance(PolicerInstance::Key const& k) {
         policing.handleRecord<PolicerInstance>(k);
      }
      void onPriorityGroupInstance(PriorityGroupInstance::Key const& k) {
         policing.handleRecord<PriorityGroupInstance>(k);
      }
      void onIntfPolicer(Qos::IntfPairKey const& k) { policing.handleRecord<IntfPolicerInput>(k); }
      void onIntfPolicerOutput(Qos::IntfPairKey const& k) {
         policing.handleRecord<IntfPolicerOutput>(k);
      }
      void onIntfPolicerCpu(Qos::IntfPairKey const& k) { policing.handleRecord<IntfPolicerCpu>(k); }
      void onPolicerPktSizeAdjProfile(PktSizeAdjProfile::Key const& name) {
         policing.handlePktSizeAdjProfile(PktSizeAdjProfile::Key(name));
      }
   } hooks{sm.policing()};
   Qos::PolicingConfig::kivDispatch(hooks, attr, key);
}

}  // namespace Qos::Agent
