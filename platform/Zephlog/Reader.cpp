/*
 * Loads a whole trace file into memory, checks its header, then walks each level's ring from its
 * oldest record and gathers the text records into one list. The constructor drives this: readRing
 * fills in the figures of one level and appends its records, and a final sort by sequence number
 * merges the levels into the order of writing. A failed check throws FormatError out of the
 * constructor, so no half-read Reader is left behind.
 */
#include "platform/Zephlog/Reader.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/Zephlog/FileFormat.h"

namespace Zephlog {

namespace F = FileFormat;

namespace {

std::vector<unsigned char> readAll(std::string const& path) {
   std::ifstream in(path, std::ios::binary);
   if (!in) throw FormatError("cannot open trace file " + path);
   return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void require(bool ok, char const* what) {
   if (!ok) throw FormatError(std::string("bad trace file: ") + what);
}

}  // namespace

Reader::Reader(std::string const& path) {
   auto const file = readAll(path);
   unsigned char const* p = file.data();
   // Must come first: the header loads below use fixed offsets and do not check the file size
   // again.
   require(file.size() >= F::headerBytes, "shorter than its header");
   require(std::memcmp(p + F::magicAt, F::magic, sizeof F::magic) == 0, "no magic");
   require(F::load<std::uint32_t>(p, F::versionAt) == F::version, "unknown version");
   require(F::load<std::uint32_t>(p, F::levelCountAt) == F::levelCount, "wrong level count");
   info_.pid = F::load<std::uint32_t>(p, F::pidAt);
   info_.maxNameBytes = F::load<std::uint32_t>(p, F::maxNameBytesAt);
   info_.maxTextBytes = F::load<std::uint32_t>(p, F::maxTextBytesAt);
   info_.wrap = (F::load<std::uint32_t>(p, F::flagsAt) & F::flagWrap) != 0;
   for (std::size_t level = 0; level < F::levelCount; ++level) readRing(file, level);
   std::sort(records_.begin(), records_.end(),
             [](Record const& a, Record const& b) { return a.seq < b.seq; });
}

void Reader::readRing(std::vector<unsigned char> const& file, std::size_t level) {
   unsigned char const* d = file.data() + F::ringsAt + level * F::ringBytes;
   auto const offset = F::load<std::uint64_t>(d, F::ringOffsetAt);
   auto const size = F::load<std::uint32_t>(d, F::ringSizeAt);
   auto tail = F::load<std::uint32_t>(d, F::ringTailAt);
   auto used = F::load<std::uint32_t>(d, F::ringUsedAt);
   info_.ringBytes[level] = size;
   info_.dropped[level] = F::load<std::uint64_t>(d, F::ringDroppedAt);
   require(offset + size <= file.size() && used <= size && (size == 0 || tail < size),
           "ring outside the file");
   unsigned char const* ring = file.data() + offset;
   // The walk is ended by used rather than by head, because head equals tail both in an empty ring
   // and in a full one.
   while (used > 0) {
      unsigned char const* rec = ring + tail;
      auto const length = F::load<std::uint32_t>(rec, F::recLengthAt);
      // The minimum length also keeps the loop moving; a length of 0 would leave tail and used
      // unchanged.
      require(length >= F::padMinBytes && length <= used && tail + length <= size, "record length");
      // A pad holds only a length and a type, so it is stepped over without reading further
      // fields.
      if (F::load<std::uint8_t>(rec, F::recTypeAt) == F::typeText) {
         require(length >= F::recHeaderBytes, "text record too short");
         auto const nameLen = F::load<std::uint8_t>(rec, F::recNameLenAt);
         auto const textLen = F::load<std::uint16_t>(rec, F::recTextLenAt);
         require(F::recHeaderBytes + nameLen + textLen <= length, "text beyond its record");
         char const* chars = reinterpret_cast<char const*>(rec + F::recHeaderBytes);
         records_.push_back(Record{F::load<std::uint64_t>(rec, F::recSeqAt),
                                   F::load<std::uint8_t>(rec, F::recLevelAt),
                                   F::load<double>(rec, F::recTimeAt), std::string(chars, nameLen),
                                   std::string(chars + nameLen, textLen)});
      }
      // Goes back to 0 when a record ends exactly at the ring's end, as with tail 960 and length
      // 64 in a ring of 1024 bytes.
      tail = (tail + length) % size;
      used -= length;
   }
}

}  // namespace Zephlog
