// The protobuf wire functions: every read bounded by its bytes, the
// refusals, the length in front of a part, and the CPU-queue counters'
// message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Interface/CpuCounter.h"
#include "platform/Kiv/CharRange.h"
#include "platform/Kiv/KeyText.h"
#include "platform/Kiv/ValueText.h"
#include "platform/KivPelko/ValueToStrep.h"
#include "platform/Pelko/Pb.h"

namespace {

using Pelko::ReadBufferItr;
using Pelko::WriteBufferItr;
namespace Pb = Pelko::Pb;
using Interface::CpuCounter::CpuQueueStat;

// Feeds hand-written bytes to the wire functions and checks the values, the refusals and where the
// reader stops. A ReadBufferItr carries the position and the bytes left from call to call, and a
// Part narrows what is left for as long as it lives. In the other direction, beginLenDelimited and
// endLenDelimited enclose what is written between them and put its length in front. The
// CpuQueueStat tests use both directions through encoded and decoded. Bytes are given as ints so
// that values above 0x7F and zeros can be listed plainly.
std::string bytes(std::vector<int> const& b) {
   std::string out;
   for (int x : b) out += static_cast<char>(x);
   return out;
}

// What reading one field's value after a tag does with these bytes: "" when
// it reads them all, the error's text otherwise.
std::string skipped(std::string const& in, Pb::PbWireType type) {
   try {
      ReadBufferItr r(in);
      Pb::skip(r, type);
      // Bytes left over are reported as text too, so a skip that stops early can't pass for a
      // clean one.
      return r.remaining() == 0 ? "" : std::to_string(r.remaining()) + " left";
   } catch (Pb::PbReadException const& e) {
      return e.what();
   }
}

TEST(PbWire, SkipReadsExactlyOneValueAndRefusesWhatRunsPast) {
   struct Case {
      char const* what;
      std::string in;
      Pb::PbWireType type;
      std::string fault;  // a part of the error's text; "" when it reads cleanly
   };
   // Nine bytes carry 7 bits each and the tenth adds one, 64 in all, so this is the largest value
   // a varint can hold here.
   std::string const tenByte = bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01});
   Case const cases[] = {
       {"one-byte varint", bytes({0x05}), Pb::varint_, ""},
       {"ten-byte varint", tenByte, Pb::varint_, ""},
       {"eleven-byte varint",
        bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}), Pb::varint_,
        "over ten bytes"},
       {"varint cut short", bytes({0x80, 0x80}), Pb::varint_, "runs past"},
       {"fixed64", std::string(8, 'x'), Pb::fixed64_, ""},
       {"fixed64 cut short", std::string(7, 'x'), Pb::fixed64_, "runs past"},
       {"fixed32", std::string(4, 'x'), Pb::fixed32_, ""},
       {"length-delimited", bytes({0x02, 'a', 'b'}), Pb::lengthDelimited_, ""},
       {"length past the end", bytes({0x03, 'a', 'b'}), Pb::lengthDelimited_,
        "Protobuf length 3 at offset 0 runs past the 2 bytes left"},
       {"huge length", bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), Pb::lengthDelimited_, "runs past"},
       {"start group", "", Pb::startGroup_, "wire type 3"},
       {"end group", "", Pb::endGroup_, "wire type 4"},
       {"wire type 6", "", Pb::PbWireType(6), "wire type 6"},
       {"wire type 7", "", Pb::PbWireType(7), "wire type 7"},
   };
   for (auto const& c : cases) {
      auto const got = skipped(c.in, c.type);
      // An empty fault needs an exact comparison, because searching for an empty string succeeds
      // in any text.
      if (c.fault.empty())
         EXPECT_EQ(got, "") << c.what;
      else
         EXPECT_NE(got.find(c.fault), std::string::npos) << c.what << ": " << got;
   }
}

TEST(PbWire, TagsCarryAFieldNumberFromOneToTheLargest) {
   auto const tagOf = [](std::vector<int> const& b) {
      std::string const in = bytes(b);
      ReadBufferItr r(in);
      return Pb::readTag(r);
   };
   // The 7-bit groups 0x30, 0x55 and 0x07 make 48 + 10880 + 114688 = 125616. The low three bits,
   // 0, are the wire type, and the rest, 125616 / 8, is field 15702.
   auto const t = tagOf({0xB0, 0xD5, 0x07});
   EXPECT_EQ(t.field, 15702u);
   EXPECT_EQ(t.type, Pb::varint_);
   // The bytes hold 0xFFFFFFFA: wire type 2 below, and 2^29 - 1 above it.
   EXPECT_EQ(tagOf({0xFA, 0xFF, 0xFF, 0xFF, 0x0F}).field, Pb::maxFieldNumber);
   EXPECT_THROW(tagOf({0x00}), Pb::PbReadException);                          // field 0
   EXPECT_THROW(tagOf({0x02}), Pb::PbReadException);                          // field 0, type 2
   // The last byte puts 0x10 at bit 28, which is 2^32; divided by 8 that is one past the largest
   // field number.
   EXPECT_THROW(tagOf({0x80, 0x80, 0x80, 0x80, 0x10}), Pb::PbReadException);  // field 2^29
}

TEST(PbWire, APartBoundsItsReadsAndLeavesTheReaderPastIt) {
   // A part of 3 bytes that holds a varint field, then a byte after it.
   std::string const in = bytes({0x03, 0x08, 0x01, 0x09, 0x2A});
   ReadBufferItr r(in);
   {
      // The length is read first, which moves the reader to the part's first byte; the part then
      // limits the reader to the next 3 bytes.
      Pb::Part const part(r, Pb::readInitMsgLen(r));
      EXPECT_EQ(r.remaining(), 3u);
      Pb::readTag(r);
      EXPECT_EQ(Pb::readVarint(r), 1u);
      // One byte of the part left unread; a length inside it may not leave it.
      EXPECT_THROW(Pb::skip(r, Pb::lengthDelimited_), Pb::PbReadException);
   }
   // One length byte and three bytes of content. The end of the part moves the reader here even
   // though its content was not read to the end.
   EXPECT_EQ(r.position(), 4u);
   EXPECT_EQ(Pb::readVarint(r), 42u);
   std::string const two = bytes({0x01, 0x00});
   ReadBufferItr outer(two);
   // A part longer than the 2 bytes there are is refused when it is made, before anything in it is
   // read.
   EXPECT_THROW(Pb::Part(outer, 3), Pb::PbReadException);
}

TEST(PbWire, TheLengthOfAPartGoesInFrontOfItInAsManyBytesAsItNeeds) {
   // The sizes sit on both sides of a change in the length's own size: 127 is the last to fit one
   // byte, 128 takes two, and 20000, above 2^14, takes three.
   for (std::size_t n : {0u, 1u, 127u, 128u, 300u, 20000u}) {
      WriteBufferItr w;
      // A byte ahead of the part shows that the length is put in front of the part and not at the
      // start of the buffer. Its value is below 0x80, so it can be read back as a one-byte varint.
      w.append("<", 1);
      auto const part = Pb::beginLenDelimited(w);
      w.append(std::string(n, 'x').data(), n);
      Pb::endLenDelimited(w, part);
      ReadBufferItr r(w.bytes());
      Pb::readVarint(r);  // the "<" before the part
      EXPECT_EQ(Pb::readInitMsgLen(r), n);
      EXPECT_EQ(r.remaining(), n);
   }
}

// Writes the message with its length in front, the form that readMessage expects.
std::string encoded(CpuQueueStat const& s) {
   WriteBufferItr w;
   auto const part = Pb::beginLenDelimited(w);
   Interface::CpuCounter::writeMessage(w, s);
   Pb::endLenDelimited(w, part);
   return w.bytes();
}

CpuQueueStat decoded(std::string const& b) {
   ReadBufferItr r(b);
   // Starts from the defaults, which remain for fields that the bytes don't mention.
   CpuQueueStat s;
   Interface::CpuCounter::readMessage(r, s);
   EXPECT_EQ(r.remaining(), 0u);
   return s;
}

TEST(CpuQueueStatWire, RoundTripsAndSkipsWhatItDoesNotKnow) {
   CpuQueueStat s;
   EXPECT_EQ(decoded(encoded(s)), s);  // the defaults, bytes not available
   s.queue.queueId = 0xFFFFFFFF;
   // Zero differs from this field's default, so it has to be written; if it were left out as
   // empty, it would come back as not available.
   s.outBytes = 0;
   s.outPackets = ~Pelko::U64(0);
   s.dropBytes = 12345;
   s.dropPackets = 1;
   EXPECT_EQ(decoded(encoded(s)), s);
   // Only the packets given, with an unknown fixed32 field before them.
   CpuQueueStat const got = decoded(bytes({0x07, 0x35, 1, 2, 3, 4, 0x18, 0x07}));
   EXPECT_EQ(got.outPackets, 7u);
   EXPECT_EQ(got.outBytes, CpuQueueStat::notAvailable);
}

TEST(CpuQueueStatWire, AKnownFieldOfAnotherWireTypeIsRefused) {
   // Both are well-formed Protobuf, so what gets refused is the wire type, not the bytes: 0x08 is
   // field 1 as a varint and 0x12 is field 2 as length-delimited.
   for (auto const& b : {bytes({0x02, 0x08, 0x00}),     // queue as a varint
                         bytes({0x02, 0x12, 0x00})}) {  // outBytes as a part
      try {
         decoded(b);
         ADD_FAILURE() << "read";
      } catch (Pb::PbReadException const& e) {
         EXPECT_STREQ(e.what(), "Unexpected error when reading Protobuf bytes");
      }
   }
}

TEST(CpuQueueStatText, ReadsWhatItPrints) {
   CpuQueueStat s;
   s.queue.queueId = 3;
   s.outPackets = 10;
   // The 9223372036854775808 in the expected text is 2^63, the number that stands for not
   // available; it is printed as it is.
   auto const text = KivPelko::Impl::valueToStrep(s);
   EXPECT_EQ(text,
             "Interface::CpuCounter::CpuQueueStat(queue=Interface::CpuCounter::QueueDescription("
             "queueId=3),outBytes=9223372036854775808,outPackets=10,dropBytes="
             "9223372036854775808,dropPackets=0)");
   EXPECT_EQ(Kiv::strepToValue<CpuQueueStat>(text), s);
   // A single trailing space is enough to be refused: the text must be used up completely.
   EXPECT_THROW(Kiv::strepToValue<CpuQueueStat>(text + " "), Kiv::KeyTextError);
   std::string tooBig = text;
   // 13 is the length of outPackets=10. The new number is 2^64, one more than the field can hold;
   // as the text is otherwise well formed, the fault is one of range and not of form.
   tooBig.replace(tooBig.find("outPackets=10"), 13, "outPackets=18446744073709551616");
   EXPECT_THROW(Kiv::strepToValue<CpuQueueStat>(tooBig), Pelko::RangeException);
}

}  // namespace
