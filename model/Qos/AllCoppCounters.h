#pragma once
// A table of CoPP counter records in shared memory, keyed by the class's
// table index: a hardware agent writes one (the current table) and this
// agent reads it; this agent writes a second of the same type for each
// writer (the shadow table). The platform makes tables of the type name
// "Qos::AllCoppCounters" through the factory when it mounts a path.
//
// Every change is published as a change of `counter` with the record's
// key, after the map took it; a map that reports corruption publishes
// nothing (the report goes to the map's doCorruptionDetected).
#include "model/Qos/CoppCounter.h"
#include "platform/KivTobrin/CollectionControl.h"
#include "platform/KivTobrin/Entity.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"
#include "platform/Tobrin/TobrinMap.h"

namespace Pelko::Platform {
class DebugHandler;
}
namespace Vesk {
class Counter;
}

namespace Qos {

// How a record lies in a table slot: its length, then its message.
struct CoppCounterCodec {
   static constexpr char typeName[] = "Qos::AllCoppCounters";
   // The longest encoding: every varint at ten bytes, every length at one.
   static constexpr Pelko::U32 maxBytes = 96;
   static Pelko::U64 key(CoppCounter const& c) { return c.key.value(); }
   static void encode(CoppCounter const& c, std::string& out);
   // Bytes other than one whole record fail with Pelko::Pb::PbReadException.
   static void decode(std::string_view bytes, CoppCounter& out);
   static CoppCounter const& defaultRecord();
};

class AllCoppCounters : public KivTobrin::Entity {
public:
   struct Attr {
      static constexpr Pelko::FieldId name = 258;
      static constexpr Pelko::FieldId counter = 386;
      static constexpr Pelko::FieldId counterControl = 387;
   };
   using Map = Tobrin::TobrinMap<CoppCounter, CoppCounterCodec>;
   // The usage statistics every table counts into.
   static constexpr unsigned veskWriterId = 245;
   static constexpr unsigned counterIsStat = 9;
   static constexpr unsigned counterDelStat = 10;
   static constexpr unsigned counterNotifyStat = 13;

   static Pelko::Ptr<AllCoppCounters> AllCoppCountersIs(Pelko::String const& name);
   explicit AllCoppCounters(Pelko::String const& name);
   ~AllCoppCounters() override;

   // The records: lookup, first and next, the mount status.
   Map const& counter() const { return map_; }
   Map& counter() { return map_; }

   void counterIs(CoppCounter const& c);
   // Commits the record written in place (counter().directRecord()).
   void counterCommit(CoppCounter const* slot);
   // The removed record, or the default record when the key was absent.
   CoppCounter counterDel(PolicyClassMapTobrinIndex key);
   void counterDelAll();

   // The library's callbacks.
   void counterNotify(PolicyClassMapTobrinIndex const& key);
   void counterNotifyMountStatus();
   void counterNotifyQuiesced(bool quiesced);

   Pelko::Ptr<KivTobrin::CollectionControl> const& counterControl() const {
      return counterControl_;
   }
   void counterControlIs(Pelko::Ptr<KivTobrin::CollectionControl> const& control);

   Pelko::String const& collectionName() const { return collectionName_; }
   Pelko::String const& localWriterName() const { return localWriterName_; }

   void handleParent(Kiv::Entity const* parent) { map_.handleParent(parent); }

   // KivTobrin::Entity
   Tobrin::TobrinMapBase& tobrinMap() override { return map_; }
   KivTobrin::CollectionControl* madeControl() const override { return madeControl_; }
   void collectionControlGone() override { madeControl_ = nullptr; }

protected:
   // The first time no reference is left, the collection control takes the
   // table over and keeps it for the mount layer; the next time, it goes.
   void onZeroReferences() override;

private:
   void published(PolicyClassMapTobrinIndex const& key);

   Map map_;
   Vesk::Counter& counterIsCount_;
   Vesk::Counter& counterDelCount_;
   Vesk::Counter& counterNotifyCount_;
   bool zeroReferencesNotifieeActive_ = true;
   Pelko::Ptr<KivTobrin::CollectionControl> counterControl_;
   KivTobrin::CollectionControl* madeControl_ = nullptr;
   Pelko::String collectionName_;
   Pelko::Platform::DebugHandler* debugHandler_ = nullptr;
   Pelko::String localWriterName_;
};

Pelko::Ptr<AllCoppCounters> allCoppCountersFactory(Pelko::String const& name);

}  // namespace Qos
