// The CoPP step of the fold-in and of a clear of map type 0: the writers'
// records against this agent's baseline records, one table pair per writer.
#include <string>

#include "Qos/Counters/ClassCounts.h"
#include "Qos/Counters/CoppCounterTobrinTables.h"
#include "Qos/Counters/CounterTrace.h"
#include "Qos/Counters/Growth.h"
#include "model/Qos/AllCoppCounters.h"
#include "model/Qos/HardwareEntities.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Tobrin/TobrinMapBase.h"
#include "platform/Trace/Trace.h"

namespace Qos::Agent {

namespace {

using Interface::CpuCounter::CpuQueueStat;
using Pelko::U64;

constexpr char instanceName[] = "Default";

// The record of index in the table, or the default record; a table that
// reports corruption hears of it and the default record stands in.
Qos::CoppCounter recordOf(Qos::AllCoppCounters const& table, Qos::PolicyClassMapTobrinIndex index) {
   bool found = false;
   Qos::CoppCounter scratch;
   try {
      return table.counter().lookup(index.value(), found, scratch);
   } catch (Pelko::CorruptionDetectedException const& e) {
      table.counter().doCorruptionDetected(e.what());
      return Qos::CoppCounterCodec::defaultRecord();
   }
}

// A count below its baseline is a writer that restarted its counters (a
// 64-bit packet count or a 63-bit byte count does not wrap in the life of a
// switch): what it counted since is growth from zero, not a difference
// near 2^64.
U64 packetGrowth(U64 current, U64 baseline) {
   return current >= baseline ? current - baseline : current;
}

// Byte counts are 63 bits wide, the top bit marking one not available: a
// current count over a baseline that never saw bytes is growth whole.
U64 byteGrowth(U64 current, U64 baseline) {
   if (!CpuQueueStat::available(current)) return 0;
   if (!CpuQueueStat::available(baseline)) return current;
   return packetGrowth(current, baseline);
}

}  // namespace

void CoppCounterTobrinTables::foldClass(Pelko::String const& pmapName, Qos::MapType type,
                                        Qos::Direction direction, Qos::CounterKey const& key,
                                        ClassSums& sums) {
   Qos::PolicyClassMapKey const lookup{pmapName,     type,         direction,
                                       instanceName, key.cmapName, key.direction};
   auto& tracer = counterTracer();
   table_.forEach([&](Pelko::String const& writer, TablePtr const& current) {
      auto const config = writerConfig(writer);
      auto const* index = config ? config->tobrinIndex(lookup) : nullptr;
      if (!index) {
         TRACE_AT(tracer, 8, "Tobrin index is missing for pmap {}/cmap {} in table {}", pmapName,
                  key.cmapName, writer);
         return;
      }
      Qos::CoppCounter const rc = recordOf(*current, *index);
      auto const& none = Qos::CoppCounterCodec::defaultRecord();
      if (Qos::CoppCounter::isEq(&rc, &none)) {
         TRACE_AT(tracer, 8, "Tobrin entry is missing for pmap {}/cmap {} ( index: {} )", pmapName,
                  key.cmapName, *index);
         return;
      }
      if (tracer.enabled(9))
         tracer.text(9, "Update tobrin copp counters. Table:{}, pmap:{}, cmap:{}, index:{}", writer,
                     pmapName, key.cmapName, *index);
      auto const baseline = shadow(writer);
      PELKO_ASSERT_MSG(baseline, "tobrinTables->shadowHas( table.key() )");
      Qos::CoppCounter const rs = recordOf(*baseline, *index);
      U64 const outGrowth = packetGrowth(rc.stats.outPackets, rs.stats.outPackets);
      U64 const dropGrowth = packetGrowth(rc.stats.dropPackets, rs.stats.dropPackets);
      if (tracer.enabled(9)) {
         tracer.text(9, "OutCount incremented by: {}", outGrowth);
         tracer.text(9, "DropCount incremented by: {}", dropGrowth);
      }
      auto const add = [&](ClassCount c, U64 g) { sums[c] = sumOf(sums[c], g); };
      add(ClassCount::outCount, outGrowth);
      add(ClassCount::dropCount, dropGrowth);
      add(ClassCount::outBytes, byteGrowth(rc.stats.outBytes, rs.stats.outBytes));
      add(ClassCount::dropBytes, byteGrowth(rc.stats.dropBytes, rs.stats.dropBytes));
      baseline->counterIs(rc);
   });
}

void CoppCounterTobrinTables::foldBegins() {
   if (folds_++ != 0) return;
   table_.forEach([&](Pelko::String const&, TablePtr const& current) {
      current->counter().readPassBegins();
      folding_.push_back(current);
   });
}

void CoppCounterTobrinTables::foldEnds() {
   if (--folds_ != 0) return;
   for (auto const& current : folding_) current->counter().readPassEnds();
   folding_.clear();
}

// Only the records of the policy-map cleared: the baselines of other
// policy-maps' classes stay where their last fold left them, so the growth
// those classes had since is still counted at their next fold. A record
// that does not read is reported and passed over.
void CoppCounterTobrinTables::baselinesToCurrent(Pelko::String const& pmapName) {
   table_.forEach([&](Pelko::String const& writer, TablePtr const& current) {
      auto const baseline = shadow(writer);
      PELKO_ASSERT_MSG(baseline, "coppCounterTobrinTables()->shadowHas( table.key() )");
      auto const config = writerConfig(writer);
      if (!config) return;
      Tobrin::ReadPass const pass(current->counter());
      config->tobrinIndex().forEach(
          [&](Qos::PolicyClassMapKey const& key, Qos::PolicyClassMapTobrinIndex const& index) {
             if (key.pmapName != pmapName) return;
             Qos::CoppCounter const rc = recordOf(*current, index);
             auto const& none = Qos::CoppCounterCodec::defaultRecord();
             if (!Qos::CoppCounter::isEq(&rc, &none)) baseline->counterIs(rc);
          });
   });
}

}  // namespace Qos::Agent
