/*
 * Copies policing records from the command line's configuration to the output and deletes output
 * records the command line lacks. Reports about one key of a family with commit markers end in
 * change() or deletion(), and both look the key up in the command line again instead of relying on
 * the report. Full syncs walk those families with syncAll(), which calls the same two routines for
 * the keys that need them. A snapshot of what the walks read, settled_, lets a sync skip them,
 * while packet-size adjustment profiles, which have no id to compare, are copied every time.
 */
#include "Qos/Input/PolicingSync.h"

#include "Qos/Input/PolicingFamily.h"
#include "Qos/Input/PolicingTrace.h"
#include "platform/Toggle/Toggle.h"

namespace Qos::Agent {

namespace {

using InputTrace::selectorForm;
using namespace PolicingFamily;

template <class F>
void traceKey(std::string_view routine, typename F::Key const& key) {
   PolicingTrace::keyed(selectorForm, routine, key);
}

// Whether a record under the key can configure anything: an interface-
// policer key that names no interface does not.
template <class F>
bool meaningful(typename F::Key const& key) {
   if constexpr (F::kind == Kind::intfPolicer) {
      return F::namesInterfaces(key);
   } else {
      return true;
   }
}

// The command line's record of the key; none for a key that configures
// nothing, which is never copied.
template <class F>
auto configured(Qos::PolicingConfig const& cli, typename F::Key const& key) {
   return meaningful<F>(key) ? F::find(cli, key) : nullptr;
}

// fn.template operator()<F>() with the family of the direction.
template <class Fn>
void byDir(Dir dir, Fn&& fn) {
   switch (dir) {
      case Dir::policerDirInput_:
         return fn.template operator()<IntfPolicerInput>();
      case Dir::policerDirOutput_:
         return fn.template operator()<IntfPolicerOutput>();
      case Dir::policerDirCpu_:
         return fn.template operator()<IntfPolicerCpu>();
   }
}

// fn.template operator()<F>() for every family, in the order the sync
// walks them.
template <class Fn>
void forEachFamily(Fn&& fn) {
   fn.template operator()<Profile>();
   fn.template operator()<PolicerInstance>();
   fn.template operator()<IntfPolicerInput>();
   fn.template operator()<IntfPolicerOutput>();
   fn.template operator()<IntfPolicerCpu>();
   fn.template operator()<PriorityGroupInstance>();
}

// The walk's entry trace, written also where the walk is left out; false
// for a family switched off, which is not walked.
template <class F>
bool syncStarts() {
   if (!F::enabled()) return false;
   PolicingTrace::all(selectorForm, F::syncName);
   return true;
}

}  // namespace

bool priorityGroupPolicerOn() {
   return Toggle::getToggleState("jvdPriorityGroupPolicer");
}

Pelko::Ptr<Qos::PolicingConfig const> PolicingSync::cliPolicing() const {
   return cliConfig_ ? cliConfig_->policingConfig() : nullptr;
}

Pelko::Ptr<Qos::PolicingConfig> PolicingSync::outPolicing() const {
   return config_ ? config_->policingConfig() : nullptr;
}

Pelko::WorkCount& PolicingSync::recordsVisited() {
   static Pelko::WorkCount count("Qos::Agent::PolicingSync records visited");
   return count;
}

// Packet-size adjustment profiles are reconciled here too, so that a
// replaced or removed command-line configuration takes them along. Every
// input's start comes here; the walks of the families are left out while
// nothing they read has changed since they last found nothing to do, as
// they would find nothing again.
void PolicingSync::doInterfacePolicingQosConfigSync() {
   PolicingTrace::all(selectorForm, "doInterfacePolicingQosConfigSync");
   if (!config_) return;
   auto const out = config_->policingConfigIs();
   bool settled = false;
   if (cliPolicing()) {
      // An empty settled_ equals no snapshot, so the first sync walks. Example: if it copies two
      // records, settled_ stays empty; the second sync walks again, finds nothing and fills it;
      // the third, with nothing changed, only writes the traces.
      settled = settled_ == inputsNow();
      if (settled)
         traceSettledFamilies();
      else
         settled = syncFamilies();
   } else {
      // With no command-line configuration there is nothing to compare, so these families are
      // emptied outright, priority groups too, without a test of their toggle here.
      clearAll<Profile>(*out);
      clearAll<PolicerInstance>(*out);
      clearAll<PriorityGroupInstance>(*out);
      clearAll<IntfPolicerInput>(*out);
      clearAll<IntfPolicerOutput>(*out);
      clearAll<IntfPolicerCpu>(*out);
   }
   doPolicerPktSizeAdjProfileQosConfigSync();
   // The packet-size profiles are written at every sync, and they only.
   settled_.reset();
   // Read again here, not taken from the comparison above, because the packet-size sync has
   // written to the output since; a snapshot without those writes would not match at the next
   // sync.
   if (settled) settled_ = inputsNow();
}

PolicingSync::Inputs PolicingSync::inputsNow() const {
   Inputs now;
   now.cli = cliPolicing();
   now.out = outPolicing();
   now.cliWrites = now.cli ? now.cli->subtreeWrites() : 0;
   now.outWrites = now.out ? now.out->subtreeWrites() : 0;
   // This toggle and the teardown flag change what a walk does without a write to either
   // configuration, so the write counts alone would miss them.
   now.priorityGroups = PriorityGroupInstance::enabled();
   now.tearingDown = tearingDown_;
   return now;
}

bool PolicingSync::syncFamilies() {
   // The walks only ever raise acted_, so an equal value afterwards means that no family had to
   // act.
   auto const before = acted_;
   forEachFamily([&]<class F>() { syncAll<F>(); });
   return acted_ == before;
}

void PolicingSync::traceSettledFamilies() const {
   forEachFamily([]<class F>() { syncStarts<F>(); });
}

template <class F>
void PolicingSync::change(typename F::Key const& key) {
   traceKey<F>(F::changeName, key);
   auto const out = outPolicing();
   if (!out) return;
   auto const cli = cliPolicing();
   if (cli && !meaningful<F>(key) && F::find(*cli, key)) {
      auto& t = InputTrace::tracer();
      if (t.enabled(3))
         t.trace(3, "{}{} ( {} ): the key names no interface; not copied", selectorForm,
                 F::changeName, key);
   }
   auto const in = cli ? configured<F>(*cli, key) : nullptr;
   // A change report can end in a deletion. Example: another input commits key K, which the
   // command line lacks; in is null, and deletion() takes K out of the output unless the selector
   // is going.
   if (!in) return deletion<F>(key);
   F::copy(*in, *out);
}

// The command line configuring the key still is the only source of the
// output record: another input's record going takes nothing with it.
template <class F>
void PolicingSync::deletion(typename F::Key const& key) {
   traceKey<F>(F::deletionName, key);
   if (tearingDown_) return;
   auto const out = outPolicing();
   if (!out) return;
   // Asks configured() and not F::find(), so a command-line record whose key names no interface
   // does not keep the output's record alive.
   if (auto const cli = cliPolicing(); cli && configured<F>(*cli, key)) return;
   F::del(*out, key);
}

template <class F>
void PolicingSync::syncAll() {
   if (!syncStarts<F>()) return;
   auto const out = outPolicing();
   auto const cli = cliPolicing();
   if (!out || !cli) return;
   // Deletions come first, then copies. Example: the command line has p1 with id A and p2, the
   // output p1 with id C and p3. The first walk deletes p3; the second copies p1 for its other id
   // and p2 because it is absent, and acted_ rises by three.
   F::forEach(*out, [&](typename F::Key const& key, auto const&) {
      recordsVisited().add();
      if (configured<F>(*cli, key)) return;
      // Counted whether or not deletion() removes anything: during teardown it returns early, and
      // the sync then stays unsettled.
      ++acted_;
      deletion<F>(key);
   });
   F::forEach(*cli, [&](typename F::Key const& key, auto const& in) {
      recordsVisited().add();
      auto const current = F::find(*out, key);
      if (current && !differ(current->uniqueId(), in->uniqueId())) return;
      ++acted_;
      change<F>(key);
   });
}

// The second walk of syncAll() for a single key. A key the command line lacks is left alone, not
// deleted, and acted_ is not raised, since only syncFamilies() compares it.
template <class F>
void PolicingSync::reconcile(typename F::Key const& key) {
   if (!F::enabled()) return;
   auto const out = outPolicing();
   auto const cli = cliPolicing();
   auto const in = cli ? F::find(*cli, key) : nullptr;
   if (!out || !in) return;
   auto const current = F::find(*out, key);
   if (!current || differ(current->uniqueId(), in->uniqueId())) change<F>(key);
}

// PolicingReactors calls reconcile() from another source file, so the instantiations have to stand
// here. Packet-size adjustment profiles need none, as reactorIs() leaves the call out for them.
template void PolicingSync::reconcile<Profile>(Name const&);
template void PolicingSync::reconcile<PolicerInstance>(Name const&);
template void PolicingSync::reconcile<PriorityGroupInstance>(Name const&);
template void PolicingSync::reconcile<IntfPolicerInput>(Qos::IntfPairKey const&);
template void PolicingSync::reconcile<IntfPolicerOutput>(Qos::IntfPairKey const&);
template void PolicingSync::reconcile<IntfPolicerCpu>(Qos::IntfPairKey const&);

template <class F>
void PolicingSync::clearAll(Qos::PolicingConfig& out) {
   F::delAll(out);
}

void PolicingSync::handlePolicerProfileConfigChange(Name const& name) {
   change<Profile>(name);
}
void PolicingSync::handlePolicerProfileDeletion(Name const& name) {
   deletion<Profile>(name);
}
// Walks whatever settled_ holds. A write it makes to the output raises the write count, so the
// next full sync no longer matches its snapshot and walks again.
void PolicingSync::doPolicerProfileQosConfigSync() {
   syncAll<Profile>();
}

void PolicingSync::handlePolicerInstanceChange(Name const& name) {
   change<PolicerInstance>(name);
}
void PolicingSync::handlePolicerInstanceDeletion(Name const& name) {
   deletion<PolicerInstance>(name);
}
void PolicingSync::doPolicerInstanceQosConfigSync() {
   syncAll<PolicerInstance>();
}

// The toggle is not tested here; PolicingReactors asks F::enabled() before it passes a report on.
void PolicingSync::handlePriorityGroupInstanceChange(Name const& name) {
   change<PriorityGroupInstance>(name);
}
void PolicingSync::handlePriorityGroupInstanceDeletion(Name const& name) {
   deletion<PriorityGroupInstance>(name);
}
void PolicingSync::doPriorityGroupInstanceQosConfigSync() {
   syncAll<PriorityGroupInstance>();
}

void PolicingSync::doFindBestIntfPolicerConfig(Qos::IntfPairKey const& key, Dir dir) {
   byDir(dir, [&]<class F>() { change<F>(key); });
}
void PolicingSync::handleIntfPolicerDeletion(Qos::IntfPairKey const& key, Dir dir) {
   byDir(dir, [&]<class F>() { deletion<F>(key); });
}

// The clear request is copied as it stands: it is the command line's time,
// not ours.
void PolicingSync::handleIntfPolicerCountersClear(Qos::IntfPairKey const& key, Dir dir) {
   byDir(dir, [&]<class F>() {
      traceKey<F>(F::clearName, key);
      auto const out = outPolicing();
      auto const cli = cliPolicing();
      auto const current = out ? F::find(*out, key) : nullptr;
      auto const in = cli ? F::find(*cli, key) : nullptr;
      // Needs both records and makes neither. A copy made by change() starts with the default
      // clear time, so a reactor pointed at another record reports the commit first and the clear
      // second; the other way round the copied time would be lost.
      if (current && in) current->clearCountersTimeIs(in->clearCountersTime());
   });
}

void PolicingSync::doIntfPolicerQosConfigSync() {
   syncAll<IntfPolicerInput>();
}
void PolicingSync::doIntfPolicerOutputQosConfigSync() {
   syncAll<IntfPolicerOutput>();
}
void PolicingSync::doIntfPolicerCpuQosConfigSync() {
   syncAll<IntfPolicerCpu>();
}

void PolicingSync::handlePolicerPktSizeAdjChange(PktSizeAdjProfile::Key const& name) {
   PolicingTrace::keyed(selectorForm, "handlePolicerPktSizeAdjChange", name);
   auto const out = outPolicing();
   auto const cli = cliPolicing();
   auto const in = cli ? cli->policerPktSizeAdjProfile(name) : nullptr;
   // A profile the command line lacks is left as it is here; handlePolicerPktSizeAdjProfile() is
   // the routine that removes it.
   if (!out || !in) return;
   out->policerPktSizeAdjProfileIs(name)->policerPktSizeAdjIs(in->policerPktSizeAdj());
}

void PolicingSync::handlePolicerPktSizeAdjProfile(PktSizeAdjProfile::Key const& name) {
   PolicingTrace::keyed(selectorForm, "handlePolicerPktSizeAdjProfile", name);
   auto const cli = cliPolicing();
   if (cli && cli->policerPktSizeAdjProfile(name)) return handlePolicerPktSizeAdjChange(name);
   if (auto const out = outPolicing()) out->policerPktSizeAdjProfileDel(name);
}

void PolicingSync::doPolicerPktSizeAdjProfileQosConfigSync() {
   auto& t = InputTrace::tracer();
   if (t.enabled(8)) t.trace(8, "{}doPolicerPktSizeAdjProfileQosConfigSync ( )", selectorForm);
   auto const out = outPolicing();
   if (!out) return;
   auto const cli = cliPolicing();
   if (!cli) return out->policerPktSizeAdjProfileDelAll();
   out->policerPktSizeAdjProfileForEach([&](PktSizeAdjProfile::Key const& name, auto const&) {
      if (!cli->policerPktSizeAdjProfile(name)) out->policerPktSizeAdjProfileDel(name);
   });
   // Each value is written again even when it is equal, as there is no id to tell whether it
   // changed.
   cli->policerPktSizeAdjProfileForEach([&](PktSizeAdjProfile::Key const& name, auto const&) {
      handlePolicerPktSizeAdjProfile(name);
   });
}

}  // namespace Qos::Agent
