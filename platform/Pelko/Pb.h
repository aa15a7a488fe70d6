#pragma once
// Protocol Buffers wire functions on protobuf's coded streams: tags,
// varints, length-delimited parts and skipping unknown fields. Every read
// is bounded by the reader's innermost limit: a varint longer than ten
// bytes, a length that runs past the bytes left, a field number 0, a group
// or an unknown wire type fails with PbReadException, never reads past.
#include <cstddef>

#include "platform/Pelko/Exception.h"
#include "platform/Pelko/PbBuffers.h"
#include "platform/Pelko/Types.h"

namespace Pelko::Pb {

enum PbWireType : U8 {
   varint_ = 0,
   fixed64_ = 1,
   lengthDelimited_ = 2,
   startGroup_ = 3,
   endGroup_ = 4,
   fixed32_ = 5,
};

class PbReadException : public Exception {
public:
   using Exception::Exception;
};

// The text of a known field met with a wire type it never has.
inline constexpr char unexpectedReadError[] = "Unexpected error when reading Protobuf bytes";

// The largest field number the wire form can carry.
inline constexpr U64 maxFieldNumber = (U64(1) << 29) - 1;

// Writing.
void writeVarint(WriteBufferItr& out, U64 value);
void writeTag(WriteBufferItr& out, unsigned field, PbWireType type);
void writeVarintField(WriteBufferItr& out, unsigned field, U64 value);

// Where a length-delimited part began; its length goes in front of it when
// it ends.
struct LenDelimited {
   std::size_t start = 0;
};
LenDelimited beginLenDelimited(WriteBufferItr& out);
void endLenDelimited(WriteBufferItr& out, LenDelimited part);

// Reading.
U64 readVarint(ReadBufferItr& in);
// A length read from the stream, refused when it runs past the bytes left.
std::size_t readInitMsgLen(ReadBufferItr& in);

struct Tag {
   unsigned field = 0;
   PbWireType type = varint_;
};
// The next tag: a 64-bit varint split into field number (a valid one) and
// wire type.
Tag readTag(ReadBufferItr& in);

// Skips one field's value after its tag.
void skip(ReadBufferItr& in, PbWireType type);

// Restricts the reader to the next `length` bytes while it lives (checked
// against the bytes left); leaves the reader just past them when it ends,
// also when the part was not read to its end.
class Part {
public:
   Part(ReadBufferItr& in, std::size_t length);
   ~Part();
   Part(Part const&) = delete;
   Part& operator=(Part const&) = delete;

   bool more() const { return in_.remaining() > 0; }

private:
   ReadBufferItr& in_;
   int limit_;
   std::size_t end_;
};

}  // namespace Pelko::Pb
