/*
 * Keeps CoPP counter records in a shared-memory map and tells observers which key changed. Local
 * writes and removals go to the map first and then through published(), where the library's change
 * callback also ends. Quiesce and mount-status callbacks are passed on to the collection control
 * made in the constructor. Table and control refer to each other, so teardown runs in two stages:
 * the control first takes over the unreferenced table, and the table is deleted when its
 * references run out again.
 */
#include "model/Qos/AllCoppCounters.h"

#include <vector>

#include "platform/KivSharedMem/EntityManager.h"
#include "platform/Pelko/DebugHandler.h"
#include "platform/Pelko/Exception.h"
#include "platform/Trace/Trace.h"
#include "platform/Vesk/Vesk.h"

namespace Qos {

namespace {

// The facility is looked up at the first trace and kept, so this does not depend on the order of
// static initialisation.
Trace::Facility& tracer() {
   static Trace::Facility& f = Trace::facility("QosSm");
   return f;
}

Vesk::Counter& stat(unsigned number, char const* name) {
   return Vesk::Detail::writerStandard(Vesk::Detail::defaultVeskNameHelper(),
                                       AllCoppCounters::veskWriterId)
       ->counter(number, name);
}

// Constructed during static initialisation, so the type name is tied to the factory before main
// runs.
KivSharedMem::TableTypeRegistrar const registrar(
    CoppCounterCodec::typeName, [](std::string const& name) -> Pelko::Ptr<KivTobrin::Entity> {
       return allCoppCountersFactory(name);
    });

}  // namespace

void CoppCounterCodec::encode(CoppCounter const& c, std::string& out) {
   Pelko::WriteBufferItr w;
   writePbMessage(&w, c);
   out = w.bytes();
}

void CoppCounterCodec::decode(std::string_view bytes, CoppCounter& out) {
   Pelko::ReadBufferItr in(bytes);
   readMessage(in, out);
   // The message carries its own length, so reading can stop early. With 42 bytes given and 40
   // used, this throws with "2 bytes after the record's message".
   if (in.remaining() != 0)
      throw Pelko::Pb::PbReadException(std::to_string(in.remaining()) +
                                       " bytes after the record's message");
}

CoppCounter const& CoppCounterCodec::defaultRecord() {
   static CoppCounter const record;
   return record;
}

Pelko::Ptr<AllCoppCounters> AllCoppCounters::AllCoppCountersIs(Pelko::String const& name) {
   return Pelko::make<AllCoppCounters>(name);
}

Pelko::Ptr<AllCoppCounters> allCoppCountersFactory(Pelko::String const& name) {
   return AllCoppCounters::AllCoppCountersIs(name);
}

// Members are initialised in declaration order: map_ must precede counterControl_, which is built
// on it, and madeControl_ copies the pointer from counterControl_.
AllCoppCounters::AllCoppCounters(Pelko::String const& name)
    : KivTobrin::Entity(name),
      counterIsCount_(stat(counterIsStat, "counterIs")),
      counterDelCount_(stat(counterDelStat, "counterDel")),
      counterNotifyCount_(stat(counterNotifyStat, "counterNotify")),
      counterControl_(Pelko::make<KivTobrin::CollectionControl>(map_, *this)),
      madeControl_(counterControl_.ptr()),
      collectionName_("counter"),
      debugHandler_(Pelko::Platform::_getRawDebugHandler("TobrinTemp", false)),
      localWriterName_(name + "/counter") {
   // The callbacks are set before the local writer is created, so whatever the map reports from
   // then on reaches this table.
   map_.notifyIs(KivTobrin::makeNotify<PolicyClassMapTobrinIndex>(
       this, &AllCoppCounters::counterNotify, &AllCoppCounters::counterNotifyMountStatus,
       &AllCoppCounters::counterNotifyQuiesced));
   TRACE_AT(tracer(), 5, "creating local TobrinWriter {}", localWriterName_);
   map_.createDefaultLocalWriter();
}

AllCoppCounters::~AllCoppCounters() {
   // Callbacks go first so that the map cannot call into a table that is being destroyed.
   map_.notifyIs({});
   // Others may still hold the control after this table ends, so it is told before the reference
   // is dropped.
   if (madeControl_) madeControl_->entityGone();
   counterControl_.reset();
   TRACE_AT(tracer(), 2, "deleting state");
}

void AllCoppCounters::onZeroReferences() {
   // Deletes at once on the second pass, or on the first if the control is already gone and
   // nothing could take the table over.
   if (!zeroReferencesNotifieeActive_ || !madeControl_) {
      delete this;
      return;
   }
   // Cleared before the handover, so that losing the control's reference later leads to deletion
   // and not to another handover.
   zeroReferencesNotifieeActive_ = false;
   // Held here while the table lets go of it: should nothing else hold the
   // control, its end (at the end of this scope) ends the table too.
   Pelko::Ptr<KivTobrin::CollectionControl> const control(madeControl_);
   control->entityRefIs(Pelko::Ptr<KivTobrin::Entity>(this));
   // From here the control holds the table but not the reverse, which avoids a cycle. The local
   // reference may be the last one, so no member may be used after this scope ends.
   counterControl_.reset();
}

// Local changes count here too: one successful counterIs raises both the counterIs and the
// counterNotify statistic.
void AllCoppCounters::published(PolicyClassMapTobrinIndex const& key) {
   publish(Attr::counter, &key);
   counterNotifyCount_.inc();
}

void AllCoppCounters::counterIs(CoppCounter const& c) {
   counterIsCount_.inc();
   try {
      map_.write(c, true);
   } catch (Pelko::CorruptionDetectedException const& e) {
      map_.doCorruptionDetected(e.what());
      return;
   }
   published(c.key);
}

void AllCoppCounters::counterCommit(CoppCounter const* slot) {
   counterIsCount_.inc();
   try {
      // A record written in place is already in the direct record; one from elsewhere is copied
      // there first, since directCommit takes no argument.
      if (slot != &map_.directRecord()) map_.directRecord() = *slot;
      map_.directCommit();
   } catch (Pelko::CorruptionDetectedException const& e) {
      map_.doCorruptionDetected(e.what());
      return;
   }
   published(slot->key);
}

// The statistic counts attempts, including absent keys, but only an actual removal is published.
CoppCounter AllCoppCounters::counterDel(PolicyClassMapTobrinIndex key) {
   counterDelCount_.inc();
   CoppCounter removed;
   try {
      if (!map_.remove(key.value(), removed)) return CoppCounter();
   } catch (Pelko::CorruptionDetectedException const& e) {
      map_.doCorruptionDetected(e.what());
      return CoppCounter();
   }
   published(key);
   return removed;
}

// The keys are gathered first: a removal moves later records back, which a
// walk that removes as it goes would pass over.
void AllCoppCounters::counterDelAll() {
   std::vector<PolicyClassMapTobrinIndex> keys;
   try {
      Tobrin::IterHint hint;
      CoppCounter c;
      // Each step passes the key just read and the hint, so c carries the position of the walk.
      // Corruption during the walk returns before anything is removed.
      for (bool more = map_.first(c, hint); more; more = map_.next(c.key.value(), c, hint))
         keys.push_back(c.key);
   } catch (Pelko::CorruptionDetectedException const& e) {
      map_.doCorruptionDetected(e.what());
      return;
   }
   // Each key is counted and published separately, so three records give three changes. A removal
   // that reports corruption does not stop the rest.
   for (auto const& key : keys) counterDel(key);
}

void AllCoppCounters::counterNotify(PolicyClassMapTobrinIndex const& key) {
   published(key);
}

void AllCoppCounters::counterNotifyQuiesced(bool quiesced) {
   // madeControl_ does not own the control and becomes null when collectionControlGone is called,
   // hence the test.
   if (madeControl_) madeControl_->quiescedIs(quiesced);
}

void AllCoppCounters::counterNotifyMountStatus() {
   if (madeControl_) madeControl_->mountStatusIs(map_.mountStatus());
}

void AllCoppCounters::counterControlIs(Pelko::Ptr<KivTobrin::CollectionControl> const& control) {
   if (control == counterControl_) return;
   // The old control is held until after the publication, so releasing it cannot end it before
   // observers have run. madeControl_ still points to the control from the constructor.
   Pelko::Ptr<KivTobrin::CollectionControl> const old = std::exchange(counterControl_, control);
   publish(Attr::counterControl);
}

}  // namespace Qos
