// Seeded mutations of what other processes hand the agent: the bytes of CoPP
// records, and the header and slots of a table it attaches. Whatever the
// bytes, a read either succeeds or is refused with the read error, an
// attach with AttachError, a slot with the corruption error; never a crash,
// a read past the bytes or a sanitizer report. Bounded by the number of
// cases, so every run tries the same inputs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "model/Qos/AllCoppCounters.h"
#include "platform/Tobrin/SharedTable.h"
#include "tests/platform/ShmNamespace.h"

namespace {

using Pelko::U64;

// One random change of the bytes: a byte flipped, set to an edge value,
// put in, taken out, or the end cut off.
void mutate(std::string& b, std::mt19937_64& rng) {
   static constexpr unsigned char edges[] = {0x00, 0x01, 0x02, 0x07, 0x7F, 0x80, 0xFF};
   switch (rng() % 5) {
      case 0:
         if (!b.empty()) b[rng() % b.size()] ^= static_cast<char>(1u << (rng() % 8));
         break;
      case 1:
         if (!b.empty()) b[rng() % b.size()] = static_cast<char>(edges[rng() % sizeof edges]);
         break;
      case 2:
         b.insert(b.begin() + static_cast<long>(rng() % (b.size() + 1)),
                  static_cast<char>(edges[rng() % sizeof edges]));
         break;
      case 3:
         if (!b.empty()) b.erase(rng() % b.size(), 1);
         break;
      default:
         b.resize(rng() % (b.size() + 1));
   }
}

TEST(CoppFuzz, RecordBytesReadOrAreRefused) {
   std::mt19937_64 rng(42);
   Qos::CoppCounter c;
   c.key = Qos::PolicyClassMapTobrinIndex(15702);
   c.stats.outPackets = ~U64(0);
   c.stats.outBytes = 123456789;
   std::string seed;
   Qos::CoppCounterCodec::encode(c, seed);
   int read = 0;
   for (int i = 0; i < 20000; ++i) {
      std::string b = seed;
      for (int n = 1 + rng() % 4; n > 0; --n) mutate(b, rng);
      // The bytes alone in a buffer of their own size: a read past them is
      // a sanitizer report.
      std::vector<char> exact(b.begin(), b.end());
      Qos::CoppCounter out;
      try {
         Qos::CoppCounterCodec::decode(std::string_view(exact.data(), exact.size()), out);
         ++read;
         // What reads, reads again the same once written.
         std::string again;
         Qos::CoppCounterCodec::encode(out, again);
         Qos::CoppCounter back;
         Qos::CoppCounterCodec::decode(again, back);
         ASSERT_EQ(back, out);
      } catch (Pelko::Pb::PbReadException const&) {
      }
   }
   EXPECT_GT(read, 0);
}

TEST(CoppFuzz, TablesWithScribbledHeadersAndSlotsAreRefusedOrReadWhole) {
   QosTest::ShmNamespace ns;
   std::string const name = ns.shmName("counters/copp/fuzz/current");
   std::mt19937_64 rng(7);
   int attached = 0;
   for (int i = 0; i < 2000; ++i) {
      {
         auto w = Tobrin::SharedTable::openWriter(name, {"Qos::AllCoppCounters", 96, 16}, false);
         for (U64 k = 0; k < 6; ++k) {
            Qos::CoppCounter c;
            c.key = Qos::PolicyClassMapTobrinIndex(k);
            std::string bytes;
            Qos::CoppCounterCodec::encode(c, bytes);
            w->put(k, bytes);
         }
      }
      int const fd = ::shm_open(name.c_str(), O_RDWR, 0);
      ASSERT_GE(fd, 0);
      struct stat st {};
      ::fstat(fd, &st);
      auto const size = static_cast<std::size_t>(st.st_size);
      auto* base = static_cast<unsigned char*>(
          ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
      // Scribbles over the header or the slots, or a size that changes.
      for (int n = 1 + rng() % 3; n > 0; --n) {
         std::size_t const at = rng() % 2 ? rng() % sizeof(Tobrin::TableHeader) : rng() % size;
         base[at] = static_cast<unsigned char>(rng());
      }
      ::munmap(base, size);
      if (rng() % 8 == 0) {
         ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(rng() % (size * 2))), 0);
      }
      ::close(fd);
      try {
         auto const r = Tobrin::SharedTable::openReader(name, "Qos::AllCoppCounters");
         ++attached;
         std::string bytes;
         U64 key = 0;
         for (U64 slot = 0;;) {
            try {
               if (!r->readFrom(slot, key, bytes)) break;
               ++slot;
               Qos::CoppCounter c;
               Qos::CoppCounterCodec::decode(bytes, c);
            } catch (Pelko::CorruptionDetectedException const&) {
            } catch (Pelko::Pb::PbReadException const&) {
            }
         }
         for (U64 k = 0; k < 8; ++k) {
            try {
               r->read(k, bytes);
            } catch (Pelko::CorruptionDetectedException const&) {
            }
         }
      } catch (Tobrin::AttachError const&) {
      }
      Tobrin::SharedTable::unlink(name);
   }
   EXPECT_GT(attached, 0);
}

}  // namespace
