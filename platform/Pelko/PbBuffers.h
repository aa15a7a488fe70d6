#pragma once
// The byte buffers the protobuf wire functions read and write. A reader is
// a coded input stream over bytes it does not own, bounded by a stack of
// limits (the whole buffer at the bottom), so no read goes past the bytes it
// was given; a writer appends to a buffer of its own.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace google::protobuf::io {
class CodedInputStream;
}

namespace Pelko {

class ReadBufferItr {
public:
   // Reads `bytes`, which must outlive the reader; larger than the stream
   // can address is refused with Pelko::Pb::PbReadException.
   explicit ReadBufferItr(std::string_view bytes);
   // The bytes of a temporary would be gone before they are read.
   explicit ReadBufferItr(std::string&&) = delete;
   ~ReadBufferItr();
   ReadBufferItr(ReadBufferItr const&) = delete;
   ReadBufferItr& operator=(ReadBufferItr const&) = delete;

   google::protobuf::io::CodedInputStream& stream() { return *in_; }
   // Bytes left before the innermost limit.
   std::size_t remaining() const;
   // Bytes read since the start of the buffer.
   std::size_t position() const;

private:
   std::unique_ptr<google::protobuf::io::CodedInputStream> in_;
};

class WriteBufferItr {
public:
   std::string const& bytes() const { return bytes_; }
   std::size_t size() const { return bytes_.size(); }
   void clear() { bytes_.clear(); }
   void append(void const* data, std::size_t size) {
      bytes_.append(static_cast<char const*>(data), size);
   }
   // Puts bytes in at `offset`, moving what follows.
   void insert(std::size_t offset, void const* data, std::size_t size) {
      bytes_.insert(offset, static_cast<char const*>(data), size);
   }

private:
   std::string bytes_;
};

}  // namespace Pelko
