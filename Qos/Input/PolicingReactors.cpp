/*
 * Keeps one reactor for each policing record its input's machine follows, and turns what the
 * reactors report into calls on the selector's policing sync. Another configuration goes through
 * follow() family by family and ends in a full sync; an event of one record goes through
 * handleRecord(), which makes, repoints or deletes that key's reactor. Reactors report back
 * through committed(), cleared() and departed(), which hand on the key and not the record. The
 * selector is looked up at each call, and without one a report goes no further than its trace.
 */
#include "Qos/Input/PolicingReactors.h"

#include "Qos/Input/InputConfigSm.h"
#include "Qos/Input/InputSelectorSm.h"
#include "Qos/Input/PolicingTrace.h"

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

template <class Fn>
void PolicingReactors::forEachFamily(Fn&& fn) {
   // The family is given explicitly because the callables take no argument to deduce it from. A
   // family left out here would be neither followed, switched nor torn down.
   fn.template operator()<Profile>();
   fn.template operator()<PolicerInstance>();
   fn.template operator()<PriorityGroupInstance>();
   fn.template operator()<IntfPolicerInput>();
   fn.template operator()<IntfPolicerOutput>();
   fn.template operator()<IntfPolicerCpu>();
   fn.template operator()<PktSizeAdjProfile>();
}

void PolicingReactors::policingConfigIs(Pelko::Ptr<Qos::PolicingConfig const> const& policing) {
   if (!machine_.policingFollowedIs(policing)) return;
   if (policing) {
      Qos::PolicingConfig const& followed = *policing;
      forEachFamily([&]<class F>() { follow<F>(followed); });
   }
   // Runs for null too, and after the reactors are in place: follow() passes arriving as false, so
   // new records are not reconciled one by one but by this pass.
   doInterfacePolicingQosConfigSync();
}

void PolicingReactors::notificationActiveIs(bool on) {
   forEachFamily([&]<class F>() { coll<F>().notificationActiveIs(on); });
}

void PolicingReactors::zombieIs(bool zombie) {
   forEachFamily([&]<class F>() { coll<F>().zombieIs(zombie); });
}

void PolicingReactors::tearDown() {
   forEachFamily([&]<class F>() {
      // The owner goes first because reactors report through it: a hook that runs during delAll()
      // then finds no owner and reports nothing.
      coll<F>().ownerClear();
      coll<F>().delAll();
   });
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
   // Has to come before keyOf(), which is given the dereferenced entry.
   nonNullArg(entry, {collName<F>(), owner});
   typename F::Key const key = F::keyOf(*entry);
   bool const made = !coll<F>().find(key);
   auto const reactor = coll<F>().is(key, entry, machine_.zombie(),
                                     [&] { return Pelko::make<PolicingReactor<F>>(entry, this); });
   reactor->kivDoZombieReactors(machine_.zombie());
   if constexpr (F::kind != Kind::pktSizeAdj) {
      bool const committed = !(entry->uniqueId() == Qos::UniqueId());
      InputSelectorSm* const selector = machine_.inputSelectorSm();
      // A new reactor hears only of later writes, so an id written before it existed would go
      // unreported; reconcile() makes up for that. A key that already had a reactor is left to
      // onNotifier(), which counts the new record as committed. Example: a record arriving with
      // its id set is reconciled at once, one with the default id waits for onUniqueId().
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
   // Present records first, then the leftovers, so a key in both configurations keeps its reactor.
   // Example: going from keys A and B to B and C repoints B, makes C and then deletes A.
   F::forEach(policing, [&](typename F::Key const&, Pelko::Ptr<typename F::Entry const> const& e) {
      reactorIs<F>(e, false);
   });
   coll<F>().forEach([&](typename F::Key const& key, PolicingReactor<F>&) {
      if (!F::find(policing, key)) reactorDel<F>(key);
   });
}

template <class F>
void PolicingReactors::handleRecord(typename F::Key const& key) {
   auto const& policing = machine_.policingConfig();
   if (!policing) return;
   // The state found now decides, not the kind of event: coming, replacement and removal all
   // arrive here with the key alone.
   if (auto const entry = F::find(*policing, key)) {
      reactorIs<F>(entry, true);
   } else {
      reactorDel<F>(key);
   }
}

void PolicingReactors::handlePktSizeAdjProfile(PktSizeAdjProfile::Key const& name) {
   InputSelectorSm* const selector = machine_.inputSelectorSm();
   // Stands before handleRecord(), which returns early when no configuration is followed; the sync
   // has to hear of the profile even then.
   if (!machine_.zombie() && selector) {
      PolicingTrace::keyed(machine_.printedForm(), "handlePolicerPktSizeAdjProfile", name);
      selector->policingSync().handlePolicerPktSizeAdjProfile(name);
   }
   handleRecord<PktSizeAdjProfile>(name);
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
   // Only interface policers have a counter-clear time; for the other kinds the body is empty.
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
   // Packet-size adjustment profiles have no branch here: their going reaches the sync through
   // handlePktSizeAdjProfile().
   if constexpr (F::kind == Kind::record) {
      PolicingTrace::keyed(form, F::deletionName, key);
      if (selector) (selector->policingSync().*F::deletion)(key);
   } else if constexpr (F::kind == Kind::intfPolicer) {
      PolicingTrace::keyed(form, F::deletionName, key);
      if (selector) selector->policingSync().handleIntfPolicerDeletion(key, F::dir);
   }
}

// The reactor templates in the header call these members, whose bodies are visible only in this
// source file, so without an instantiation for each family linking would fail.
#define QOS_POLICING_REPORTS(F)                                 \
   template void PolicingReactors::committed<F>(F::Key const&); \
   template void PolicingReactors::cleared<F>(F::Key const&);   \
   template void PolicingReactors::departed<F>(F::Key const&);  \
   template void PolicingReactors::handleRecord<F>(F::Key const&);
QOS_POLICING_REPORTS(Profile)
QOS_POLICING_REPORTS(PolicerInstance)
QOS_POLICING_REPORTS(PriorityGroupInstance)
QOS_POLICING_REPORTS(IntfPolicerInput)
QOS_POLICING_REPORTS(IntfPolicerOutput)
QOS_POLICING_REPORTS(IntfPolicerCpu)
QOS_POLICING_REPORTS(PktSizeAdjProfile)
#undef QOS_POLICING_REPORTS

}  // namespace Qos::Agent
