#pragma once
// The map behind a table entity: where its records live (a table of this
// process until the mount layer mounts it, then the named shared-memory
// table, written or read), the library's callbacks into the entity, and the
// corruption report. A read table is attached when it is first used after
// its writer made it, and again after its writer replaced it; until then it
// holds nothing.
#include <functional>
#include <memory>
#include <string>

#include "platform/Pelko/Exception.h"
#include "platform/Pelko/Types.h"
#include "platform/Tobrin/SharedTable.h"
#include "platform/Tobrin/TableLayout.h"

namespace Tobrin {

enum MountStatus : Pelko::U8 {
   mountLocal_ = 0,    // not mounted: written by this process alone
   mountWaiting_ = 1,  // read, but its writer has not made it (or it broke)
   mountMounted_ = 2,
   mountFailed_ = 3,  // written, but the shared-memory table could not be made
};
char const* mountStatusText(MountStatus status);

// A write or removal on a table that this process reads.
class ReadOnlyError : public Pelko::Exception {
public:
   using Pelko::Exception::Exception;
};

// Where a walk of a table stands: the slot of the record it returned last.
struct IterHint {
   Pelko::U64 slot = 0;
   bool valid = false;
};

// The library's calls into the entity that holds the map.
struct Notify {
   std::function<void(Pelko::U64 key)> keyChanged;
   std::function<void()> mountStatusChanged;
   std::function<void(bool quiesced)> quiesced;
};

class TobrinMapBase {
public:
   explicit TobrinMapBase(Layout layout);
   virtual ~TobrinMapBase();
   TobrinMapBase(TobrinMapBase const&) = delete;
   TobrinMapBase& operator=(TobrinMapBase const&) = delete;

   void notifyIs(Notify notify) { notify_ = std::move(notify); }
   Layout const& layout() const { return layout_; }
   void capacityIs(Pelko::U64 slots) { layout_.capacity = slots; }

   // The table of this process alone that a new map writes until mounted.
   void createDefaultLocalWriter();
   // Mounts the map as the one writer of the named table: the records
   // written so far move into it. Throws AttachError.
   void mountWriter(std::string const& shmName, bool keepRecords);
   // Mounts the map as a reader of the named table; an empty name never
   // attaches (a state database without shared memory).
   void mountReader(std::string const& shmName);
   // Back to a local table of its own, empty.
   void unmount();

   MountStatus mountStatus() const { return status_; }
   std::string const& shmName() const { return shmName_; }
   bool writable() const { return !reader_; }
   // Why the read table is not attached, when it is not.
   std::string const& attachFault() const { return attachFault_; }

   // A pass of reads, such as one fold of the records: whether the writer
   // cut the read table short, checked at every use outside a pass, is
   // checked once where the pass begins. Passes nest; ReadPass keeps one.
   void readPassBegins() const;
   void readPassEnds() const { --readPasses_; }

   // A corruption found in the table, handed back by the code that met it:
   // traced and counted; the caller goes on.
   void doCorruptionDetected(std::string const& message) const;
   Pelko::U64 corruptionReports() const { return corruptionReports_; }
   std::string const& lastCorruption() const { return lastCorruption_; }

   void handleParent(void const* parent) { parent_ = parent; }
   void const* parent() const { return parent_; }

protected:
   // The table records are in: null while a read table is not attached.
   SharedTable* table() const;
   // The table to write: throws ReadOnlyError on a read table.
   SharedTable& writeTable();
   void keyChanged(Pelko::U64 key) const {
      if (notify_.keyChanged) notify_.keyChanged(key);
   }

private:
   void statusIs(MountStatus status);
   void quiescedIs(bool quiesced) const {
      if (notify_.quiesced) notify_.quiesced(quiesced);
   }

   Layout layout_;
   Notify notify_;
   mutable std::unique_ptr<SharedTable> table_;
   std::string shmName_;
   bool reader_ = false;
   mutable MountStatus status_ = mountLocal_;
   mutable unsigned readPasses_ = 0;
   mutable std::string attachFault_;
   mutable Pelko::U64 corruptionReports_ = 0;
   mutable std::string lastCorruption_;
   void const* parent_ = nullptr;
};

// The reads of a map from here to the end of the scope as one pass.
class ReadPass {
public:
   explicit ReadPass(TobrinMapBase const& map) : map_(map) { map_.readPassBegins(); }
   ~ReadPass() { map_.readPassEnds(); }
   ReadPass(ReadPass const&) = delete;
   ReadPass& operator=(ReadPass const&) = delete;

private:
   TobrinMapBase const& map_;
};

}  // namespace Tobrin
