/*
 * Implements a linear-probing hash table of fixed-size slots with one writer and lock-free
 * readers. Opening ends in initialize() for fresh memory or takeOver() for an existing table. The
 * writer sends each slot change through writeSlot() and notes it in used_, keys_ and mirror_, from
 * which it also answers its own lookups. Readers copy slots through readSlot(), whose per-slot
 * sequence detects a write to that slot. The header's structSeq covers what one slot cannot show,
 * namely that a removal moved records while a reader was probing.
 */
#include "platform/Tobrin/SharedTable.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/Pelko/WorkCount.h"

namespace Tobrin {

namespace {

using Pelko::U32;
using Pelko::U64;

Pelko::WorkCount gSizeChecks("Tobrin::SharedTable size checks");

std::atomic<U64> gReads{0};
std::atomic<U64> gRetries{0};
std::atomic<U64> gTorn{0};

// atomic_ref takes a non-const object, hence the cast; nothing is written through it. The default
// relaxed order gives no ordering, so callers add acquire loads or fences where it matters.
U64 load(U64 const& word, std::memory_order order = std::memory_order_relaxed) {
   return std::atomic_ref<U64>(const_cast<U64&>(word)).load(order);
}

void store(U64& word, U64 value, std::memory_order order = std::memory_order_relaxed) {
   std::atomic_ref<U64>(word).store(value, order);
}

// Spreads the key's bits so that neighbouring keys land far apart, since home() keeps only the low
// bits. Writer and readers must compute the same value: a process with a different mix() would
// look for records in the wrong slots.
U64 mix(U64 k) {
   k += 0x9E3779B97F4A7C15ull;
   k = (k ^ (k >> 30)) * 0xBF58476D1CE4E5B9ull;
   k = (k ^ (k >> 27)) * 0x94D049BB133111EBull;
   return k ^ (k >> 31);
}

// Reads errno, so call it before anything else can change it.
std::string errnoText(char const* what, std::string const& name) {
   return std::string(what) + " " + name + ": " + std::strerror(errno);
}

// Between two tries of a read that met a write: spin at first, then let the
// writer run, then wait for it: a writer that the scheduler stopped half-way
// through a slot gets tens of milliseconds to finish before the read gives
// up.
void backOff(int attempt) {
   if (attempt < 16) return;
   if (attempt < 64) {
      std::this_thread::yield();
      return;
   }
   // With 1000 attempts, numbers 64 to 999 sleep, which makes 936 sleeps of at least 50
   // microseconds, or about 47 ms.
   std::this_thread::sleep_for(std::chrono::microseconds(50));
}

[[noreturn]] void corrupt(std::string const& what) {
   throw Pelko::CorruptionDetectedException(what);
}

Layout normalized(Layout layout) {
   layout.recordSize = layout.roundedRecordSize();
   if (layout.recordSize == 0) layout.recordSize = 8;
   if (layout.capacity == 0) layout.capacity = 1;
   // Probing wraps with capacity - 1 as a bit mask, which works only for a power of two. A
   // requested capacity of 5 becomes 8, and 0 becomes 1.
   layout.capacity = std::bit_ceil(layout.capacity);
   return layout;
}

// The descriptor closed unless it is handed on.
class Fd {
public:
   explicit Fd(int fd) : fd_(fd) {}
   ~Fd() {
      if (fd_ >= 0) ::close(fd_);
   }
   Fd(Fd const&) = delete;
   Fd& operator=(Fd const&) = delete;
   int get() const { return fd_; }
   // Leaves -1 behind, so the destructor does not close a descriptor that now belongs to someone
   // else.
   int release() { return std::exchange(fd_, -1); }

private:
   int fd_;
};

}  // namespace

Pelko::WorkCount const& sizeChecks() {
   return gSizeChecks;
}

ReadCounts readCounts() {
   // The three counters are loaded one after another, so reads going on meanwhile may show in one
   // and not yet in another.
   return {gReads.load(), gRetries.load(), gTorn.load()};
}

void readCountsReset() {
   gReads = 0;
   gRetries = 0;
   gTorn = 0;
}

SharedTable::SharedTable(Layout layout, bool writable)
    : layout_(normalized(std::move(layout))), writable_(writable) {}

SharedTable::~SharedTable() {
   // Only a shared table has a descriptor; local memory is freed by localMemory_. Closing the
   // descriptor also gives up the writer's lock held through it.
   if (fd_ >= 0) {
      ::munmap(base_, mappedSize_);
      ::close(fd_);
   }
}

std::unique_ptr<SharedTable> SharedTable::local(Layout const& layout) {
   std::unique_ptr<SharedTable> t(new SharedTable(layout, true));
   if (t->layout_.totalSize() > maxTableBytes) throw AttachError("a local table that large");
   t->mappedSize_ = t->layout_.totalSize();
   // make_unique zeroes the array, which initialize() relies on because it writes no slots. An
   // array of U64 also gives the slot words the alignment that atomic access needs.
   t->localMemory_ = std::make_unique<U64[]>(t->mappedSize_ / 8);
   t->base_ = reinterpret_cast<std::byte*>(t->localMemory_.get());
   t->initialize();
   return t;
}

void SharedTable::mapShared(int fd, std::size_t size, bool writable) {
   void* p =
       ::mmap(nullptr, size, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
   if (p == MAP_FAILED) throw AttachError(errnoText("cannot map", "the table"));
   base_ = static_cast<std::byte*>(p);
   mappedSize_ = size;
   fd_ = fd;
}

std::unique_ptr<SharedTable> SharedTable::openReader(std::string const& shmName,
                                                     std::string_view typeName) {
   Fd fd(::shm_open(shmName.c_str(), O_RDONLY | O_CLOEXEC, 0));
   if (fd.get() < 0)
      throw AttachError(errno == ENOENT ? "no table " + shmName
                                        : errnoText("cannot open", shmName));
   struct stat st {};
   if (::fstat(fd.get(), &st) != 0) throw AttachError(errnoText("cannot stat", shmName));
   auto const size = static_cast<U64>(st.st_size);
   // This must come before the mapping is read: an object shorter than the header has no complete
   // header to look at, so an empty one stands in when the fault text is made.
   if (size < sizeof(TableHeader))
      throw AttachError(shmName + ": " + headerFault(TableHeader{}, size, typeName));
   if (size > maxTableBytes)
      throw AttachError(shmName + ": an object of " + std::to_string(size) +
                        " bytes, too large for a table");
   // The layout given here is only a placeholder carrying the type name. The real one is taken
   // from the header once headerFault() finds nothing wrong with it.
   std::unique_ptr<SharedTable> t(new SharedTable(Layout{std::string(typeName)}, false));
   t->mapShared(fd.release(), size, false);
   if (auto const fault = headerFault(*t->header(), size, typeName); !fault.empty())
      throw AttachError(shmName + ": " + fault);
   t->layout_ = layoutOf(*t->header());
   return t;
}

std::unique_ptr<SharedTable> SharedTable::openWriter(std::string const& shmName,
                                                     Layout const& layout, bool keepRecords) {
   // Normalized first, so that the comparison with an existing table is like for like: asking for
   // capacity 5 again matches the 8 stored in the header.
   Layout const want = normalized(layout);
   if (want.totalSize() > maxTableBytes) throw AttachError(shmName + ": a table that large");
   // A second round follows when the name held another layout or broken
   // bytes, which are retired and replaced.
   for (int round = 0; round < 2; ++round) {
      Fd fd(::shm_open(shmName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
      if (fd.get() < 0) throw AttachError(errnoText("cannot open", shmName));
      // Taken before the size is looked at, so that only the lock's holder decides whether to
      // size, take over or replace the object. LOCK_NB makes a second writer fail at once instead
      // of waiting.
      if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
         throw AttachError(shmName + ": another writer holds the table");
      // Owner-only whatever the object was made with; only its owner may.
      if (::fchmod(fd.get(), 0600) != 0) throw AttachError(errnoText("cannot own", shmName));
      struct stat st {};
      if (::fstat(fd.get(), &st) != 0) throw AttachError(errnoText("cannot stat", shmName));
      auto const size = static_cast<U64>(st.st_size);
      std::unique_ptr<SharedTable> t(new SharedTable(want, true));
      // A size of 0 means that nobody has laid out the object yet. ftruncate extends it with zero
      // bytes, the state initialize() expects of the slots.
      if (size == 0) {
         if (::ftruncate(fd.get(), static_cast<off_t>(want.totalSize())) != 0)
            throw AttachError(errnoText("cannot size", shmName));
         t->mapShared(fd.release(), want.totalSize(), true);
         t->initialize();
         return t;
      }
      if (size >= sizeof(TableHeader) && size <= maxTableBytes) {
         t->mapShared(fd.release(), size, true);
         // The order matters: layoutOf() is asked only about a header that has passed
         // headerFault(). The mapping has the object's actual size, not the wanted one.
         if (headerFault(*t->header(), size, want.typeName).empty() &&
             layoutOf(*t->header()) == want) {
            t->takeOver(keepRecords);
            return t;
         }
         // Readers that already mapped the old object keep it after its name is gone; this flag is
         // how they learn to attach again. It is set only where the magic matches, so unrelated
         // bytes are left alone.
         if (t->header()->magic == tableMagic) store(t->header()->retired, 1);
         t.reset();
      }
      ::shm_unlink(shmName.c_str());
   }
   // Reached when the second round also found an object that could not be used.
   throw AttachError(shmName + ": cannot replace the table under this name");
}

bool SharedTable::unlink(std::string const& shmName) {
   Fd fd(::shm_open(shmName.c_str(), O_RDWR | O_CLOEXEC, 0));
   if (fd.get() < 0) return false;
   struct stat st {};
   // Only the header gets mapped, so the object must be at least that large; a smaller one is
   // unlinked without being marked.
   if (::fstat(fd.get(), &st) == 0 && static_cast<U64>(st.st_size) >= sizeof(TableHeader)) {
      void* p =
          ::mmap(nullptr, sizeof(TableHeader), PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
      if (p != MAP_FAILED) {
         auto* h = static_cast<TableHeader*>(p);
         if (h->magic == tableMagic) store(h->retired, 1, std::memory_order_release);
         ::munmap(p, sizeof(TableHeader));
      }
   }
   return ::shm_unlink(shmName.c_str()) == 0;
}

void SharedTable::initialize() {
   auto* h = header();
   h->magic = tableMagic;
   h->layoutVersion = layoutVersion;
   h->headerSize = sizeof(TableHeader);
   h->recordSize = layout_.recordSize;
   h->slotSize = layout_.slotSize();
   h->capacity = layout_.capacity;
   h->totalSize = layout_.totalSize();
   std::memset(h->typeName, 0, typeNameBytes);
   // Copies at most typeNameBytes - 1 characters after the memset, so the stored name always ends
   // in a zero byte and a longer one is cut.
   std::memcpy(h->typeName, layout_.typeName.data(),
               std::min(layout_.typeName.size(), typeNameBytes - 1));
   used_.assign(layout_.capacity, false);
   keys_.assign(layout_.capacity, 0);
   mirror_.assign(layout_.capacity, {});
   // Stored last and with release order: a reader that loads this 1 with acquire order also sees
   // the header fields written above.
   store(h->generation, 1, std::memory_order_release);
}

// The records a previous writer left are read once, as a reader would,
// and laid out again by this writer's own index; slots it left half
// written or broken are dropped.
void SharedTable::takeOver(bool keepRecords) {
   auto* h = header();
   // Raised before any slot is touched, so that readers can tell that another writer has taken the
   // table over.
   std::atomic_ref<U64>(h->generation).fetch_add(1, std::memory_order_acq_rel);
   std::vector<std::pair<U64, std::string>> kept;
   if (keepRecords) {
      for (U64 slot = 0; slot < layout_.capacity; ++slot) {
         U64 const* w = slotWords(slot);
         U64 const seq = load(w[slotSeqWord]);
         U64 const sl = load(w[slotStateWord]);
         auto const state = static_cast<U32>(sl >> 32);
         auto const length = static_cast<U32>(sl);
         // An odd sequence marks a slot whose writer stopped half-way. The length is checked
         // before it is used, because it comes from shared memory and sizes the copy below.
         if ((seq & 1) != 0 || state != slotUsed || length > layout_.recordSize) continue;
         std::string bytes(length, '\0');
         std::memcpy(bytes.data(), &w[slotHeaderWords], length);
         kept.emplace_back(load(w[slotKeyWord]), std::move(bytes));
      }
   }
   // Marks every slot used so that clear() overwrites them all, broken ones included; with the
   // flags false it would skip them and leave the old bytes for readers to find.
   used_.assign(layout_.capacity, true);
   keys_.assign(layout_.capacity, 0);
   mirror_.assign(layout_.capacity, {});
   clear();
   // At most one record per slot was kept, so they all fit again. If a key turns up twice, the
   // bytes from the later slot win.
   for (auto const& [key, bytes] : kept) put(key, bytes);
}

U64* SharedTable::slotWords(U64 slot) const {
   return reinterpret_cast<U64*>(base_ + sizeof(TableHeader) + slot * layout_.slotSize());
}

U64 SharedTable::home(U64 key) const {
   // For capacity 8 the mask is 7, so a mixed value of 29 gives slot 5.
   return mix(key) & (layout_.capacity - 1);
}

U64 SharedTable::generation() const {
   return load(header()->generation, std::memory_order_acquire);
}

bool SharedTable::retired() const {
   return load(header()->retired, std::memory_order_acquire) != 0;
}

U64 SharedTable::records() const {
   return load(header()->records);
}

bool SharedTable::truncated() const {
   // Local memory has no object behind it that could shrink.
   if (fd_ < 0) return false;
   gSizeChecks.add();
   struct stat st {};
   // A failed check counts as truncated, so that the caller stays away from the mapping.
   if (::fstat(fd_, &st) != 0) return true;
   return static_cast<U64>(st.st_size) < mappedSize_;
}

bool SharedTable::readSlot(U64 slot, U32& state, U64& key, std::string& bytes) const {
   U64 const* w = slotWords(slot);
   for (int attempt = 0; attempt < maxReadAttempts; ++attempt) {
      // An even value means that no write is in progress. The acquire order keeps the copy below
      // from being read ahead of this load.
      U64 const s1 = load(w[slotSeqWord], std::memory_order_acquire);
      if ((s1 & 1) == 0) {
         U64 const k = load(w[slotKeyWord]);
         U64 const sl = load(w[slotStateWord]);
         auto const st = static_cast<U32>(sl >> 32);
         auto const length = static_cast<U32>(sl);
         bool const sane = (st == slotEmpty || st == slotUsed) && length <= layout_.recordSize;
         // bytes is resized only for a plausible length, so a torn or broken one cannot cause a
         // huge allocation. For an empty slot bytes keeps its earlier content.
         if (sane && st == slotUsed) {
            bytes.resize(length);
            for (U32 at = 0; at < length; at += 8) {
               U64 const word = load(w[slotHeaderWords + at / 8]);
               std::memcpy(bytes.data() + at, &word, std::min<U32>(8, length - at));
            }
         }
         // The fence keeps the copy's relaxed loads ahead of the second look at the sequence;
         // without it, a write during the copy could go unnoticed.
         std::atomic_thread_fence(std::memory_order_acquire);
         if (load(w[slotSeqWord]) == s1) {
            gReads.fetch_add(1, std::memory_order_relaxed);
            // Reported only once the sequence has proved stable, because odd values seen during a
            // write are merely torn and deserve another try.
            if (!sane)
               corrupt("slot " + std::to_string(slot) + " holds state " + std::to_string(st) +
                       " and length " + std::to_string(length));
            state = st;
            key = k;
            return true;
         }
      }
      gRetries.fetch_add(1, std::memory_order_relaxed);
      backOff(attempt);
   }
   gTorn.fetch_add(1, std::memory_order_relaxed);
   corrupt("slot " + std::to_string(slot) + " did not settle in " +
           std::to_string(maxReadAttempts) + " reads");
}

void SharedTable::writeSlot(U64 slot, U32 state, U64 key, std::string_view bytes) {
   U64* w = slotWords(slot);
   // Setting the low bit also mends a slot left half written: 6 becomes 7, and a leftover 7 stays
   // 7. Both end at 8, so the finished slot is even again.
   U64 const odd = load(w[slotSeqWord]) | 1;
   store(w[slotSeqWord], odd);
   // Orders the odd sequence before the data: a reader whose copy picked up a new word then finds
   // the sequence changed.
   std::atomic_thread_fence(std::memory_order_release);
   store(w[slotKeyWord], key);
   // State sits in the upper 32 bits and length in the lower, so one load yields a matching pair.
   store(w[slotStateWord], (U64(state) << 32) | bytes.size());
   for (std::size_t at = 0; at < bytes.size(); at += 8) {
      U64 word = 0;
      // The last word is padded with zeros: 20 bytes become words at 0, 8 and 16, the last holding
      // 4 bytes of the record.
      std::memcpy(&word, bytes.data() + at, std::min<std::size_t>(8, bytes.size() - at));
      store(w[slotHeaderWords + at / 8], word);
   }
   store(w[slotSeqWord], odd + 1, std::memory_order_release);
}

void SharedTable::moveSlot(U64 from, U64 to) {
   // Writes from the mirror, not from the shared slot. The source slot stays marked used; remove()
   // fills or empties it afterwards.
   writeSlot(to, slotUsed, keys_[from], mirror_[from]);
   used_[to] = true;
   keys_[to] = keys_[from];
   mirror_[to] = std::move(mirror_[from]);
}

U64 SharedTable::slotOf(U64 key) const {
   U64 const cap = layout_.capacity;
   if (writable_) {
      for (U64 i = home(key), n = 0; n < cap && used_[i]; ++n, i = (i + 1) & (cap - 1))
         if (keys_[i] == key) return i;
      // capacity is one past the last slot, so it cannot be mistaken for a real one.
      return cap;
   }
   std::string bytes;
   for (U64 i = home(key), n = 0; n < cap; ++n, i = (i + 1) & (cap - 1)) {
      U32 state = 0;
      U64 k = 0;
      readSlot(i, state, k, bytes);
      if (state == slotEmpty) return cap;
      if (k == key) return i;
   }
   return cap;
}

bool SharedTable::read(U64 key, std::string& bytes) const {
   U64 const cap = layout_.capacity;
   if (writable_) {
      U64 const slot = slotOf(key);
      if (slot == cap) return false;
      bytes = mirror_[slot];
      return true;
   }
   U64& structSeq = header()->structSeq;
   for (int attempt = 0; attempt < maxReadAttempts; ++attempt) {
      // An odd value means that a removal is moving records, so probing waits for the next
      // attempt.
      U64 const s1 = load(structSeq, std::memory_order_acquire);
      if ((s1 & 1) == 0) {
         for (U64 i = home(key), n = 0; n < cap; ++n, i = (i + 1) & (cap - 1)) {
            U32 state = 0;
            U64 k = 0;
            readSlot(i, state, k, bytes);
            if (state == slotEmpty) break;
            // A hit needs no look at structSeq, since readSlot() has already delivered key and
            // bytes as one consistent copy. After a miss, bytes may still hold another record that
            // was probed, so callers must go by the return value.
            if (k == key) return true;
         }
         // A miss counts only when no removal moved records meanwhile.
         std::atomic_thread_fence(std::memory_order_acquire);
         if (load(structSeq) == s1) return false;
      }
      gRetries.fetch_add(1, std::memory_order_relaxed);
      backOff(attempt);
   }
   gTorn.fetch_add(1, std::memory_order_relaxed);
   corrupt("the table's records did not settle in " + std::to_string(maxReadAttempts) + " reads");
}

bool SharedTable::readFrom(U64& slot, U64& key, std::string& bytes) const {
   if (writable_) {
      for (; slot < layout_.capacity; ++slot) {
         if (!used_[slot]) continue;
         key = keys_[slot];
         bytes = mirror_[slot];
         return true;
      }
      return false;
   }
   for (; slot < layout_.capacity; ++slot) {
      U32 state = 0;
      U64 const at = slot;
      try {
         readSlot(at, state, key, bytes);
      } catch (Pelko::CorruptionDetectedException const&) {
         // Moved on before rethrowing, so that calling again with the same variable continues
         // behind the corrupt slot.
         ++slot;
         throw;
      }
      if (state == slotUsed) return true;
   }
   return false;
}

void SharedTable::put(U64 key, std::string_view bytes) {
   if (bytes.size() > layout_.recordSize)
      corrupt("a record of " + std::to_string(bytes.size()) + " bytes does not fit a slot of " +
              std::to_string(layout_.recordSize));
   U64 const cap = layout_.capacity;
   for (U64 i = home(key), n = 0; n < cap; ++n, i = (i + 1) & (cap - 1)) {
      // Stops at the key's own slot or the first free one. remove() leaves no gaps in a probe
      // path, so the key cannot also sit behind a free slot. A full table still accepts new bytes
      // for a key it holds.
      if (used_[i] && keys_[i] != key) continue;
      bool const added = !used_[i];
      writeSlot(i, slotUsed, key, bytes);
      mirror_[i].assign(bytes);
      if (added) {
         used_[i] = true;
         keys_[i] = key;
         store(header()->records, ++records_);
      }
      return;
   }
   corrupt("no free slot for key " + std::to_string(key) + " among " + std::to_string(cap));
}

// Linear probing without tombstones: the records after the hole that would
// not be found past it move back into it, one by one. Readers that miss a
// key while records move see structSeq change and look again.
bool SharedTable::remove(U64 key) {
   U64 const cap = layout_.capacity;
   U64 hole = slotOf(key);
   if (hole == cap) return false;
   auto seq = std::atomic_ref<U64>(header()->structSeq);
   // Makes structSeq odd while records move; the second increment below makes it even again, two
   // higher than before, so a reader's miss in between does not count.
   seq.fetch_add(1, std::memory_order_acq_rel);
   for (U64 j = (hole + 1) & (cap - 1); used_[j]; j = (j + 1) & (cap - 1)) {
      U64 const h = home(keys_[j]);
      // A record stays when its home lies after the hole and up to j, counted around the end. With
      // hole 2 and j 4, home 3 stays and home 1 moves. With hole 6 and j 1 in 8 slots, homes 7 and
      // 0 stay and home 5 moves.
      bool const stays = hole <= j ? (hole < h && h <= j) : (hole < h || h <= j);
      if (stays) continue;
      // The copy goes into the hole before the old slot is reused, so the record is briefly in two
      // slots but never in none.
      moveSlot(j, hole);
      hole = j;
   }
   writeSlot(hole, slotEmpty, 0, {});
   used_[hole] = false;
   keys_[hole] = 0;
   mirror_[hole].clear();
   store(header()->records, --records_);
   seq.fetch_add(1, std::memory_order_release);
   return true;
}

void SharedTable::clear() {
   // Slots are emptied one by one, so a concurrent reader may still find some records and miss
   // others. Slots not marked used are left untouched, which is why takeOver() marks them all
   // first.
   for (U64 slot = 0; slot < layout_.capacity; ++slot)
      if (used_[slot]) writeSlot(slot, slotEmpty, 0, {});
   used_.assign(layout_.capacity, false);
   keys_.assign(layout_.capacity, 0);
   mirror_.assign(layout_.capacity, {});
   records_ = 0;
   store(header()->records, 0);
}

}  // namespace Tobrin
