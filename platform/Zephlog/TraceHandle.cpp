/*
 * Creates a memory-mapped trace file and appends records to one ring per level, in a layout that
 * can be read back from the file alone. open sizes and maps the file, and the constructor lays out
 * the header and the rings. write filters by level and takes the lock if asked to; writeLocked
 * then cuts the strings, has makeRoom free space, pads the ring's end when needed and stores the
 * record. The working state of the rings lives in rings_, and saveRing copies it into the mapped
 * header once a record has been stored or dropped.
 */
#include "platform/Zephlog/TraceHandle.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Zephlog/FileFormat.h"

namespace Zephlog {

namespace F = FileFormat;

namespace {

constexpr std::uint32_t maxRingKib = 1u << 20;  // 1 GiB keeps ring offsets in 32 bits

// Cuts at most `limit` bytes without splitting a UTF-8 sequence.
std::string_view cut(std::string_view s, std::size_t limit) {
   if (s.size() <= limit) return s;
   // s[n] is the first byte to be dropped; while it is a continuation byte, the cut lies inside a
   // sequence and moves back. For the bytes 61 C3 A9 and limit 2, s[2] is A9, so n becomes 1 and
   // only the first character stays.
   std::size_t n = limit;
   while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
   return s.substr(0, n);
}

std::string systemError(char const* what, std::string const& path) {
   return std::string(what) + " " + path + ": " + std::strerror(errno);
}

}  // namespace

std::unique_ptr<TraceHandle> TraceHandle::open(FileSpec const& in, std::string* error) {
   FileSpec spec = in;
   // A record stores its name length in one byte and its text length in two, so higher limits
   // could not be represented.
   spec.maxNameBytes = std::min(spec.maxNameBytes, 255u);
   spec.maxTextBytes = std::min(spec.maxTextBytes, 65535u);
   std::size_t total = F::headerBytes;
   for (auto kib : spec.ringKib) {
      if (kib > maxRingKib) {
         if (error) *error = "ring size too large for trace file " + spec.path;
         return nullptr;
      }
      total += std::size_t{kib} * 1024;
   }
   int fd = ::open(spec.path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
   if (fd < 0) {
      if (error) *error = systemError("cannot create trace file", spec.path);
      return nullptr;
   }
   void* map = MAP_FAILED;
   // The file was emptied on opening and must get its full length before use, since touching
   // mapped pages beyond the end of a file raises SIGBUS.
   if (::ftruncate(fd, static_cast<off_t>(total)) == 0)
      map = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
   // map still holds MAP_FAILED when ftruncate failed, so this branch serves both errors. The
   // message is built before close, which may change errno.
   if (map == MAP_FAILED) {
      if (error) *error = systemError("cannot map trace file", spec.path);
      ::close(fd);
      return nullptr;
   }
   return std::unique_ptr<TraceHandle>(
       new TraceHandle(std::move(spec), fd, static_cast<unsigned char*>(map), total));
}

TraceHandle::TraceHandle(FileSpec spec, int fd, unsigned char* map, std::size_t mapBytes)
    : spec_(std::move(spec)), fd_(fd), map_(map), mapBytes_(mapBytes) {
   std::memcpy(map_ + F::magicAt, F::magic, sizeof F::magic);
   F::store<std::uint32_t>(map_, F::versionAt, F::version);
   F::store<std::uint32_t>(map_, F::headerBytesAt, F::headerBytes);
   F::store<std::uint32_t>(map_, F::levelCountAt, F::levelCount);
   F::store<std::uint32_t>(map_, F::pidAt, spec_.pid);
   F::store<std::uint32_t>(map_, F::maxNameBytesAt, spec_.maxNameBytes);
   F::store<std::uint32_t>(map_, F::maxTextBytesAt, spec_.maxTextBytes);
   F::store<std::uint32_t>(map_, F::flagsAt, spec_.wrap ? F::flagWrap : 0);
   F::store<std::uint64_t>(map_, F::nextSeqAt, 0);
   std::size_t offset = F::headerBytes;
   for (std::size_t level = 0; level < rings_.size(); ++level) {
      Ring& ring = rings_[level];
      ring.base = map_ + offset;
      ring.size = spec_.ringKib[level] * 1024;
      F::store<std::uint64_t>(map_, F::ringsAt + level * F::ringBytes + F::ringOffsetAt, offset);
      F::store<std::uint32_t>(map_, F::ringsAt + level * F::ringBytes + F::ringSizeAt, ring.size);
      saveRing(static_cast<int>(level));
      offset += ring.size;
   }
}

TraceHandle::~TraceHandle() {
   ::munmap(map_, mapBytes_);
   ::close(fd_);
}

void TraceHandle::write(std::string_view facility, int level, double time, std::string_view text) {
   // Ring sizes are fixed after construction, so this test needs no lock.
   if (level < 0 || level >= static_cast<int>(rings_.size()) || rings_[level].size == 0) return;
   if (!spec_.locked) return writeLocked(facility, level, time, text);
   std::lock_guard lock(mutex_);
   writeLocked(facility, level, time, text);
}

void TraceHandle::writeLocked(std::string_view facility, int level, double time,
                              std::string_view text) {
   Ring& ring = rings_[level];
   facility = cut(facility, spec_.maxNameBytes);
   text = cut(text, spec_.maxTextBytes);
   // Header, name and text are rounded up together: 32 + 5 + 20 = 57 becomes 64. As lengths and
   // ring sizes are multiples of 8, the space left at a ring's end is either 0 or large enough for
   // a pad.
   auto length =
       static_cast<std::uint32_t>(F::alignUp(F::recHeaderBytes + facility.size() + text.size()));
   // The size test must come before makeRoom, which with wrap on would loop forever on a record
   // longer than the whole ring.
   if (length > ring.size || !makeRoom(ring, length)) {
      ++ring.dropped;
      return saveRing(level);
   }
   if (ring.head + length > ring.size) placePad(ring);
   unsigned char* rec = ring.base + ring.head;
   // Clears what an older record left here, so that the padding and the unused header bytes read
   // as zero.
   std::memset(rec, 0, length);
   F::store<std::uint32_t>(rec, F::recLengthAt, length);
   F::store<std::uint8_t>(rec, F::recTypeAt, F::typeText);
   F::store<std::uint8_t>(rec, F::recLevelAt, static_cast<std::uint8_t>(level));
   F::store<std::uint8_t>(rec, F::recNameLenAt, static_cast<std::uint8_t>(facility.size()));
   F::store<std::uint16_t>(rec, F::recTextLenAt, static_cast<std::uint16_t>(text.size()));
   // One sequence serves all levels, and a number is taken only for a record that is stored, so
   // drops leave no gaps.
   F::store<std::uint64_t>(rec, F::recSeqAt, nextSeq_++);
   F::store<double>(rec, F::recTimeAt, time);
   std::memcpy(rec + F::recHeaderBytes, facility.data(), facility.size());
   std::memcpy(rec + F::recHeaderBytes + facility.size(), text.data(), text.size());
   ring.head = (ring.head + length) % ring.size;
   ring.used += length;
   F::store<std::uint64_t>(map_, F::nextSeqAt, nextSeq_);
   saveRing(level);
}

// The free space runs from head round to tail; a record that does not fit
// before the end of the ring also needs the space up to the end for a pad.
bool TraceHandle::makeRoom(Ring& ring, std::uint32_t length) {
   for (;;) {
      // Starting again at 0 lets a record as long as the whole ring fit without a pad.
      if (ring.used == 0) ring.head = ring.tail = 0;
      // With head at 1000 in a ring of 1024 bytes, a record of 64 needs 24 for the pad plus 64, so
      // 88 bytes.
      std::uint32_t need = ring.head + length > ring.size ? ring.size - ring.head + length : length;
      if (ring.size - ring.used >= need) return true;
      if (!spec_.wrap) return false;
      // Each pass frees a record or a pad, or empties the ring, so the loop ends at the latest
      // when used reaches 0.
      reclaimOldest(ring);
   }
}

void TraceHandle::reclaimOldest(Ring& ring) {
   auto length = F::load<std::uint32_t>(ring.base, ring.tail);
   if (length < F::padMinBytes || length > ring.used || ring.tail + length > ring.size) {
      ring.used = 0;  // damaged ring: start it afresh rather than walk garbage
      return;
   }
   ring.tail = (ring.tail + length) % ring.size;
   ring.used -= length;
}

// Call only after makeRoom has granted space for both pad and record. The pad counts as used until
// reclaimOldest passes over it like any record.
void TraceHandle::placePad(Ring& ring) {
   std::uint32_t length = ring.size - ring.head;
   // Only the length and the type are stored, because a pad may be just 8 bytes long, shorter than
   // a record header.
   F::store<std::uint32_t>(ring.base + ring.head, F::recLengthAt, length);
   F::store<std::uint8_t>(ring.base + ring.head, F::recTypeAt, F::typePad);
   ring.used += length;
   ring.head = 0;
}

void TraceHandle::saveRing(int level) {
   Ring const& ring = rings_[level];
   std::size_t at = F::ringsAt + static_cast<std::size_t>(level) * F::ringBytes;
   // The ring's offset and size are not written again, as the constructor stores them once.
   F::store<std::uint32_t>(map_, at + F::ringHeadAt, ring.head);
   F::store<std::uint32_t>(map_, at + F::ringTailAt, ring.tail);
   F::store<std::uint32_t>(map_, at + F::ringUsedAt, ring.used);
   F::store<std::uint64_t>(map_, at + F::ringDroppedAt, ring.dropped);
}

}  // namespace Zephlog
