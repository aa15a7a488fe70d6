#pragma once
// The CoPP tables as the agent's table manager meets them: hardware agents
// that announce themselves in a directory and write their current tables
// from a mount layer of their own (another process, in effect), and the
// agent's side made on a state-database connection whose shared-memory
// namespace is the test's own.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Qos/Counters/CoppCounterTobrinTables.h"
#include "Qos/Counters/TobrinTableSm.h"
#include "model/Qos/AllCoppCounters.h"
#include "model/Qos/HardwareEntities.h"
#include "platform/Kiv/Dir.h"
#include "platform/KivSharedMem/EntityManager.h"
#include "platform/Vantor/EntityManager.h"
#include "tests/platform/ShmNamespace.h"

namespace QosTest {

inline Qos::CoppCounter coppRecord(Pelko::U64 key, Pelko::U64 outPackets,
                                   Pelko::U64 dropPackets = 0) {
   Qos::CoppCounter c;
   c.key = Qos::PolicyClassMapTobrinIndex(key);
   c.stats.outPackets = outPackets;
   c.stats.dropPackets = dropPackets;
   return c;
}

// A writer's announcement: the class-map of each index of policy-map
// "copp-system-policy".
inline Pelko::Ptr<Qos::CoppCounterWriterConfig> writerConfig(
    std::string const& name, std::vector<std::pair<std::string, Pelko::U64>> const& classes = {}) {
   auto c = Qos::CoppCounterWriterConfig::CoppCounterWriterConfigIs(name);
   for (auto const& [cmap, index] : classes)
      c->tobrinIndexIs(
          {"copp-system-policy", Qos::MapType::mapControlPlane_, Qos::Direction::directionInput_,
           "Default", cmap, Qos::Direction::directionInput_},
          Qos::PolicyClassMapTobrinIndex(index));
   return c;
}

// The records a table holds, by key, as its reader sees them.
inline std::map<Pelko::U64, Qos::CoppCounter> recordsOf(Qos::AllCoppCounters const& t) {
   std::map<Pelko::U64, Qos::CoppCounter> out;
   Tobrin::IterHint hint;
   Qos::CoppCounter c;
   for (bool more = t.counter().first(c, hint); more;
        more = t.counter().next(c.key.value(), c, hint))
      out[c.key.value()] = c;
   return out;
}

// A hardware agent writing its current table.
class HardwareWriter {
public:
   HardwareWriter(ShmNamespace const& ns, std::string name)
       : name_(std::move(name)), em_(Pelko::make<KivSharedMem::EntityManager>(ns.name(), false)) {
      start(false);
   }
   ~HardwareWriter() { em_->doUnmountAll(false); }

   std::string const& name() const { return name_; }
   std::string path() const { return Qos::Agent::TobrinTableSm::currentPath(name_); }
   Qos::AllCoppCounters& table() const { return *table_; }
   void write(Qos::CoppCounter const& c) const { table_->counterIs(c); }
   void remove(Pelko::U64 key) const { table_->counterDel(Qos::PolicyClassMapTobrinIndex(key)); }
   // A new process of the same agent takes the table over, with the records
   // left or without them.
   void restart(bool dropRecords) {
      em_->doUnmount(path(), false);
      table_.reset();
      start(dropRecords);
   }
   // The agent goes with its table.
   void gone() {
      table_.reset();
      em_->doUnmount(path(), true);
   }

private:
   void start(bool dropRecords) {
      KivTobrin::MountInfo info(KivTobrin::MountInfo::write_);
      info.collectionInfoIs({"counter", 0, dropRecords});
      em_->doMount(path(), "Qos::AllCoppCounters", info);
      table_ = Pelko::dynamicCast<Qos::AllCoppCounters>(em_->getEntity(path()));
   }

   std::string name_;
   Pelko::Ptr<KivSharedMem::EntityManager> em_;
   Pelko::Ptr<Qos::AllCoppCounters> table_;
};

// The agent's side: the directory of writers, its state-database connection
// and the holder.
struct CoppAgentSide {
   explicit CoppAgentSide(ShmNamespace const& ns) { em->sharedMemIs(ns.name(), false); }

   Pelko::Ptr<Qos::Agent::TobrinTableSm> makeMachine() const {
      return Qos::Agent::TobrinTableSm::TobrinTableSmIs(dir, tables, em);
   }
   // What the process's death leaves: the tables in shared memory, nothing
   // mounted; then a new process's holder.
   void processGone(ShmNamespace const& ns) {
      KivSharedMem::EntityManager::getEntityManager(ns.name(), false)->doUnmountAll(false);
      tables = Qos::Agent::CoppCounterTobrinTables::CoppCounterTobrinTablesIs();
   }

   Pelko::Ptr<Kiv::Dir> dir = Kiv::Dir::DirIs("coppCounter");
   Pelko::Ptr<Vantor::EntityManager> em = Vantor::EntityManager::EntityManagerIs();
   Pelko::Ptr<Qos::Agent::CoppCounterTobrinTables> tables =
       Qos::Agent::CoppCounterTobrinTables::CoppCounterTobrinTablesIs();
};

}  // namespace QosTest
