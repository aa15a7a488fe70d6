// The CoPP counter record: its wire form as the tables store it (checked
// against protoc's own reading of the bytes), the decoding rules, equality
// and the text form.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/Qos/CoppCounter.h"
#include "platform/Kiv/KeyText.h"
#include "platform/Kiv/ValueText.h"
#include "platform/KivPelko/ValueToStrep.h"

namespace {

using Qos::CoppCounter;
using Qos::PolicyClassMapTobrinIndex;
namespace Pb = Pelko::Pb;

// The queue id is fixed at 4 and the byte count is derived at 64 bytes a packet, so 1000 packets
// give 64000 bytes. Fields not set here keep their defaults, and the protoc texts below show those
// too.
CoppCounter record(Pelko::U64 key, Pelko::U64 outPackets, Pelko::U64 dropPackets) {
   CoppCounter c;
   c.key = PolicyClassMapTobrinIndex(key);
   c.stats.queue.queueId = 4;
   c.stats.outPackets = outPackets;
   c.stats.dropPackets = dropPackets;
   c.stats.outBytes = outPackets * 64;
   return c;
}

// Yields the bare message without a length in front. Callers that feed the reader add the length
// through stored().
std::string message(CoppCounter const& c) {
   Pelko::WriteBufferItr w;
   Qos::writeMessage(w, c);
   return w.bytes();
}

// Takes ints so that values such as 0xB0 can stand in a braced list, where a signed char would
// make them narrowing errors.
std::string bytes(std::vector<int> const& b) {
   std::string out;
   for (int x : b) out += static_cast<char>(x);
   return out;
}

// A message with its length in front, as a table stores it.
std::string stored(std::string const& msg) {
   // The length goes in as a single byte, which is a valid varint only up to 127. The messages
   // built here are a few dozen bytes at most.
   return static_cast<char>(msg.size()) + msg;
}

// Expects the length in front. The record is constructed in place in raw storage, so the buffer
// must have both the size and the alignment of a CoppCounter. On malformed input the exception
// passes through to the caller before the check of the remaining bytes.
CoppCounter decoded(std::string const& storedBytes) {
   Pelko::ReadBufferItr in(storedBytes);
   alignas(CoppCounter) unsigned char place[sizeof(CoppCounter)];
   Qos::constructFromPbMessage(reinterpret_cast<CoppCounter*>(place), &in);
   EXPECT_EQ(in.remaining(), 0u) << "the reader is left past the message";
   return *reinterpret_cast<CoppCounter*>(place);
}

TEST(CoppCounterWire, BothFieldsAreWrittenKeyFirst) {
   // A default record still writes its zero key: three tag bytes and a 0x00. Fields at zero are
   // therefore not left out, and the stats tag starts at offset 4. Tag B0 D5 07 is 15702 * 8 + 0
   // (varint), and C2 E7 02 is 5752 * 8 + 2 (length-delimited).
   auto const m = message(CoppCounter());
   ASSERT_GE(m.size(), 7u);
   EXPECT_EQ(m.substr(0, 4), bytes({0xB0, 0xD5, 0x07, 0x00}));
   EXPECT_EQ(m.substr(4, 3), bytes({0xC2, 0xE7, 0x02}));
   Pelko::WriteBufferItr w;
   Qos::writePbMessage(&w, record(7, 1000, 10));
   EXPECT_EQ(w.bytes(), stored(message(record(7, 1000, 10))));
   EXPECT_EQ(decoded(w.bytes()), record(7, 1000, 10));
}

// What `protoc --decode_raw` makes of the bytes: protobuf's own reading of
// the wire form, independent of this project's reader.
std::string protocDecodeRaw(std::string const& msg) {
   // The process id keeps test processes that run at the same time from writing to the same file.
   auto const file = std::filesystem::temp_directory_path() /
                     ("copp-record-" + std::to_string(::getpid()) + ".bin");
   // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
   // file before protoc opens it.
   std::ofstream(file, std::ios::binary) << msg;
   std::string const command = "protoc --decode_raw < " + file.string() + " 2>&1";
   std::string out;
   if (FILE* p = ::popen(command.c_str(), "r")) {
      char buf[256];
      while (std::fgets(buf, sizeof buf, p)) out += buf;
      // Since stderr is merged into the output, the prefix comes with protoc's own message. It
      // also makes a failed run differ from every expected text.
      if (::pclose(p) != 0) out = "protoc failed: " + out;
   }
   std::filesystem::remove(file);
   return out;
}

TEST(CoppCounterWire, ProtocReadsTheRecordsAsTheyAreMeant) {
   EXPECT_EQ(protocDecodeRaw(message(record(7, 1000, 10))),
             "15702: 7\n"
             "5752 {\n"
             "  1 {\n"
             "    1: 4\n"
             "  }\n"
             "  2: 64000\n"
             "  3: 1000\n"
             "  4: 9223372036854775808\n"
             "  5: 10\n"
             "}\n");
   // With all bits set, key and packet count take the longest varint, ten bytes. The byte count
   // that record() derives would wrap here, so the next line sets it to 2^63 - 1.
   CoppCounter big = record(~Pelko::U64(0), ~Pelko::U64(0), 0);
   big.stats.outBytes = (Pelko::U64(1) << 63) - 1;
   EXPECT_EQ(protocDecodeRaw(message(big)),
             "15702: 18446744073709551615\n"
             "5752 {\n"
             "  1 {\n"
             "    1: 4\n"
             "  }\n"
             "  2: 9223372036854775807\n"
             "  3: 18446744073709551615\n"
             "  4: 9223372036854775808\n"
             "  5: 0\n"
             "}\n");
}

TEST(CoppCounterWire, TheDecodingRules) {
   std::string const key7 = bytes({0xB0, 0xD5, 0x07, 0x07});
   std::string const key9 = bytes({0xB0, 0xD5, 0x07, 0x09});
   // A key of 0 takes exactly four bytes, three of tag and one of value, so cutting four leaves
   // just the stats. A key of 128 or more would need a longer cut.
   std::string const stats = message(record(0, 5, 6)).substr(4);  // the stats field
   // Field 8000, varint, between the two known ones.
   std::string const unknown = bytes({0x80, 0xF4, 0x03, 0x2A});
   // An unknown field is skipped by its wire type, and the known field after it is still read.
   EXPECT_EQ(decoded(stored(key7 + unknown + stats)), decoded(stored(key7 + stats)));
   EXPECT_EQ(decoded(stored("")), CoppCounter());
   // A scalar field that comes twice keeps its last value.
   EXPECT_EQ(decoded(stored(key7 + key9)).key, PolicyClassMapTobrinIndex(9));
   // A second stats field is read into the same stats.
   auto const twice = decoded(stored(stats + bytes({0xC2, 0xE7, 0x02, 0x02, 0x28, 0x63})));
   // The second stats message holds just 28 63, field 5 with value 99. The drop count becomes 99
   // while the 5 out packets from the first message stay, so the two are merged and not replaced.
   EXPECT_EQ(twice.stats.outPackets, 5u);
   EXPECT_EQ(twice.stats.dropPackets, 0x63u);

   struct Refused {
      char const* what;
      std::string in;
      std::string fault;  // the error's text, or a part of it
   };
   // Tags differ from the valid ones in their low three bits, the wire type: B2 is the key's B0
   // with type 2, and C0 the stats' C2 with type 0. In the length cases the announced 9 and 5
   // bytes exceed the 4 and 1 that follow.
   Refused const refused[] = {
       {"key as length-delimited", stored(bytes({0xB2, 0xD5, 0x07, 0x00})),
        "Unexpected error when reading Protobuf bytes"},
       {"stats as a varint", stored(bytes({0xC0, 0xE7, 0x02, 0x00})),
        "Unexpected error when reading Protobuf bytes"},
       {"length past the end", bytes({0x09}) + key7, "runs past"},
       {"stats length past the message", stored(bytes({0xC2, 0xE7, 0x02, 0x05, 0x18})),
        "runs past"},
       {"an eleven-byte varint",
        stored(bytes(
            {0xB0, 0xD5, 0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})),
        "over ten bytes"},
       {"field 0", stored(bytes({0x00, 0x01})), "field number 0"},
       {"a group", stored(bytes({0x83, 0xF4, 0x03})), "wire type 3"},
       {"wire type 7", stored(bytes({0x87, 0xF4, 0x03})), "wire type 7"},
   };
   for (auto const& r : refused) {
      try {
         decoded(r.in);
         ADD_FAILURE() << r.what << ": read";
      } catch (Pb::PbReadException const& e) {
         EXPECT_NE(std::string(e.what()).find(r.fault), std::string::npos)
             << r.what << ": " << e.what();
      }
   }
}

TEST(CoppCounterWire, ARefusedFieldLeavesWhatWasReadBeforeIt) {
   // A good key of 7 comes first, then the stats tag with the wrong wire type. The key is stored
   // as soon as it is read, and the later error does not undo it.
   std::string const b = stored(bytes({0xB0, 0xD5, 0x07, 0x07, 0xC0, 0xE7, 0x02, 0x00}));
   Pelko::ReadBufferItr in(b);
   CoppCounter c;
   EXPECT_THROW(Qos::readMessage(in, c), Pb::PbReadException);
   EXPECT_EQ(c.key, PolicyClassMapTobrinIndex(7));
}

TEST(CoppCounter, EqualityIsOfKeyAndStats) {
   CoppCounter const a = record(1, 10, 0);
   CoppCounter const sameStatsOtherKey = record(2, 10, 0);
   CoppCounter const copy = a;
   EXPECT_TRUE(CoppCounter::isEq(&a, &a));
   // The copy lies at another address, so this holds only if contents are compared and not just
   // pointers.
   EXPECT_TRUE(CoppCounter::isEq(&a, &copy));
   EXPECT_FALSE(CoppCounter::isEq(&a, &sameStatsOtherKey));
   CoppCounter const otherStats = record(1, 11, 0);
   EXPECT_FALSE(CoppCounter::isEq(&a, &otherStats));
}

TEST(CoppCounter, TextForm) {
   auto const text = KivPelko::Impl::valueToStrep(record(7, 2, 1));
   // The first 45 characters end inside the stats type's name, which pins the record's own form
   // without fixing how the stats are spelled.
   EXPECT_EQ(text.substr(0, 45), "Qos::CoppCounter(key=7,stats=Interface::CpuCo");
   EXPECT_EQ(Kiv::strepToValue<CoppCounter>(text), record(7, 2, 1));
   EXPECT_THROW(Kiv::strepToValue<CoppCounter>(text + ")"), Kiv::KeyTextError);
   EXPECT_THROW(Kiv::strepToValue<CoppCounter>("Qos::CoppCounter(stats=1)"), Kiv::KeyTextError);
   // Gives "read" when the text is accepted, which matches neither expected prefix. Other
   // exception types pass through and fail the test.
   auto const rangeError = [](std::string const& t) {
      try {
         Kiv::strepToValue<CoppCounter>(t);
      } catch (Pelko::RangeException const& e) {
         return std::string(e.what());
      }
      return std::string("read");
   };
   std::string bigKey = text;
   // 2^64 is one more than a 64-bit key can hold. The error text begins with the name of the field
   // at fault.
   bigKey.replace(bigKey.find("key=7"), 5, "key=18446744073709551616");
   EXPECT_EQ(rangeError(bigKey).substr(0, 5), "key: ");
   std::string bigQueue = text;
   // 2^32 is one too many for the queue id. The fault lies deep inside the stats, yet the text
   // starts with the outer field's name.
   bigQueue.replace(bigQueue.find("queueId=4"), 9, "queueId=4294967296");
   EXPECT_EQ(rangeError(bigQueue).substr(0, 7), "stats: ");
}

}  // namespace
