/*
 * Keeps two shared-memory tables mounted for each writer announced in the directory, a current one
 * for reading and a shadow one for writing, and hands both to the tables holder under the writer's
 * name. Start-up runs the entries already present through the same handler that later directory
 * changes reach through DirDelivery, then unmounts shadows without a writer. The handler looks the
 * name up afresh: a writer it finds gets its config, shadow and current table in that order, and
 * one it does not find goes through writerGone.
 */
#include "Qos/Counters/QosTobrinTableSm.h"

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
   // The mount's outcome is judged by what stands at the path afterwards: the cast also turns an
   // entity of another type into null.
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
   // Both are checked before start-up, which already uses them; the directory may be null, and the
   // machine then mounts nothing.
   PELKO_ASSERT(tables_);
   PELKO_ASSERT(entityManager_);
   startUp([&] { handleInitialized(); });
}

// The tables stay in the holder.
TobrinTableSm::~TobrinTableSm() {
   tearDown();
}

void TobrinTableSm::DirDelivery::deliver(TobrinTableSm& sm, Pelko::FieldId attr, void const* key) {
   // The key arrives untyped and is the writer's name only for the directory's entry attribute, so
   // the attribute is checked before the cast.
   if (sm.zombie() || attr != Kiv::Dir::Attr::entry || !key) return;
   sm.handleHwCoppCounterWriterConfigDir(*static_cast<Pelko::String const*>(key));
}

// Shadow tables that an earlier run left for writers no longer announced
// go too, as they would had this machine seen the writers go.
void TobrinTableSm::handleInitialized() {
   PELKO_ASSERT(!initialized());
   initialized_ = true;
   // Without a directory no writer can be told from a departed one, so the clean-up below must not
   // run either: it would take every shadow for an orphan.
   if (!dir_) return;
   dir_->entityPtrIteratorConst([&](std::string const& name, Pelko::Ptr<Kiv::Entity> const&) {
      handleHwCoppCounterWriterConfigDir(name);
   });
   auto const em = sharedMem();
   for (auto const& path : em->tablePaths("counters/copp/")) {
      auto const agentName = writerOfShadow(path);
      // An empty name means the path is not a shadow table's, such as a writer's current table,
      // and is left alone.
      if (!agentName.empty() && !dir_->entryOf<Qos::CoppCounterWriterConfig const>(agentName))
         em->doUnmount(path, true);
   }
}

Pelko::String TobrinTableSm::writerOfShadow(Pelko::String const& path) {
   static constexpr std::string_view prefix = "counters/copp/";
   static constexpr std::string_view suffix = "/shadow";
   std::string_view p(path);
   // The size check guards the subtraction below. "counters/copp/shadow" has 20 characters and
   // passes both other tests because they share a slash, but prefix and suffix need 14 + 7 = 21,
   // so the length would wrap around. "counters/copp/a1/shadow" has 23 and yields the 2 characters
   // "a1".
   if (!p.starts_with(prefix) || !p.ends_with(suffix) || p.size() <= prefix.size() + suffix.size())
      return {};
   auto const name = p.substr(prefix.size(), p.size() - prefix.size() - suffix.size());
   // A name is a single path segment, so a deeper path such as "counters/copp/a/b/shadow" belongs
   // to no writer.
   return name.find('/') == std::string_view::npos ? Pelko::String(name) : Pelko::String();
}

// writerOfShadow() undoes this layout; the two, and the prefix that start-up lists tables by, must
// change together.
Pelko::String TobrinTableSm::shadowPath(Pelko::String const& agentName) {
   return "counters/copp/" + agentName + "/shadow";
}

Pelko::String TobrinTableSm::currentPath(Pelko::String const& agentName) {
   return "counters/copp/" + agentName + "/current";
}

Pelko::Ptr<KivSharedMem::EntityManager> TobrinTableSm::sharedMem() const {
   return KivSharedMem::EntityManager::getEntityManager(entityManager_->sharedMemName(),
                                                        entityManager_->sharedMemLocal());
}

void TobrinTableSm::handleHwCoppCounterWriterConfigDir(Pelko::String const& agentName) {
   TRACE_AT(tracer(), 8, "{}:  agentName: {}", handlerText, agentName);
   // The name becomes part of shared-memory names.
   if (auto const fault = Tobrin::segmentFault(agentName); !fault.empty()) {
      TRACE_AT(tracer(), 2, "{}:  agentName refused: {}", handlerText, fault);
      return;
   }
   auto const config =
       dir_ ? dir_->entryOf<Qos::CoppCounterWriterConfig const>(agentName) : nullptr;
   // Additions and removals arrive through the same call, and only this lookup tells them apart.
   if (!config) {
      TRACE_AT(tracer(), 8, "{}:  agentName: {} is not in Vantor yet or was removed", handlerText,
               agentName);
      writerGone(agentName);
      return;
   }
   tables_->writerConfigIs(agentName, config);
   auto const em = sharedMem();

   KivTobrin::MountInfo shadowInfo(KivTobrin::MountInfo::write_);
   shadowInfo.collectionInfoIs({"counter", 48, false});
   auto const shadow = mounted(*em, agentName, shadowPath(agentName), shadowInfo);
   // A failed mount takes back only the current table, so that none from an earlier call stays in
   // use; the writer's config remains with the holder, and a later change of the entry tries
   // again.
   if (!shadow) {
      tables_->tableDel(agentName);
      return;
   }
   tables_->shadowIs(agentName, shadow);

   auto const current = mounted(*em, agentName, currentPath(agentName),
                                KivTobrin::MountInfo(KivTobrin::MountInfo::read_));
   // The shadow just handed over stays with the holder here, so its baseline is not lost because
   // the current table could not be mounted.
   if (!current) {
      tables_->tableDel(agentName);
      return;
   }
   // Comes last, so the writer's config and shadow are already with the holder when its current
   // table arrives.
   tables_->tableIs(agentName, current);
}

// Its current table is no longer read, and its shadow table, which no one
// else writes, goes with its shared memory: a writer that comes back starts
// from a baseline of its own new records, as a first start would.
void TobrinTableSm::writerGone(Pelko::String const& agentName) {
   // The holder lets go of its tables before they are unmounted below.
   tables_->tableDel(agentName);
   tables_->shadowDel(agentName);
   tables_->writerConfigDel(agentName);
   auto const em = sharedMem();
   // The flag differs because the current table was mounted only for reading, while the shadow is
   // written from here and is to go entirely.
   em->doUnmount(currentPath(agentName), false);
   em->doUnmount(shadowPath(agentName), true);
}

}  // namespace Qos::Agent
