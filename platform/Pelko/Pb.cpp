/*
 * Reads and writes protobuf wire data on coded streams, turning malformed input into
 * PbReadException. The reader works under a stack of limits, from the whole buffer down to the
 * innermost Part, and lengths are checked against the bytes left before they are used. The writer
 * appends a part's contents first and endLenDelimited then inserts the length in front, so nested
 * parts must be ended innermost first, or the inner start offset no longer fits.
 */
#include "platform/Pelko/Pb.h"

#include <google/protobuf/io/coded_stream.h>

#include <climits>
#include <string>

namespace Pelko {

namespace {

using google::protobuf::io::CodedInputStream;
using google::protobuf::io::CodedOutputStream;

[[noreturn]] void fail(std::string const& what) {
   throw Pb::PbReadException(what);
}

}  // namespace

ReadBufferItr::ReadBufferItr(std::string_view bytes) {
   // The stream counts bytes in int, so a larger size would not survive the cast below.
   if (bytes.size() > static_cast<std::size_t>(INT_MAX)) fail("Protobuf bytes too long to read");
   int const size = static_cast<int>(bytes.size());
   in_ = std::make_unique<CodedInputStream>(reinterpret_cast<std::uint8_t const*>(bytes.data()),
                                            size);
   // The bottom limit: BytesUntilLimit() then always has an answer.
   in_->PushLimit(size);
}

ReadBufferItr::~ReadBufferItr() = default;

std::size_t ReadBufferItr::remaining() const {
   // With no limit set BytesUntilLimit returns -1, which the cast would turn into a huge count;
   // the constructor's limit rules that out.
   return static_cast<std::size_t>(in_->BytesUntilLimit());
}

std::size_t ReadBufferItr::position() const {
   return static_cast<std::size_t>(in_->CurrentPosition());
}

namespace Pb {

void writeVarint(WriteBufferItr& out, U64 value) {
   // Ten bytes hold the longest 64-bit varint, at seven bits a byte.
   std::uint8_t buf[10];
   auto const* end = CodedOutputStream::WriteVarint64ToArray(value, buf);
   out.append(buf, static_cast<std::size_t>(end - buf));
}

void writeTag(WriteBufferItr& out, unsigned field, PbWireType type) {
   // Field 2 with lengthDelimited_ gives (2 << 3) | 2 = 18.
   writeVarint(out, (U64(field) << 3) | type);
}

void writeVarintField(WriteBufferItr& out, unsigned field, U64 value) {
   writeTag(out, field, varint_);
   writeVarint(out, value);
}

LenDelimited beginLenDelimited(WriteBufferItr& out) {
   return {out.size()};
}

void endLenDelimited(WriteBufferItr& out, LenDelimited part) {
   std::uint8_t buf[10];
   // With start 4 and a buffer of 10 bytes, the length 6 is inserted at offset 4.
   auto const* end = CodedOutputStream::WriteVarint64ToArray(out.size() - part.start, buf);
   out.insert(part.start, buf, static_cast<std::size_t>(end - buf));
}

U64 readVarint(ReadBufferItr& in) {
   U64 v = 0;
   if (!in.stream().ReadVarint64(&v))
      fail("Protobuf varint runs past its bytes or over ten bytes at offset " +
           std::to_string(in.position()));
   return v;
}

std::size_t readInitMsgLen(ReadBufferItr& in) {
   // Taken before the read, so that the error names where the length begins.
   std::size_t const at = in.position();
   U64 const length = readVarint(in);
   if (length > in.remaining())
      fail("Protobuf length " + std::to_string(length) + " at offset " + std::to_string(at) +
           " runs past the " + std::to_string(in.remaining()) + " bytes left");
   return static_cast<std::size_t>(length);
}

Tag readTag(ReadBufferItr& in) {
   std::size_t const at = in.position();
   U64 const tag = readVarint(in);
   U64 const field = tag >> 3;
   if (field == 0 || field > maxFieldNumber)
      fail("Protobuf field number " + std::to_string(field) + " at offset " + std::to_string(at));
   // Tag 18 splits into field 2 and wire type 2. Types 6 and 7 pass here and are refused by skip.
   return {static_cast<unsigned>(field), static_cast<PbWireType>(tag & 7)};
}

void skip(ReadBufferItr& in, PbWireType type) {
   std::size_t n = 0;
   switch (type) {
      case varint_:
         readVarint(in);
         return;
      case fixed64_:
         n = 8;
         break;
      case fixed32_:
         n = 4;
         break;
      case lengthDelimited_:
         // The length itself is consumed here, so n counts only the payload.
         n = readInitMsgLen(in);
         break;
      default:
         fail("Protobuf wire type " + std::to_string(unsigned(type)) + " at offset " +
              std::to_string(in.position()) + " cannot be skipped");
   }
   if (n > in.remaining() || !in.stream().Skip(static_cast<int>(n)))
      fail("Protobuf field runs past its bytes at offset " + std::to_string(in.position()));
}

Part::Part(ReadBufferItr& in, std::size_t length) : in_(in) {
   if (length > in.remaining())
      fail("Protobuf length " + std::to_string(length) + " runs past the " +
           std::to_string(in.remaining()) + " bytes left");
   end_ = in.position() + length;
   limit_ = in.stream().PushLimit(static_cast<int>(length));
}

// The unread rest is skipped while the part's limit still stands; PopLimit then restores the
// enclosing one, so Parts must end in the reverse order of their making.
Part::~Part() {
   if (std::size_t const pos = in_.position(); pos < end_)
      in_.stream().Skip(static_cast<int>(end_ - pos));
   in_.stream().PopLimit(limit_);
}

}  // namespace Pb

}  // namespace Pelko
