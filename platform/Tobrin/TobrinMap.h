#pragma once
// A map of records of one type over a table (TobrinMapBase): each record is
// kept as its encoding, under its 64-bit key. The codec names how:
//
//    struct Codec {
//       static constexpr char typeName[] = "...";  // checked on attach
//       static constexpr Pelko::U32 maxBytes = ...;
//       static Pelko::U64 key(Record const&);
//       static void encode(Record const&, std::string& out);
//       static void decode(std::string_view bytes, Record& out);  // throws on bad bytes
//       static Record const& defaultRecord();
//    };
//
// Bytes that do not decode, or a record under another key than its own, are
// corruption: a read raises Pelko::CorruptionDetectedException naming the
// key, never reads past them, and a walk can go on after it.
#include <string>
#include <string_view>

#include "platform/Pelko/Exception.h"
#include "platform/Tobrin/TobrinMapBase.h"

namespace Tobrin {

template <class Record, class Codec>
class TobrinMap : public TobrinMapBase {
public:
   explicit TobrinMap(Pelko::U64 capacity = 4096)
       : TobrinMapBase(Layout{Codec::typeName, Codec::maxBytes, capacity}) {}

   // Writes r under its key; with `replace` false an existing record stays.
   // True when r was written.
   bool write(Record const& r, bool replace) {
      auto& t = writeTable();
      Pelko::U64 const key = Codec::key(r);
      if (!replace && t.slotOf(key) != t.layout().capacity) return false;
      encoded_.clear();
      Codec::encode(r, encoded_);
      t.put(key, encoded_);
      return true;
   }
   // Removes the record of key into `removed`; false when there was none.
   bool remove(Pelko::U64 key, Record& removed) {
      auto& t = writeTable();
      if (!t.read(key, bytes_)) return false;
      decodeInto(key, removed);
      t.remove(key);
      return true;
   }
   void removeAll() { writeTable().clear(); }

   // The record of key, or the default record when there is none.
   Record const& lookup(Pelko::U64 key, bool& found, Record& scratch) const {
      found = false;
      auto const* t = table();
      if (!t || !t->read(key, bytes_)) return Codec::defaultRecord();
      decodeInto(key, scratch);
      found = true;
      return scratch;
   }

   // A walk in slot order: first, then next with the key and hint it gave.
   bool first(Record& r, IterHint& hint) const {
      hint = IterHint{};
      return walkFrom(0, r, hint);
   }
   bool next(Pelko::U64 key, Record& r, IterHint& hint) const {
      auto const* t = table();
      if (!t) return false;
      Pelko::U64 from = hint.valid ? hint.slot + 1 : t->slotOf(key) + 1;
      return walkFrom(from, r, hint);
   }

   // The library's direct write: the record filled in place, then
   // committed into its slot.
   Record& directRecord() { return direct_; }
   void directCommit() { write(direct_, true); }

   Pelko::U64 size() const {
      auto const* t = table();
      return t ? t->records() : 0;
   }

private:
   // A record stands under its own key: one that holds another (or none,
   // which reads as the default key) is corruption too.
   void decodeInto(Pelko::U64 key, Record& r) const {
      r = Codec::defaultRecord();
      try {
         Codec::decode(bytes_, r);
      } catch (Pelko::Exception const& e) {
         r = Codec::defaultRecord();
         throw Pelko::CorruptionDetectedException("the record under key " + std::to_string(key) +
                                                  " does not read: " + e.what());
      }
      if (Pelko::U64 const own = Codec::key(r); own != key) {
         r = Codec::defaultRecord();
         throw Pelko::CorruptionDetectedException("the record under key " + std::to_string(key) +
                                                  " holds key " + std::to_string(own));
      }
   }

   bool walkFrom(Pelko::U64 from, Record& r, IterHint& hint) const {
      auto const* t = table();
      if (!t) return false;
      Pelko::U64 key = 0;
      Pelko::U64 slot = from;
      try {
         if (!t->readFrom(slot, key, bytes_)) return false;
      } catch (Pelko::CorruptionDetectedException const&) {
         // readFrom left `slot` past the broken one.
         hint = {slot - 1, true};
         throw;
      }
      hint = {slot, true};
      decodeInto(key, r);
      return true;
   }

   mutable std::string bytes_;
   std::string encoded_;
   Record direct_ = Codec::defaultRecord();
};

}  // namespace Tobrin
