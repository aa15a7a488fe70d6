#pragma once
// Per hardware agent that writes CoPP counters, what the counters read and
// write of it: its current table (read), this agent's shadow table for it
// (written) and its writer configuration (where each class's record is).
// `table` lists the live writers; every writer in it also has a shadow and
// a writer configuration, which the table manager enters first.
//
// The counter poller folds and clears the CoPP records through it
// (CoppCounterFold, in CoppCounterFoldIn.cpp).
#include <vector>

#include "Qos/Counters/CoppCounterFold.h"
#include "Qos/Sm/QosExport.h"
#include "platform/Kiv/HashedColl.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"

namespace Qos {
class AllCoppCounters;
class CoppCounterWriterConfig;
}  // namespace Qos

namespace Qos::Agent {

class CoppCounterTobrinTables : public CoppCounterFold {
public:
   using Ptr = Pelko::Ptr<CoppCounterTobrinTables>;
   using TablePtr = Pelko::Ptr<Qos::AllCoppCounters const>;
   using ShadowPtr = Pelko::Ptr<Qos::AllCoppCounters>;
   using WriterConfigPtr = Pelko::Ptr<Qos::CoppCounterWriterConfig const>;

   static Ptr CoppCounterTobrinTablesIs();
   CoppCounterTobrinTables();
   // Empties writerConfig, then shadow, then table.
   ~CoppCounterTobrinTables() override;

   // By writer name, in the order they were entered.
   Kiv::HashedColl<Pelko::String, TablePtr> const& table() const { return table_; }
   Kiv::HashedColl<Pelko::String, ShadowPtr> const& shadow() const { return shadow_; }
   Kiv::HashedColl<Pelko::String, WriterConfigPtr> const& writerConfig() const {
      return writerConfig_;
   }
   // The writer's entry; null when there is none.
   TablePtr table(Pelko::String const& name) const;
   ShadowPtr shadow(Pelko::String const& name) const;
   WriterConfigPtr writerConfig(Pelko::String const& name) const;
   bool tableHas(Pelko::String const& name) const { return table_.contains(name); }
   bool shadowHas(Pelko::String const& name) const { return shadow_.contains(name); }
   bool writerConfigHas(Pelko::String const& name) const { return writerConfig_.contains(name); }

   // A pointer adds the entry or replaces the one there; null removes it.
   void tableIs(Pelko::String const& name, TablePtr const& t);
   void shadowIs(Pelko::String const& name, ShadowPtr const& s);
   void writerConfigIs(Pelko::String const& name, WriterConfigPtr const& c);
   // Remove the entry and return what it held (null when none).
   TablePtr tableDel(Pelko::String const& name);
   ShadowPtr shadowDel(Pelko::String const& name);
   WriterConfigPtr writerConfigDel(Pelko::String const& name);
   void tableDelAll();
   void shadowDelAll();
   void writerConfigDelAll();

   // CoppCounterFold: for each live writer, the growth of its record of
   // the class over this agent's baseline record, then the baseline a copy
   // of the record; a clear copies the current records of the policy-map's
   // classes (by the writer configuration's indexes) into the baseline.
   void foldClass(Pelko::String const& pmapName, Qos::MapType type, Qos::Direction direction,
                  Qos::CounterKey const& key, ClassSums& sums) override;
   void baselinesToCurrent(Pelko::String const& pmapName) override;
   void foldBegins() override;
   void foldEnds() override;

private:
   Kiv::HashedColl<Pelko::String, TablePtr> table_;
   Kiv::HashedColl<Pelko::String, ShadowPtr> shadow_;
   Kiv::HashedColl<Pelko::String, WriterConfigPtr> writerConfig_;
   // The writers' tables the fold in progress began on: the ones whose
   // pass it ends, even when a writer leaves meanwhile.
   std::vector<TablePtr> folding_;
   unsigned folds_ = 0;
};

QOS_EXPORT Pelko::Ptr<CoppCounterTobrinTables> coppCounterTobrinTablesFactory();

}  // namespace Qos::Agent
