// The shared-memory tables: names, what a reader in another mapping sees,
// owner-only creation, take-over by a new writer, the refusals on attach
// and the sequence counters under a concurrent writer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "platform/Tobrin/SharedTable.h"
#include "platform/Tobrin/TableNames.h"
#include "tests/platform/ShmNamespace.h"

namespace {

using Pelko::U64;
using Tobrin::AttachError;
using Tobrin::Layout;
using Tobrin::SharedTable;

constexpr char type[] = "Test::Records";

// A fault function gives its reason as text and an empty text for a good name. The length limit
// sits between 64 and 65 characters. Neither "@" nor ":" may occur in a segment, because shmNameOf
// uses them as separators: namespace "ns" and path "a/b" become "/ns@a:b", so a segment holding
// one of them could make two different paths share one name.
TEST(TableNames, NamesThatCannotBePartOfASharedMemoryNameAreRefused) {
   struct Case {
      std::string segment;
      bool ok;
   };
   Case const cases[] = {
       {"Fabric-1_a.b", true},
       {std::string(64, 'a'), true},
       {"", false},
       {".", false},
       {"..", false},
       {"a..b", false},
       {"a/b", false},
       {"a@b", false},
       {"a:b", false},
       {"a b", false},
       {"a\nb", false},
       {std::string(65, 'a'), false},
       {"Ethernet\xc3\xa9", false},
   };
   for (auto const& c : cases)
      EXPECT_EQ(Tobrin::segmentFault(c.segment).empty(), c.ok) << Tobrin::segmentFault(c.segment);
   EXPECT_EQ(Tobrin::pathFault("counters/copp/a/shadow"), "");
   EXPECT_NE(Tobrin::pathFault("counters/copp/../shadow"), "");
   EXPECT_NE(Tobrin::pathFault("counters//shadow"), "");
   EXPECT_NE(Tobrin::pathFault("/counters"), "");
   EXPECT_EQ(Tobrin::shmNameOf("ns", "a/b"), "/ns@a:b");
}

// The object's bytes mapped for reading and writing, as another process
// might scribble over them.
struct RawMapping {
   // Opens without O_CREAT, so the table has to exist by now. The size comes from the object
   // itself and not from its header, which a test may have spoiled. The descriptor can be closed
   // at once, since a mapping keeps its object alive without it.
   explicit RawMapping(std::string const& name) {
      int fd = ::shm_open(name.c_str(), O_RDWR, 0);
      EXPECT_GE(fd, 0);
      struct stat st {};
      ::fstat(fd, &st);
      size = static_cast<std::size_t>(st.st_size);
      base =
          static_cast<std::byte*>(::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
      ::close(fd);
   }
   ~RawMapping() { ::munmap(base, size); }
   Tobrin::TableHeader& header() const { return *reinterpret_cast<Tobrin::TableHeader*>(base); }
   // Slots lie directly behind the header, slotSize bytes apart. The stride is read from the
   // mapped header on each call, so take a slot's address only while the header is good. The
   // result is indexed in 64-bit words, with slotStateWord or slotSeqWord.
   U64* slot(U64 i) const {
      return reinterpret_cast<U64*>(base + sizeof(Tobrin::TableHeader) + i * header().slotSize);
   }
   std::byte* base;
   std::size_t size;
};

class SharedTables : public testing::Test {
protected:
   std::string name(std::string const& path = "t") const { return ns.shmName(path); }
   QosTest::ShmNamespace ns;
};

// Runs random puts and removals against a std::map and compares the reader with it after every
// step. The fixed seed makes a failing step repeatable.
TEST_F(SharedTables, AReaderInAnotherMappingSeesWhatTheWriterHolds) {
   // Few slots, so that probe runs collide, wrap around and move on removal.
   auto w = SharedTable::openWriter(name(), Layout{type, 16, 16}, true);
   auto r = SharedTable::openReader(name(), type);
   std::mt19937_64 rng(7);
   std::map<U64, std::string> model;
   for (int step = 0; step < 3000; ++step) {
      U64 const key = rng() % 40;
      // At 14 records only removals are drawn, so at least two of the 16 slots stay free. A
      // removal may pick an absent key, and then both sides must say that nothing was erased.
      if (rng() % 3 == 0 || model.size() >= 14) {
         EXPECT_EQ(w->remove(key), model.erase(key) == 1);
      } else {
         // Lengths run from 0 to 16, so both an empty record and one that fills the record size
         // occur. The letter follows from the key: key 27 writes "b", which shows up if a lookup
         // lands on a neighbour's record.
         std::string const bytes(rng() % 17, static_cast<char>('a' + key % 26));
         w->put(key, bytes);
         model[key] = bytes;
      }
      ASSERT_EQ(r->records(), model.size());
      // Asks for all 40 possible keys, not only the one just changed, because a removal that moves
      // other records could lose one of those or leave a stale copy behind.
      for (U64 k = 0; k < 40; ++k) {
         std::string got;
         bool const found = r->read(k, got);
         auto const it = model.find(k);
         ASSERT_EQ(found, it != model.end()) << "step " << step << " key " << k;
         if (found) {
            ASSERT_EQ(got, it->second);
         }
      }
   }
   std::map<U64, std::string> walked;
   std::string bytes;
   U64 key = 0;
   // readFrom moves slot forward to the next record and returns false when none is left. The
   // increment then steps past the record just read; without it the walk would find the same one
   // forever.
   for (U64 slot = 0; r->readFrom(slot, key, bytes); ++slot) walked[key] = bytes;
   EXPECT_EQ(walked, model);
}

TEST_F(SharedTables, AWrittenTableIsTheOwnersAloneWhateverTheUmask) {
   // With a umask of 0 nothing is masked out of the creation mode, so the 0600 below has to come
   // from openWriter itself. The old mask goes back right after the call because it belongs to the
   // whole process.
   mode_t const old = ::umask(0);
   auto w = SharedTable::openWriter(name(), Layout{type}, true);
   ::umask(old);
   struct stat st {};
   // Linux shows shared memory objects as files under /dev/shm. The name already starts with a
   // slash, so plain joining gives the path.
   ASSERT_EQ(::stat(("/dev/shm" + name()).c_str(), &st), 0);
   EXPECT_EQ(st.st_mode & 0777, 0600u);
   EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST_F(SharedTables, ANewWriterKeepsOrDropsTheRecordsAndRaisesTheGeneration) {
   auto w = SharedTable::openWriter(name(), Layout{type, 16, 64}, true);
   w->put(1, "one");
   w->put(2, "two");
   U64 const first = w->generation();
   // The writer has to go before the next openWriter, since a second one is refused while the
   // first lives.
   w.reset();
   auto r = SharedTable::openReader(name(), type);
   // The last argument decides about the old records: true keeps them, false drops them. With an
   // equal layout the object is taken over in place, so the reader attached before sees both
   // changes through its old mapping and is not retired.
   w = SharedTable::openWriter(name(), Layout{type, 16, 64}, true);
   EXPECT_EQ(w->generation(), first + 1);
   std::string got;
   EXPECT_TRUE(r->read(2, got));
   EXPECT_EQ(got, "two");
   EXPECT_TRUE(w->read(1, got));
   w.reset();
   w = SharedTable::openWriter(name(), Layout{type, 16, 64}, false);
   EXPECT_EQ(r->records(), 0u);
   EXPECT_FALSE(r->read(2, got));
   EXPECT_FALSE(r->retired());
}

TEST_F(SharedTables, ATableOfAnotherLayoutIsRetiredForItsReadersAndReplaced) {
   auto w = SharedTable::openWriter(name(), Layout{type, 16, 64}, true);
   w->put(1, "old");
   w.reset();
   auto r = SharedTable::openReader(name(), type);
   // Record size and capacity both differ, so the old object cannot be reused. Its reader learns
   // that through retired(), and the new table starts empty although keeping the records was asked
   // for.
   w = SharedTable::openWriter(name(), Layout{type, 32, 128}, true);
   EXPECT_TRUE(r->retired());
   EXPECT_EQ(w->records(), 0u);
   auto again = SharedTable::openReader(name(), type);
   EXPECT_EQ(again->layout().capacity, 128u);
   EXPECT_FALSE(again->retired());
   // Unlinking retires the attached readers too. It returns true only if there was a name to
   // remove, hence false the second time.
   EXPECT_TRUE(SharedTable::unlink(name()));
   EXPECT_TRUE(again->retired());
   EXPECT_FALSE(SharedTable::unlink(name()));
}

TEST_F(SharedTables, OneWriterAtATime) {
   auto w = SharedTable::openWriter(name(), Layout{type}, true);
   EXPECT_THROW(SharedTable::openWriter(name(), Layout{type}, true), AttachError);
   w.reset();
   EXPECT_NO_THROW(SharedTable::openWriter(name(), Layout{type}, true));
}

// What attaching a reader says of the object under the name.
std::string attachFault(std::string const& name, std::string_view typeName = type) {
   try {
      SharedTable::openReader(name, typeName);
      return "";
   } catch (AttachError const& e) {
      return e.what();
   }
}

TEST_F(SharedTables, AReaderRefusesWhatIsNoTableOfItsType) {
   EXPECT_NE(attachFault(name("none")).find("no table"), std::string::npos);

   auto const w = SharedTable::openWriter(name(), Layout{type, 16, 8}, true);
   EXPECT_EQ(attachFault(name()), "");
   EXPECT_NE(attachFault(name(), "Other::Type").find("not \"Other::Type\""), std::string::npos);
   RawMapping raw(name());
   struct Case {
      char const* what;
      void (*spoil)(Tobrin::TableHeader&);
      char const* fault;
   };
   Case const cases[] = {
       {"generation 0", [](Tobrin::TableHeader& h) { h.generation = 0; }, "not ready"},
       {"magic", [](Tobrin::TableHeader& h) { h.magic ^= 1; }, "magic"},
       {"layout version", [](Tobrin::TableHeader& h) { h.layoutVersion = 2; }, "layout version"},
       {"record size", [](Tobrin::TableHeader& h) { h.recordSize = 12; }, "record size"},
       {"capacity", [](Tobrin::TableHeader& h) { h.capacity = 6; }, "capacity"},
       {"more slots than mapped",
        [](Tobrin::TableHeader& h) {
           h.capacity *= 2;
           h.totalSize = sizeof(h) + h.capacity * h.slotSize;
        },
        "in an object of"},
       {"total size", [](Tobrin::TableHeader& h) { h.totalSize += 8; }, "total size"},
       {"type name", [](Tobrin::TableHeader& h) { std::memset(h.typeName, 'x', 64); },
        "without its end"},
   };
   // Put back after every case, so each attach meets exactly one fault and the order of the cases
   // does not matter.
   Tobrin::TableHeader const good = raw.header();
   for (auto const& c : cases) {
      c.spoil(raw.header());
      EXPECT_NE(attachFault(name()).find(c.fault), std::string::npos)
          << c.what << ": " << attachFault(name());
      raw.header() = good;
   }
   EXPECT_EQ(attachFault(name()), "");
}

TEST_F(SharedTables, AnObjectTooSmallForAHeaderIsRefused) {
   // A newly created object has length 0, the smallest case; ftruncate then makes it 100 bytes,
   // still short of a header.
   int const fd = ::shm_open(name().c_str(), O_RDWR | O_CREAT, 0600);
   ASSERT_GE(fd, 0);
   EXPECT_NE(attachFault(name()).find("less than a table header"), std::string::npos);
   ASSERT_EQ(::ftruncate(fd, 100), 0);
   EXPECT_NE(attachFault(name()).find("holds 100 bytes"), std::string::npos);
   ::close(fd);
   // A writer replaces such bytes with a table of its own.
   auto const w = SharedTable::openWriter(name(), Layout{type}, true);
   EXPECT_EQ(attachFault(name()), "");
}

TEST_F(SharedTables, SlotsThatBreakTheRulesAreReportedNotReadPast) {
   auto const w = SharedTable::openWriter(name(), Layout{type, 16, 8}, true);
   for (U64 k = 1; k <= 3; ++k) w->put(k, "abc");
   auto const r = SharedTable::openReader(name(), type);
   RawMapping raw(name());
   U64 const broken = r->slotOf(2);
   // Guards the raw write below, which would otherwise land outside the eight slots.
   ASSERT_LT(broken, 8u);
   // The state word holds the slot's state in its upper 32 bits and the record's length in the
   // lower ones. A length of 17 is one more than the record size.
   raw.slot(broken)[Tobrin::slotStateWord] = (U64(Tobrin::slotUsed) << 32) | 17;  // > 16 bytes
   std::string bytes;
   EXPECT_THROW(r->read(2, bytes), Pelko::CorruptionDetectedException);
   // A walk reports the slot and can go on after it.
   int records = 0;
   int reports = 0;
   U64 key = 0;
   // The catch branch does not step, because readFrom has already moved slot past the broken one
   // when it throws. Of three records two are read and one is reported.
   for (U64 slot = 0;;) {
      try {
         if (!r->readFrom(slot, key, bytes)) break;
         ++records;
         ++slot;
      } catch (Pelko::CorruptionDetectedException const&) {
         ++reports;
      }
   }
   EXPECT_EQ(records, 2);
   EXPECT_EQ(reports, 1);
   // The writer reads its own copy, whatever the memory holds.
   EXPECT_TRUE(w->read(2, bytes));
   EXPECT_EQ(bytes, "abc");
}

TEST_F(SharedTables, ASlotThatNeverSettlesIsGivenUpAfterTheRetries) {
   auto const w = SharedTable::openWriter(name(), Layout{type, 16, 8}, true);
   w->put(5, "x");
   auto const r = SharedTable::openReader(name(), type);
   RawMapping raw(name());
   // An odd sequence number marks a write in progress. No writer makes it even again here, so the
   // read uses up all its attempts and counts as one torn read.
   raw.slot(r->slotOf(5))[Tobrin::slotSeqWord] |= 1;  // a writer stopped half-way
   Tobrin::readCountsReset();
   std::string bytes;
   EXPECT_THROW(r->read(5, bytes), Pelko::CorruptionDetectedException);
   auto const counts = Tobrin::readCounts();
   EXPECT_EQ(counts.torn, 1u);
   EXPECT_EQ(counts.retries, U64(Tobrin::maxReadAttempts));
}

TEST_F(SharedTables, ReadsUnderAWriterWritingAllTheTimeAreWholeRecords) {
   auto w = SharedTable::openWriter(name(), Layout{type, 64, 8}, true);
   // All four keys exist before the thread starts, and it only overwrites them, so "not found" is
   // a failure at any moment.
   for (U64 k = 0; k < 4; ++k) w->put(k, std::string(64, 'a'));
   auto const r = SharedTable::openReader(name(), type);
   std::atomic<bool> stop{false};
   std::thread writer([&] {
      // Every record is a run of a single letter, so a mix of two writes shows as unequal bytes.
      // For i = 58 key 2 gets nine times "g". The length is at least 8, so bytes[0] exists for the
      // reader.
      for (unsigned i = 0; !stop; ++i)
         w->put(i % 4, std::string(8 + i % 57, static_cast<char>('a' + i % 26)));
   });
   std::string bytes;
   std::string fault;
   // Faults are collected and checked after the join. A fatal assertion in here would leave the
   // test with the thread still joinable, and its destructor would end the process.
   for (int i = 0; i < 20000 && fault.empty(); ++i) {
      try {
         if (!r->read(static_cast<U64>(i % 4), bytes))
            fault = "a record not found";
         else if (bytes != std::string(bytes.size(), bytes[0]))
            fault = "a torn record: " + bytes;
      } catch (Pelko::CorruptionDetectedException const& e) {
         fault = e.what();
      }
   }
   stop = true;
   writer.join();
   EXPECT_EQ(fault, "");
}

}  // namespace
