#include "Qos/Input/PolicingReactors.h"

#include "Qos/Input/PolicingTrace.h"
#include "Qos/Input/QosInputConfigSm.h"
#include "Qos/Input/QosInputSelectorSm.h"
#include "Qos/Sm/SmDispatch.h"

namespace Qos::Agent {

namespace {

using namespace PolicingFamily;

constexpr char owner[] = "Qos::Agent::InputConfigSm";

// The name of each family's reactor collection in the platform's errors.
template <class F>
constexpr std::string_view collName() {
   if constexpr (std::is_same_v<F, Profile>) return "profileConfig";
   if constexpr (std::is_same_v<F, PolicerInstance>) return "policerInstanceConfig";
   if constexpr (std::is_same_v<F, PriorityGroupInstance>) return "priorityGroupInstanceConfig";
   if constexpr (std::is_same_v<F, IntfPolicerInput>) return "intfPolicerConfig";
   if constexpr (std::is_same_v<F, IntfPolicerOutput>) return "intfPolicerOutputConfig";
   if constexpr (std::is_same_v<F, IntfPolicerCpu>) return "intfPolicerCpuConfig";
   if constexpr (std::is_same_v<F, PktSizeAdjProfile>) return "policerPktSizeAdjProfile";
}

}  // namespace

PolicingReactors::PolicingReactors(InputConfigSm& machine) : machine_(machine) {
   sub_.ownerIs(&machine);
}

template <class Fn>
void PolicingReactors::forEachFamily(Fn&& fn) {
   fn.template operator()<Profile>();
   fn.template operator()<PolicerInstance>();
   fn.template operator()<PriorityGroupInstance>();
   fn.template operator()<IntfPolicerInput>();
   fn.template operator()<IntfPolicerOutput>();
   fn.template operator()<IntfPolicerCpu>();
   fn.template operator()<PktSizeAdjProfile>();
}

void PolicingReactors::policingConfigIs(Pelko::Ptr<Qos::PolicingConfig const> const& policing) {
   if (policing == policingConfig_) return;
   subscriptionIs(sub_, policingConfig_, &policingConfigDispatch, false);
   policingConfig_ = policing;
   if (policingConfig_) {
      subscriptionIs(sub_, policingConfig_, &policingConfigDispatch, machine_.notificationActive());
      Qos::PolicingConfig const& followed = *policingConfig_;
      forEachFamily([&]<class F>() { follow<F>(followed); });
   }
   doInterfacePolicingQosConfigSync();
}

Pelko::Ptr<Qos::PolicingConfig const> PolicingReactors::policingConfigDel() {
   subscriptionIs(sub_, policingConfig_, &policingConfigDispatch, false);
   auto const followed = std::move(policingConfig_);
   policingConfig_ = nullptr;
   doInterfacePolicingQosConfigSync();
   return followed;
}

void PolicingReactors::notificationActiveIs(bool on) {
   subscriptionIs(sub_, policingConfig_, &policingConfigDispatch, on);
   forEachFamily([&]<class F>() { coll<F>().notificationActiveIs(on); });
}

void PolicingReactors::zombieIs(bool zombie) {
   forEachFamily([&]<class F>() { coll<F>().zombieIs(zombie); });
}

void PolicingReactors::tearDown() {
   subscriptionIs(sub_, policingConfig_, &policingConfigDispatch, false);
   forEachFamily([&]<class F>() {
      coll<F>().ownerClear();
      coll<F>().delAll();
   });
   policingConfig_ = nullptr;
}

void PolicingReactors::doInterfacePolicingQosConfigSync() {
   InputTrace::named(PolicingTrace::level, machine_.printedForm(),
                     "doInterfacePolicingQosConfigSync");
   if (InputSelectorSm* const selector = machine_.inputSelectorSm())
      selector->policingSync().doInterfacePolicingQosConfigSync();
}

// A record that comes in already committed is taken as if its commit came
// after: its producer wrote it before this machine saw it arrive.
template <class F>
void PolicingReactors::reactorIs(Pelko::Ptr<typename F::Entry const> const& entry, bool arriving) {
   nonNullArg(entry, {collName<F>(), owner});
   typename F::Key const key = F::keyOf(*entry);
   bool const made = !coll<F>().find(key);
   auto const reactor = coll<F>().is(key, entry, machine_.zombie(),
                                     [&] { return Pelko::make<PolicingReactor<F>>(entry, this); });
   reactor->kivDoZombieReactors(machine_.zombie());
   if constexpr (F::kind != Kind::pktSizeAdj) {
      bool const committed = !(entry->uniqueId() == Qos::UniqueId());
      InputSelectorSm* const selector = machine_.inputSelectorSm();
      if (arriving && made && committed && selector && !reactor->zombie())
         selector->policingSync().template reconcile<F>(key);
   }
}

template <class F>
void PolicingReactors::reactorDel(typename F::Key const& key) {
   coll<F>().del(key);
}

template <class F>
void PolicingReactors::follow(Qos::PolicingConfig const& policing) {
   F::forEach(policing, [&](typename F::Key const&, Pelko::Ptr<typename F::Entry const> const& e) {
      reactorIs<F>(e, false);
   });
   coll<F>().forEach([&](typename F::Key const& key, PolicingReactor<F>&) {
      if (!F::find(policing, key)) reactorDel<F>(key);
   });
}

template <class F>
void PolicingReactors::handleRecord(typename F::Key const& key) {
   if (!policingConfig_) return;
   if (auto const entry = F::find(*policingConfig_, key)) {
      reactorIs<F>(entry, true);
   } else {
      reactorDel<F>(key);
   }
}

// A packet-size adjustment profile has no commit marker: its coming and
// going make the output's profile of that name follow the command line at
// once.
void PolicingReactors::handleCollection(Pelko::FieldId attr, void const* key) {
   switch (attr) {
      case Profile::collection:
         return handleRecord<Profile>(keyOf<Profile::Key>(key));
      case PolicerInstance::collection:
         return handleRecord<PolicerInstance>(keyOf<PolicerInstance::Key>(key));
      case PriorityGroupInstance::collection:
         return handleRecord<PriorityGroupInstance>(keyOf<PriorityGroupInstance::Key>(key));
      case IntfPolicerInput::collection:
         return handleRecord<IntfPolicerInput>(keyOf<Qos::IntfPairKey>(key));
      case IntfPolicerOutput::collection:
         return handleRecord<IntfPolicerOutput>(keyOf<Qos::IntfPairKey>(key));
      case IntfPolicerCpu::collection:
         return handleRecord<IntfPolicerCpu>(keyOf<Qos::IntfPairKey>(key));
      case PktSizeAdjProfile::collection: {
         auto const name = keyOf<PktSizeAdjProfile::Key>(key);
         InputSelectorSm* const selector = machine_.inputSelectorSm();
         if (!machine_.zombie() && selector) {
            PolicingTrace::keyed(machine_.printedForm(), "handlePolicerPktSizeAdjProfile", name);
            selector->policingSync().handlePolicerPktSizeAdjProfile(name);
         }
         return handleRecord<PktSizeAdjProfile>(name);
      }
      default:
         return;
   }
}

void PolicingReactors::policingConfigDispatch(Pelko::Publisher const*,
                                              Pelko::Subscriber* subscriber, Pelko::FieldId attr,
                                              void const* key, void const*) {
   auto* sm = static_cast<InputConfigSm*>(subscriber->owner());
   runGuarded(sm, [&](InputConfigSm& s) { s.policing().handleCollection(attr, key); });
}

template <class F>
void PolicingReactors::committed(typename F::Key const& key) {
   if (!F::enabled()) return;
   InputSelectorSm* const selector = machine_.inputSelectorSm();
   std::string const& form = machine_.printedForm();
   if constexpr (F::kind == Kind::record) {
      PolicingTrace::keyed(form, F::changeName, key);
      if (selector) (selector->policingSync().*F::change)(key);
   } else if constexpr (F::kind == Kind::intfPolicer) {
      PolicingTrace::keyed(form, F::changeName, key);
      if (selector) selector->policingSync().doFindBestIntfPolicerConfig(key, F::dir);
   } else {
      PolicingTrace::keyed(form, "handlePolicerPktSizeAdjChange", key);
      if (selector) selector->policingSync().handlePolicerPktSizeAdjChange(key);
   }
}

template <class F>
void PolicingReactors::cleared(typename F::Key const& key) {
   if constexpr (F::kind == Kind::intfPolicer) {
      PolicingTrace::keyed(machine_.printedForm(), F::clearName, key);
      if (InputSelectorSm* const selector = machine_.inputSelectorSm())
         selector->policingSync().handleIntfPolicerCountersClear(key, F::dir);
   }
}

template <class F>
void PolicingReactors::departed(typename F::Key const& key) {
   if (!F::enabled()) return;
   InputSelectorSm* const selector = machine_.inputSelectorSm();
   std::string const& form = machine_.printedForm();
   if constexpr (F::kind == Kind::record) {
      PolicingTrace::keyed(form, F::deletionName, key);
      if (selector) (selector->policingSync().*F::deletion)(key);
   } else if constexpr (F::kind == Kind::intfPolicer) {
      PolicingTrace::keyed(form, F::deletionName, key);
      if (selector) selector->policingSync().handleIntfPolicerDeletion(key, F::dir);
   }
}

#define QOS_POLICING_REPORTS(F)                                 \
   template void PolicingReactors::committed<F>(F::Key const&); \
   template void PolicingReactors::cleared<F>(F::Key const&);   \
   template void PolicingReactors::departed<F>(F::Key const&);
QOS_POLICING_REPORTS(Profile)
QOS_POLICING_REPORTS(PolicerInstance)
QOS_POLICING_REPORTS(PriorityGroupInstance)
QOS_POLICING_REPORTS(IntfPolicerInput)
QOS_POLICING_REPORTS(IntfPolicerOutput)
QOS_POLICING_REPORTS(IntfPolicerCpu)
QOS_POLICING_REPORTS(PktSizeAdjProfile)
#undef QOS_POLICING_REPORTS

}  // namespace Qos::Agent
