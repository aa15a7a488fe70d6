#pragma once
// One table's bytes (TableLayout.h), mapped from POSIX shared memory or
// kept in this process's memory, with the operations on its slots. A table
// has one writer; any number of readers in other processes read it at the
// same time. A reader copies a slot between two readings of its sequence
// counter and takes the copy only when both are the same even number; it
// retries a bounded number of times and then reports corruption, as it
// does for a slot or a header that breaks the layout's rules. The writer
// keeps its own index of the slots, so what another process may have
// written into the memory never steers its writes, nor what it reads back.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Pelko/Exception.h"
#include "platform/Pelko/Types.h"
#include "platform/Pelko/WorkCount.h"
#include "platform/Tobrin/TableLayout.h"

namespace Tobrin {

// A table that cannot be opened: none under the name, or bytes that do not
// describe a table of the type (the text says which).
class AttachError : public Pelko::Exception {
public:
   using Pelko::Exception::Exception;
};

// Process-wide counts of slot reads, for the torn-read rate.
struct ReadCounts {
   Pelko::U64 reads = 0;    // slot copies taken
   Pelko::U64 retries = 0;  // copies taken again after a concurrent write
   Pelko::U64 torn = 0;     // reads given up as corrupt after every retry
};
ReadCounts readCounts();
void readCountsReset();

// The size checks of shared tables (SharedTable::truncated), each a
// system call.
Pelko::WorkCount const& sizeChecks();

// How often a reader copies a slot before it gives up (backing off from
// spinning to waiting, some 50 ms in all).
inline constexpr int maxReadAttempts = 1000;

class SharedTable {
public:
   // A table of this process alone, in its own memory.
   static std::unique_ptr<SharedTable> local(Layout const& layout);
   // The named table as its one writer, created owner-only (mode 0600)
   // when there is none. An existing one of the same layout is taken over:
   // its generation goes up and its records stay (keepRecords) or go; one
   // of another layout, or broken, is marked retired and replaced. Throws
   // AttachError when the name is held by a live writer or cannot be made.
   static std::unique_ptr<SharedTable> openWriter(std::string const& shmName, Layout const& layout,
                                                  bool keepRecords);
   // The named table for reading, its header checked against the size of
   // the object and the type. Throws AttachError.
   static std::unique_ptr<SharedTable> openReader(std::string const& shmName,
                                                  std::string_view typeName);
   // Marks the named table retired for its readers and removes the name;
   // false when there was none.
   static bool unlink(std::string const& shmName);

   ~SharedTable();
   SharedTable(SharedTable const&) = delete;
   SharedTable& operator=(SharedTable const&) = delete;

   bool writable() const { return writable_; }
   bool shared() const { return fd_ >= 0; }
   Layout const& layout() const { return layout_; }
   Pelko::U64 generation() const;
   bool retired() const;
   Pelko::U64 records() const;
   // Whether the object under a shared mapping is now smaller than the
   // mapping (its writer cut it down): touching the pages past its end
   // would fault, so a reader checks before it reads.
   bool truncated() const;

   // Reads. Each throws Pelko::CorruptionDetectedException when a slot does
   // not settle or breaks the rules.
   //
   // The bytes of the record under key; false when there is none.
   bool read(Pelko::U64 key, std::string& bytes) const;
   // The first record in a slot at or after `slot`: its slot, key and bytes;
   // false when there is none. A corrupt slot is reported with `slot` set
   // past it, so that a walk can go on.
   bool readFrom(Pelko::U64& slot, Pelko::U64& key, std::string& bytes) const;
   // The slot that holds key, or capacity when none does.
   Pelko::U64 slotOf(Pelko::U64 key) const;

   // Writes (the writer only). put throws Pelko::CorruptionDetectedException
   // when bytes do not fit a slot or no slot is free.
   void put(Pelko::U64 key, std::string_view bytes);
   bool remove(Pelko::U64 key);
   void clear();

private:
   SharedTable(Layout layout, bool writable);
   void mapShared(int fd, std::size_t size, bool writable);
   void initialize();
   void takeOver(bool keepRecords);
   void indexSlots();

   Pelko::U64* slotWords(Pelko::U64 slot) const;
   TableHeader* header() const { return reinterpret_cast<TableHeader*>(base_); }
   Pelko::U64 home(Pelko::U64 key) const;
   // Copies a slot as one consistent whole: state, key and bytes.
   bool readSlot(Pelko::U64 slot, Pelko::U32& state, Pelko::U64& key, std::string& bytes) const;
   void writeSlot(Pelko::U64 slot, Pelko::U32 state, Pelko::U64 key, std::string_view bytes);
   void moveSlot(Pelko::U64 from, Pelko::U64 to);

   Layout layout_;
   bool writable_;
   int fd_ = -1;
   std::byte* base_ = nullptr;
   std::size_t mappedSize_ = 0;
   std::unique_ptr<Pelko::U64[]> localMemory_;
   // The writer's own index and copy of its records: which slots are used,
   // by which key, holding which bytes.
   std::vector<bool> used_;
   std::vector<Pelko::U64> keys_;
   std::vector<std::string> mirror_;
   Pelko::U64 records_ = 0;
};

}  // namespace Tobrin
