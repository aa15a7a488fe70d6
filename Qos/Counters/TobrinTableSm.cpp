/*
 * Mounts the shared-memory counter tables of each writer agent named in a configuration directory
 * and publishes them in a holder shared with others. Names already present are handled at
 * construction, later ones through DirDelivery, and both end in
 * handleHwCoppCounterWriterConfigDir. For a present writer the order is configuration, shadow
 * table, current table; for an absent one only the current table is withdrawn. The holder outlives
 * this machine's interest in it, so destruction leaves the tables there.
 */
#include "Qos/Counters/TobrinTableSm.h"

#include "Qos/Counters/CoppCounterTobrinTables.h"
#include "model/Qos/AllCoppCounters.h"
#include "model/Qos/HardwareEntities.h"
#include "platform/KivSharedMem/EntityManager.h"
#include "platform/Pelko/Assertion.h"
#include "platform/Tobrin/TableNames.h"
#include "platform/Trace/Trace.h"
#include "platform/Vantor/EntityManager.h"

namespace Qos::Agent {

namespace {

// The facility is looked up on first use and the reference is kept for later calls.
Trace::Facility& tracer() {
   static Trace::Facility& f = Trace::facility("QosSm");
   return f;
}

constexpr char handlerText[] =
    "void Qos::Agent::TobrinTableSm::handleHwCoppCounterWriterConfigDir(const String&)";
constexpr char tableType[] = "Qos::AllCoppCounters";

// Mounts the table at path and returns it; null (traced) when the mount
// left no table of the type there.
Pelko::Ptr<Qos::AllCoppCounters> mounted(KivSharedMem::EntityManager& em,
                                         Pelko::String const& agentName, Pelko::String const& path,
                                         KivTobrin::MountInfo const& info) {
   // The mount's outcome is judged by what can be found at the path afterwards: a missing entity
   // and one of another type both give null.
   em.doMount(path, tableType, info);
   auto table = Pelko::dynamicCast<Qos::AllCoppCounters>(em.getEntity(path));
   if (!table)
      TRACE_AT(tracer(), 2, "{}:  agentName: {}: no table at {}: {}", handlerText, agentName, path,
               em.lastError());
   return table;
}

}  // namespace

Pelko::Ptr<TobrinTableSm> TobrinTableSm::TobrinTableSmIs(
    Pelko::Ptr<Kiv::Dir const> const& dir, Pelko::Ptr<CoppCounterTobrinTables> const& tables,
    Pelko::Ptr<Vantor::EntityManager> const& entityManager) {
   return switchedOn(dir, tables, entityManager);
}

Pelko::Ptr<TobrinTableSm> tobrinTableSmFactory(
    Pelko::Ptr<Kiv::Dir const> const& dir, Pelko::Ptr<CoppCounterTobrinTables> const& tables,
    Pelko::Ptr<Vantor::EntityManager> const& entityManager) {
   return TobrinTableSm::TobrinTableSmIs(dir, tables, entityManager);
}

TobrinTableSm::TobrinTableSm(Pelko::Ptr<Kiv::Dir const> const& dir,
                             Pelko::Ptr<CoppCounterTobrinTables> const& tables,
                             Pelko::Ptr<Vantor::EntityManager> const& entityManager)
    : dir_(dir), tables_(tables), entityManager_(entityManager) {
   // Both are used without a null check later on, so they are asserted before the replay starts.
   // The directory, by contrast, may be null.
   PELKO_ASSERT(tables_);
   PELKO_ASSERT(entityManager_);
   startUp([&] { handleInitialized(); });
}

// The tables stay in the holder.
TobrinTableSm::~TobrinTableSm() {
   tearDown();
}

void TobrinTableSm::DirDelivery::deliver(TobrinTableSm& sm, Pelko::FieldId attr, void const* key) {
   // The key arrives without a type and is a name only for the directory's entry attribute, so
   // these tests must come before the cast. A machine already torn down ignores late deliveries.
   if (sm.zombie() || attr != Kiv::Dir::Attr::entry || !key) return;
   sm.handleHwCoppCounterWriterConfigDir(*static_cast<Pelko::String const*>(key));
}

void TobrinTableSm::handleInitialized() {
   PELKO_ASSERT(!initialized());
   // Set before the directory is checked, so a machine without a directory also counts as
   // initialized and cannot run this twice.
   initialized_ = true;
   if (!dir_) return;
   dir_->entityPtrIteratorConst([&](std::string const& name, Pelko::Ptr<Kiv::Entity> const&) {
      handleHwCoppCounterWriterConfigDir(name);
   });
}

// For an agent named abc this gives counters/copp/abc/shadow, next to counters/copp/abc/current
// for its live table.
Pelko::String TobrinTableSm::shadowPath(Pelko::String const& agentName) {
   return "counters/copp/" + agentName + "/shadow";
}

Pelko::String TobrinTableSm::currentPath(Pelko::String const& agentName) {
   return "counters/copp/" + agentName + "/current";
}

// Fetched anew for each use, by the name and locality that the Vantor entity manager reports.
Pelko::Ptr<KivSharedMem::EntityManager> TobrinTableSm::sharedMem() const {
   return KivSharedMem::EntityManager::getEntityManager(entityManager_->sharedMemName(),
                                                        entityManager_->sharedMemLocal());
}

void TobrinTableSm::handleHwCoppCounterWriterConfigDir(Pelko::String const& agentName) {
   TRACE_AT(tracer(), 8, "{}:  agentName: {}", handlerText, agentName);
   // The name becomes part of shared-memory names.
   if (auto const fault = Tobrin::segmentFault(agentName); !fault.empty()) {
      // A refused name leaves the holder untouched: no configuration is stored and no path is
      // built from it.
      TRACE_AT(tracer(), 2, "{}:  agentName refused: {}", handlerText, fault);
      return;
   }
   // A missing directory is treated like a missing entry, and both lead to writerGone.
   auto const config =
       dir_ ? dir_->entryOf<Qos::CoppCounterWriterConfig const>(agentName) : nullptr;
   if (!config) {
      TRACE_AT(tracer(), 8, "{}:  agentName: {} is not in Vantor yet or was removed", handlerText,
               agentName);
      writerGone(agentName);
      return;
   }
   tables_->writerConfigIs(agentName, config);
   auto const em = sharedMem();

   // The baseline is mounted for writing, while the writer's own table below is only read. The
   // collection details must be set before the mount, which receives them with the info.
   KivTobrin::MountInfo shadowInfo(KivTobrin::MountInfo::write_);
   shadowInfo.collectionInfoIs({"counter", 48, false});
   auto const shadow = mounted(*em, agentName, shadowPath(agentName), shadowInfo);
   if (!shadow) {
      // Without a baseline the current table must not stay published, even if an earlier
      // announcement had put one there. The configuration stored above remains.
      tables_->tableDel(agentName);
      return;
   }
   tables_->shadowIs(agentName, shadow);

   auto const current = mounted(*em, agentName, currentPath(agentName),
                                KivTobrin::MountInfo(KivTobrin::MountInfo::read_));
   if (!current) {
      // The shadow stored just before stays in the holder; only the current table is withdrawn.
      tables_->tableDel(agentName);
      return;
   }
   // Published last, so that a current table newly placed in the holder already has its
   // configuration and baseline beside it.
   tables_->tableIs(agentName, current);
}

// Its current table is no longer read. Its baseline (the shadow table, in
// shared memory too, and its configuration) stays until it announces
// itself again: a writer back with its table as it was adds nothing, one
// that counts from zero again is a count below its baseline, a restart.
void TobrinTableSm::writerGone(Pelko::String const& agentName) {
   // Withdrawn from the holder before the unmount, so that nobody is handed a table whose mapping
   // is going away. Only the current path is unmounted; the shadow stays mounted.
   tables_->tableDel(agentName);
   sharedMem()->doUnmount(currentPath(agentName), false);
}

}  // namespace Qos::Agent
