/*
 * Moves a map between a local table, a shared table it writes and a shared table it reads, and
 * reports each change through the Notify callbacks. For a reader, table() does the work: it drops
 * a table that was cut short or retired, tries to attach again and returns null while that fails.
 * Writers go through writeTable(), which refuses a reader and makes a local table when there is
 * none.
 */
#include "platform/Tobrin/TobrinMapBase.h"

#include "platform/Trace/Trace.h"

namespace Tobrin {

namespace {

Trace::Facility& tracer() {
   static Trace::Facility& f = Trace::facility("Tobrin");
   return f;
}

}  // namespace

char const* mountStatusText(MountStatus status) {
   switch (status) {
      case mountLocal_:
         return "local";
      case mountWaiting_:
         return "waiting";
      case mountMounted_:
         return "mounted";
      case mountFailed_:
         return "failed";
   }
   return "unknown";
}

TobrinMapBase::TobrinMapBase(Layout layout) : layout_(std::move(layout)) {}

TobrinMapBase::~TobrinMapBase() = default;

void TobrinMapBase::createDefaultLocalWriter() {
   table_ = SharedTable::local(layout_);
   reader_ = false;
}

void TobrinMapBase::mountWriter(std::string const& shmName, bool keepRecords) {
   std::unique_ptr<SharedTable> shared;
   try {
      // Opened before any member that says where records live is changed, so a failure leaves the
      // map on its former table, with only the fault and status updated.
      shared = SharedTable::openWriter(shmName, layout_, keepRecords);
   } catch (AttachError const& e) {
      attachFault_ = e.what();
      statusIs(mountFailed_);
      throw;
   }
   TRACE_AT(tracer(), 5, "writing {} (generation {}, {} records kept)", shmName,
            shared->generation(), shared->records());
   // What this process wrote before the mount goes into the shared table.
   std::unique_ptr<SharedTable> const before = std::move(table_);
   table_ = std::move(shared);
   shmName_ = shmName;
   reader_ = false;
   attachFault_.clear();
   // There may be no former table, and one that was only read holds another process's records, so
   // neither is copied.
   if (before && before->writable()) {
      std::string bytes;
      Pelko::U64 key = 0;
      // readFrom moves slot to the record it found, so the increment continues just after it.
      for (Pelko::U64 slot = 0; before->readFrom(slot, key, bytes); ++slot) {
         table_->put(key, bytes);
         keyChanged(key);
      }
   }
   // Comes after the copy, so a status callback finds the earlier records already in the shared
   // table.
   statusIs(mountMounted_);
}

void TobrinMapBase::mountReader(std::string const& shmName) {
   table_.reset();
   shmName_ = shmName;
   reader_ = true;
   statusIs(mountWaiting_);
   // Tries to attach at once. On success this raises the status from waiting to mounted; otherwise
   // later uses try again.
   table();
   if (!table_) TRACE_AT(tracer(), 5, "waiting for {}: {}", shmName, attachFault_);
}

void TobrinMapBase::unmount() {
   table_ = SharedTable::local(layout_);
   shmName_.clear();
   reader_ = false;
   attachFault_.clear();
   statusIs(mountLocal_);
}

// Returns the table for this use, attaching or replacing a read table on the way. Callers should
// fetch it anew for each operation, since a later call may destroy the table an earlier pointer
// refers to.
SharedTable* TobrinMapBase::table() const {
   if (!reader_) return table_.get();
   // Checked on every use outside a pass (and where one begins): the writer
   // may cut the object down at any time, and reading past its end would
   // fault.
   if (table_ && readPasses_ == 0 && table_->truncated()) {
      doCorruptionDetected(shmName_ + " was cut short by its writer");
      // Dropped before the callbacks run, so a callback that reads the map does not meet the
      // broken table. Control then falls through to a new attach attempt in this same call.
      table_.reset();
      quiescedIs(true);
      const_cast<TobrinMapBase*>(this)->statusIs(mountWaiting_);
   }
   if (table_ && table_->retired()) {
      TRACE_AT(tracer(), 5, "{} was replaced by its writer", shmName_);
      table_.reset();
      quiescedIs(true);
      const_cast<TobrinMapBase*>(this)->statusIs(mountWaiting_);
   }
   if (table_ || shmName_.empty()) return table_.get();
   try {
      // Only the type name is passed, so the capacity and record size set in this map's own layout
      // are not demanded of the writer's table.
      table_ = SharedTable::openReader(shmName_, layout_.typeName);
   } catch (AttachError const& e) {
      // Each use retries while detached, so a fault is traced only when its text differs from the
      // last one.
      if (attachFault_ != e.what()) TRACE_AT(tracer(), 6, "not attached: {}", e.what());
      attachFault_ = e.what();
      return nullptr;
   }
   TRACE_AT(tracer(), 5, "reading {} (generation {}, {} slots, {} records)", shmName_,
            table_->generation(), table_->layout().capacity, table_->records());
   attachFault_.clear();
   const_cast<TobrinMapBase*>(this)->statusIs(mountMounted_);
   quiescedIs(false);
   return table_.get();
}

void TobrinMapBase::readPassBegins() const {
   // Runs before the count goes up; otherwise the truncation check would be skipped for the
   // outermost pass as well.
   table();
   ++readPasses_;
}

SharedTable& TobrinMapBase::writeTable() {
   if (reader_) throw ReadOnlyError(shmName_ + " is read by this process, written by another");
   if (!table_) createDefaultLocalWriter();
   return *table_;
}

void TobrinMapBase::doCorruptionDetected(std::string const& message) const {
   ++corruptionReports_;
   lastCorruption_ = message;
   TRACE_AT(tracer(), 0, "corruption detected in {}: {}",
            shmName_.empty() ? std::string("a local table") : shmName_, message);
}

void TobrinMapBase::statusIs(MountStatus status) {
   // Repeating the current status does not notify. The new value is stored before the callback,
   // which can therefore read it.
   if (status == status_) return;
   status_ = status;
   if (notify_.mountStatusChanged) notify_.mountStatusChanged();
}

}  // namespace Tobrin
