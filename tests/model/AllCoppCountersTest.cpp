// The CoPP counter table entity: what each operation publishes and counts,
// its mounts through the shared-memory mount layer (written, read from
// another mapping, kept by its control once unreferenced), and corruption
// reported rather than read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "model/Qos/AllCoppCounters.h"
#include "platform/KivSharedMem/EntityManager.h"
#include "platform/Pelko/WorkCount.h"
#include "platform/Tobrin/SharedTable.h"
#include "platform/Vesk/Vesk.h"
#include "tests/platform/ShmNamespace.h"

namespace {

using Qos::AllCoppCounters;
using Qos::CoppCounter;
using Qos::PolicyClassMapTobrinIndex;

// Only the key and outPackets are set and the other statistics keep their defaults, so a
// whole-record comparison also notices a field that was changed or lost on the way.
CoppCounter record(Pelko::U64 key, Pelko::U64 outPackets) {
   CoppCounter c;
   c.key = PolicyClassMapTobrinIndex(key);
   c.stats.outPackets = outPackets;
   return c;
}

// Reads the counter's running value, or 0 when the writer has no counter under that number. The
// value carries on from whatever ran before, so a test takes a reading first and compares the
// difference.
Pelko::U64 stat(unsigned number) {
   auto const* c = Vesk::Detail::writerStandard(Vesk::Detail::defaultVeskNameHelper(),
                                                AllCoppCounters::veskWriterId)
                       ->counterOf(number);
   return c ? c->value() : 0;
}

// The changes a table publishes, as (attribute, key).
struct Changes : Pelko::Node {
   // The record named here is the static member below, which hides the free function of the same
   // name. Since seen is declared before sub, it is built first and destroyed last, so a callback
   // arriving while sub exists finds the vector alive.
   explicit Changes(AllCoppCounters const& t) : sub(this, &record) {
      t.publisher().subscriberAdd(&sub);
   }
   // Being static, the callback reaches its instance through the subscriber's owner. A change
   // without a key is stored as all ones, which keeps it apart from key 0. A key that is present
   // is read as a PolicyClassMapTobrinIndex whatever the attribute, so this recorder suits only
   // attributes keyed that way.
   static void record(Pelko::Publisher const*, Pelko::Subscriber* s, Pelko::FieldId attr,
                      void const* key, void const*) {
      auto* self = static_cast<Changes*>(s->owner());
      self->seen.emplace_back(
          attr, key ? static_cast<PolicyClassMapTobrinIndex const*>(key)->value() : ~Pelko::U64(0));
   }
   std::vector<std::pair<Pelko::FieldId, Pelko::U64>> seen;
   Pelko::Subscriber sub;
};

TEST(AllCoppCounters, EachChangeIsPublishedWithItsKeyAndCounted) {
   auto const t = AllCoppCounters::AllCoppCountersIs("t");
   EXPECT_EQ(t->localWriterName(), "t/counter");
   EXPECT_EQ(t->counter().mountStatus(), Tobrin::mountLocal_);
   Changes changes(*t);
   // Taken before the first write; the checks further down subtract these readings.
   auto const is = stat(AllCoppCounters::counterIsStat);
   auto const del = stat(AllCoppCounters::counterDelStat);
   auto const notify = stat(AllCoppCounters::counterNotifyStat);
   constexpr auto counter = AllCoppCounters::Attr::counter;

   t->counterIs(record(3, 30));
   t->counterIs(record(4, 40));
   // The record is filled in place and then committed. The commit is handed nothing but the
   // record, so the key it publishes, 5, comes from the record itself.
   t->counter().directRecord() = record(5, 50);
   t->counterCommit(&t->counter().directRecord());
   EXPECT_EQ(t->counterDel(PolicyClassMapTobrinIndex(4)), record(4, 40));
   // An absent key: the default record, nothing published, still counted.
   EXPECT_EQ(t->counterDel(PolicyClassMapTobrinIndex(9)), CoppCounter());
   using Seen = std::vector<std::pair<Pelko::FieldId, Pelko::U64>>;
   // A deletion is published under the same attribute as a write, so key 4 appears twice and the
   // pair alone does not tell the two apart.
   EXPECT_EQ(changes.seen, (Seen{{counter, 3}, {counter, 4}, {counter, 5}, {counter, 4}}));
   // Two counterIs calls and one commit make 3 writes. Both deletions count, including that of the
   // absent key 9, but only the one that removed something is notified: 3 writes + 1 deletion = 4.
   EXPECT_EQ(stat(AllCoppCounters::counterIsStat) - is, 3u);
   EXPECT_EQ(stat(AllCoppCounters::counterDelStat) - del, 2u);
   EXPECT_EQ(stat(AllCoppCounters::counterNotifyStat) - notify, 4u);

   // Starts out true so that the miss on key 4 has to clear it; a lookup that left it alone would
   // fail the check.
   bool found = true;
   CoppCounter scratch;
   EXPECT_EQ(t->counter().lookup(4, found, scratch), CoppCounter());
   EXPECT_FALSE(found);
   EXPECT_EQ(t->counter().lookup(5, found, scratch), record(5, 50));
   EXPECT_TRUE(found);

   // Keys 3 and 5 are still in the table, so with the list emptied, deleting everything has to
   // publish exactly two changes, one for each record.
   changes.seen.clear();
   t->counterDelAll();
   EXPECT_EQ(t->counter().size(), 0u);
   EXPECT_EQ(changes.seen.size(), 2u);
}

TEST(AllCoppCounters, TheSameControlAgainPublishesNothing) {
   auto const t = AllCoppCounters::AllCoppCountersIs("t");
   Changes changes(*t);
   auto const held = t->counterControl();
   t->counterControlIs(held);
   EXPECT_TRUE(changes.seen.empty());
   // A second control over the same collection. It differs from the held one only in identity,
   // which is enough for the change to be published.
   auto const other = Pelko::make<KivTobrin::CollectionControl>(t->counter(), *t);
   t->counterControlIs(other);
   // An ASSERT, because the next line reads the first element and must not run on an empty list.
   ASSERT_EQ(changes.seen.size(), 1u);
   EXPECT_EQ(changes.seen[0].first, AllCoppCounters::Attr::counterControl);
   EXPECT_EQ(t->counterControl(), other);
   // Quiesced still reaches the control made with the table.
   t->counterNotifyQuiesced(true);
   EXPECT_TRUE(held->quiesced());
   EXPECT_FALSE(other->quiesced());
}

class MountedTables : public testing::Test {
protected:
   // The destructor body runs before the members are destroyed, so the mounts are taken down while
   // the managers and the namespace both still exist.
   ~MountedTables() override {
      for (auto const& em : writers_) em->doUnmountAll(false);
   }
   // Another process's mount layer, in effect: the same namespace.
   Pelko::Ptr<KivSharedMem::EntityManager> writerSide() {
      // A new manager on each call, not one looked up by name as on the reader side. The vector
      // holds a reference, so the manager and its mounts outlive the test body even if the caller
      // drops the pointer.
      return writers_.emplace_back(Pelko::make<KivSharedMem::EntityManager>(ns.name(), false));
   }
   Pelko::Ptr<KivSharedMem::EntityManager> readerSide() const {
      return KivSharedMem::EntityManager::getEntityManager(ns.name(), false);
   }
   // Uses EXPECT since an ASSERT cannot return from a function with a result. A refused mount is
   // therefore recorded with its reason and the function still goes on to look the entity up.
   static Pelko::Ptr<AllCoppCounters> mount(KivSharedMem::EntityManager& em,
                                            std::string const& path, Pelko::U8 type) {
      EXPECT_TRUE(em.doMount(path, "Qos::AllCoppCounters", KivTobrin::MountInfo(type)))
          << em.lastError();
      return Pelko::dynamicCast<AllCoppCounters>(em.getEntity(path));
   }
   QosTest::ShmNamespace ns;
   std::vector<Pelko::Ptr<KivSharedMem::EntityManager>> writers_;
};

TEST_F(MountedTables, AReaderSeesTheWritersRecordsAndTheMountLayerKeepsTheTable) {
   auto const wem = writerSide();
   auto w = mount(*wem, "counters/copp/a/current", KivTobrin::MountInfo::write_);
   ASSERT_TRUE(w);
   EXPECT_EQ(w->counter().mountStatus(), Tobrin::mountMounted_);
   EXPECT_EQ(w->madeControl()->mountStatus(), Tobrin::mountMounted_);
   w->counterIs(record(1, 10));
   w->counterIs(record(2, 20));

   auto r = mount(*readerSide(), "counters/copp/a/current", KivTobrin::MountInfo::read_);
   ASSERT_TRUE(r);
   EXPECT_EQ(r->counter().size(), 2u);
   bool found = false;
   CoppCounter scratch;
   EXPECT_EQ(r->counter().lookup(2, found, scratch), record(2, 20));
   // The write goes straight to the collection, past counterIs, to show that the collection of a
   // read mount itself refuses it with an exception.
   EXPECT_THROW(const_cast<AllCoppCounters&>(*r).counter().write(record(3, 1), true),
                Tobrin::ReadOnlyError);

   // No reference left outside: the mount layer still finds the same table.
   AllCoppCounters const* const before = w.ptr();
   // The raw pointer taken above holds no reference and serves only for comparing addresses, so
   // after this reset the table lives on through the mount layer alone.
   w.reset();
   auto const again =
       Pelko::dynamicCast<AllCoppCounters>(wem->getEntity("counters/copp/a/current"));
   EXPECT_EQ(again.ptr(), before);
   // The reader goes from 2 records to 3 without mounting again, which shows that the table found
   // again still writes to the same shared memory.
   again->counterIs(record(3, 30));
   EXPECT_EQ(r->counter().size(), 3u);
   // Unmounted with its shared memory: the reader sees its writer replaced.
   EXPECT_TRUE(wem->doUnmount("counters/copp/a/current", true));
   // The reader's entity stays usable after its writer is gone: it answers as an empty table and
   // goes back to waiting.
   EXPECT_EQ(r->counter().size(), 0u);
   EXPECT_EQ(r->counter().mountStatus(), Tobrin::mountWaiting_);
   EXPECT_TRUE(ns.objects().empty());
}

TEST_F(MountedTables, WhatWasWrittenBeforeTheMountGoesIntoTheSharedTable) {
   auto const t = AllCoppCounters::AllCoppCountersIs("counters/copp/b/shadow");
   // This table is made without a mount layer, so record 8 is at first held only locally. It must
   // be written before mountWriter for the test to show that existing records are carried over.
   t->counterIs(record(8, 80));
   // The name has to be derived from the same path the reader mounts below, or the reader would
   // wait on a different object.
   t->counter().mountWriter(ns.shmName("counters/copp/b/shadow"), true);
   auto r = mount(*readerSide(), "counters/copp/b/shadow", KivTobrin::MountInfo::read_);
   bool found = false;
   CoppCounter scratch;
   EXPECT_EQ(r->counter().lookup(8, found, scratch), record(8, 80));
}

TEST_F(MountedTables, AReaderWaitsForItsWriterAndAttachesOnceItIsThere) {
   auto r = mount(*readerSide(), "counters/copp/c/current", KivTobrin::MountInfo::read_);
   ASSERT_TRUE(r);
   // A missing writer is no error for a read mount: doMount succeeds and the table is empty and
   // waiting.
   EXPECT_EQ(r->counter().mountStatus(), Tobrin::mountWaiting_);
   EXPECT_EQ(r->counter().size(), 0u);
   auto w = mount(*writerSide(), "counters/copp/c/current", KivTobrin::MountInfo::write_);
   w->counterIs(record(1, 1));
   // The same reader entity is used throughout; it finds the writer's object without a second
   // doMount.
   EXPECT_EQ(r->counter().size(), 1u);
   EXPECT_EQ(r->counter().mountStatus(), Tobrin::mountMounted_);
}

TEST_F(MountedTables, MountsThatCannotBeAreRefusedWithTheirReason) {
   auto const em = readerSide();
   KivTobrin::MountInfo const read(KivTobrin::MountInfo::read_);
   // Each refusal is followed by a look at lastError before the next attempt, since the text
   // describes the latest failure.
   EXPECT_FALSE(em->doMount("counters/copp/../current", "Qos::AllCoppCounters", read));
   EXPECT_NE(em->lastError().find("\"..\""), std::string::npos) << em->lastError();
   EXPECT_FALSE(em->doMount("counters/copp/d/current", "No::Such", read));
   EXPECT_NE(em->lastError().find("no table type No::Such"), std::string::npos);
   EXPECT_FALSE(em->getEntity("counters/copp/d/current"));
   auto const badNs = KivSharedMem::EntityManager::getEntityManager("bad@ns", false);
   // A bad namespace name still yields a manager; the refusal comes only when something is mounted
   // through it.
   EXPECT_FALSE(badNs->doMount("counters/copp/d/current", "Qos::AllCoppCounters", read));
   // Refused mounts leave no entry behind in the manager.
   EXPECT_EQ(em->mounts(), 0u);
}

TEST_F(MountedTables, ALocalMountLayerSharesNothing) {
   auto const em = KivSharedMem::EntityManager::getEntityManager(ns.name(), true);
   auto w = mount(*em, "counters/copp/e/shadow", KivTobrin::MountInfo::write_);
   w->counterIs(record(1, 1));
   EXPECT_EQ(w->counter().mountStatus(), Tobrin::mountLocal_);
   EXPECT_TRUE(ns.objects().empty());
   // Nothing was written under this path, the writer above being at e/shadow, so the read mount
   // has nothing to attach to.
   auto r = mount(*em, "counters/copp/e/current", KivTobrin::MountInfo::read_);
   EXPECT_EQ(r->counter().mountStatus(), Tobrin::mountWaiting_);
}

TEST_F(MountedTables, ACorruptRecordIsReportedAndAFullTablePublishesNothing) {
   auto const wem = writerSide();
   auto w = mount(*wem, "counters/copp/f/current", KivTobrin::MountInfo::write_);
   // With a single record there is a single used slot, so the loop below damages the record of key
   // 1 and nothing else.
   w->counterIs(record(1, 1));
   auto r = mount(*readerSide(), "counters/copp/f/current", KivTobrin::MountInfo::read_);
   // Another process scribbles over the record's bytes: a length in front of
   // its message that runs past them.
   {
      int const fd = ::shm_open(ns.shmName("counters/copp/f/current").c_str(), O_RDWR, 0);
      struct stat st {};
      ::fstat(fd, &st);
      auto const size = static_cast<std::size_t>(st.st_size);
      auto* base =
          static_cast<std::byte*>(::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
      ::close(fd);
      auto* h = reinterpret_cast<Tobrin::TableHeader*>(base);
      for (Pelko::U64 i = 0; i < h->capacity; ++i) {
         // Slots lie one after another behind the table header, so slot i begins at sizeof(*h) + i
         // * slotSize.
         auto* words = reinterpret_cast<Pelko::U64*>(base + sizeof(*h) + i * h->slotSize);
         // The slot's state is in the upper 32 bits of its state word. Only the first byte after
         // the header words is overwritten, so the slot still counts as used and is found under
         // key 1; the failure comes from reading the record.
         if ((words[Tobrin::slotStateWord] >> 32) == Tobrin::slotUsed)
            reinterpret_cast<unsigned char*>(&words[Tobrin::slotHeaderWords])[0] = 0x7F;
      }
      ::munmap(base, size);
   }
   bool found = true;
   CoppCounter scratch;
   try {
      r->counter().lookup(1, found, scratch);
      ADD_FAILURE() << "read";
   } catch (Pelko::CorruptionDetectedException const& e) {
      EXPECT_NE(std::string(e.what()).find("the record under key 1 does not read"),
                std::string::npos)
          << e.what();
      // The lookup only throws; passing the text on here is what makes the report, hence a count
      // of exactly 1 below.
      r->counter().doCorruptionDetected(e.what());
   }
   EXPECT_EQ(r->counter().corruptionReports(), 1u);
   // The failed read leaves no half-read record in the caller's scratch.
   EXPECT_EQ(scratch, CoppCounter());

   // A table without room: the write is reported, nothing is published.
   auto const small = AllCoppCounters::AllCoppCountersIs("small");
   // The capacity has to be set before the local writer is made, as it is that writer's table
   // which gets room for only two records.
   small->counter().capacityIs(2);
   small->counter().createDefaultLocalWriter();
   Changes changes(*small);
   // Keys 0 and 1 fit and are published. Key 2 finds the table full: counterIs does not throw, but
   // adds one corruption report and publishes nothing.
   for (Pelko::U64 k = 0; k < 3; ++k) small->counterIs(record(k, k));
   EXPECT_EQ(changes.seen.size(), 2u);
   EXPECT_EQ(small->counter().corruptionReports(), 1u);
}

}  // namespace

// The writer cuts its object down after the reader attached: the reader's
// mapping now runs past the object's end, and touching it would fault. The
// reader finds out before it reads, reports it and attaches again to what
// the name holds.
TEST_F(MountedTables, ATableCutShortByItsWriterIsReportedNotReadPast) {
   auto const wem = writerSide();
   auto w = mount(*wem, "counters/copp/g/current", KivTobrin::MountInfo::write_);
   // Enough records to make the object larger than 4096 bytes, which is checked below; otherwise
   // the first cut would not shorten it.
   for (Pelko::U64 k = 1; k <= 40; ++k) w->counterIs(record(k, k));
   auto r = mount(*readerSide(), "counters/copp/g/current", KivTobrin::MountInfo::read_);
   ASSERT_EQ(r->counter().size(), 40u);
   int const fd = ::shm_open(ns.shmName("counters/copp/g/current").c_str(), O_RDWR, 0);
   ASSERT_GE(fd, 0);
   struct stat st {};
   ASSERT_EQ(::fstat(fd, &st), 0);
   ASSERT_GT(st.st_size, 4096);
   // The first cut leaves the start of the object in place, the second leaves nothing at all.
   for (off_t const cut : {off_t(4096), off_t(0)}) {
      ASSERT_EQ(::ftruncate(fd, cut), 0);
      bool found = true;
      CoppCounter scratch;
      // Unlike a record that does not read, a shortened table does not make the lookup throw: it
      // answers as for an absent key, and the reason is kept in lastCorruption.
      EXPECT_EQ(r->counter().lookup(40, found, scratch), CoppCounter()) << cut;
      EXPECT_FALSE(found);
      EXPECT_EQ(r->counter().mountStatus(), Tobrin::mountWaiting_);
      EXPECT_NE(r->counter().lastCorruption().find("cut short by its writer"), std::string::npos);
   }
   EXPECT_EQ(r->counter().corruptionReports(), 1u) << "the second cut finds no table attached";
   // The writer's own mapping is whole again before it lets go.
   EXPECT_EQ(::ftruncate(fd, st.st_size), 0);
   ::close(fd);
}

// A pass of reads (one fold) checks the table's size once, where it begins:
// the reads inside check nothing more, a cut made before the pass is found
// where it begins, and reads outside a pass check at every use again.
TEST_F(MountedTables, APassOfReadsChecksTheTableOnceWhereItBegins) {
   auto const wem = writerSide();
   auto w = mount(*wem, "counters/copp/h/current", KivTobrin::MountInfo::write_);
   for (Pelko::U64 k = 1; k <= 40; ++k) w->counterIs(record(k, k));
   auto r = mount(*readerSide(), "counters/copp/h/current", KivTobrin::MountInfo::read_);
   auto const& checks = Tobrin::sizeChecks();
   bool found = false;
   CoppCounter scratch;
   auto const readAll = [&] {
      for (Pelko::U64 k = 1; k <= 40; ++k) r->counter().lookup(k, found, scratch);
   };
   // One check covers the outer pass, the nested pass on the same table and all 40 lookups.
   EXPECT_EQ(Pelko::workOf(checks,
                           [&] {
                              Tobrin::ReadPass const pass(r->counter());
                              Tobrin::ReadPass const nested(r->counter());
                              readAll();
                           }),
             1u);
   // Without a pass the same 40 lookups cost one check each.
   EXPECT_EQ(Pelko::workOf(checks, readAll), 40u);

   int const fd = ::shm_open(ns.shmName("counters/copp/h/current").c_str(), O_RDWR, 0);
   ASSERT_GE(fd, 0);
   struct stat st {};
   ASSERT_EQ(::fstat(fd, &st), 0);
   ASSERT_EQ(::ftruncate(fd, 4096), 0);
   {
      // The cut was made before this point, so beginning the pass already detaches the table; the
      // status is waiting before any lookup is made.
      Tobrin::ReadPass const pass(r->counter());
      EXPECT_EQ(r->counter().mountStatus(), Tobrin::mountWaiting_);
      EXPECT_EQ(r->counter().lookup(40, found, scratch), CoppCounter());
      EXPECT_FALSE(found);
   }
   EXPECT_NE(r->counter().lastCorruption().find("cut short by its writer"), std::string::npos);
   // The full length is restored because the writer's mapping is still in place until teardown,
   // and touching it beyond the end of a shortened object would fault.
   EXPECT_EQ(::ftruncate(fd, st.st_size), 0);
   ::close(fd);
}
