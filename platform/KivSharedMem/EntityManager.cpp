/*
 * Mounts tables by path. doMount turns a type name into an entity through the registered factory,
 * has the entity's map write or read, and records the table's control in mounts_. Later calls
 * reach the entity through that control, and remounting and unmounting first test that it still
 * lives. A failed mount goes through fail(), which keeps the reason.
 */
#include "platform/KivSharedMem/EntityManager.h"

#include <dirent.h>

#include <algorithm>
#include <bit>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Tobrin/SharedTable.h"
#include "platform/Tobrin/TableNames.h"
#include "platform/Trace/Trace.h"

namespace KivSharedMem {

namespace {

Trace::Facility& tracer() {
   static Trace::Facility& f = Trace::facility("Tobrin");
   return f;
}

// Where the system keeps POSIX shared-memory objects, one file each.
constexpr char shmDirectory[] = "/dev/shm";

// Built on the first call, so registrars in other source files can run during static
// initialisation in whatever order; never deleted, so it also outlasts static destructors.
std::map<std::string, TableFactory>& factories() {
   static auto* f = new std::map<std::string, TableFactory>;
   return *f;
}

}  // namespace

TableTypeRegistrar::TableTypeRegistrar(char const* typeName, TableFactory factory) {
   factories()[typeName] = factory;
}

TableFactory tableFactory(std::string const& typeName) {
   auto const it = factories().find(typeName);
   return it == factories().end() ? nullptr : it->second;
}

Pelko::Ptr<EntityManager> EntityManager::getEntityManager(std::string const& name, bool local) {
   // Kept for the process, as the state database's connection is.
   static auto* managers = new std::map<std::pair<std::string, bool>, Pelko::Ptr<EntityManager>>;
   // The lookup makes a null entry for a new pair, which the next line fills. One name with both
   // flags gives two separate managers.
   auto& m = (*managers)[{name, local}];
   if (!m) m = Pelko::make<EntityManager>(name, local);
   return m;
}

std::string EntityManager::shmName(std::string const& path) const {
   return Tobrin::shmNameOf(name_, path);
}

bool EntityManager::fail(std::string what) {
   TRACE_AT(tracer(), 2, "{}", what);
   lastError_ = std::move(what);
   return false;
}

bool EntityManager::doMount(std::string const& path, std::string const& typeName,
                            KivTobrin::MountInfo const& info) {
   lastError_.clear();
   if (auto const fault = Tobrin::segmentFault(name_); !fault.empty())
      return fail("cannot mount " + path + ": the namespace " + fault);
   if (auto const fault = Tobrin::pathFault(path); !fault.empty())
      return fail("cannot mount: " + fault);
   // The mounted table is kept only if it still lives and has the same type name and direction.
   // Otherwise it is unmounted, its shared memory left in place, and a new one is made below.
   if (auto const it = mounts_.find(path); it != mounts_.end()) {
      auto* const table = it->second.control->entity();
      if (table && it->second.typeName == typeName && it->second.writes == info.writes()) {
         if (info.reads()) table->tobrinMap().mountReader(local_ ? "" : shmName(path));
         return true;
      }
      doUnmount(path, false);
   }
   TableFactory const factory = tableFactory(typeName);
   if (!factory) return fail("cannot mount " + path + ": no table type " + typeName);
   Pelko::Ptr<KivTobrin::Entity> const table = factory(path);
   auto& map = table->tobrinMap();
   try {
      if (info.writes()) {
         auto const& ci = info.collectionInfo();
         // A count of 1000 asks for 1024 slots; a capacity already larger than that stays. This
         // comes before mountWriter, which creates or attaches the table.
         if (ci)
            map.capacityIs(
                std::max<Pelko::U64>(map.layout().capacity, std::bit_ceil(Pelko::U64(ci->count))));
         // Without collection info the earlier records are kept.
         if (!local_) map.mountWriter(shmName(path), !(ci && ci->dropEarlierRecords));
      } else {
         map.mountReader(local_ ? "" : shmName(path));
      }
   } catch (Tobrin::AttachError const& e) {
      // The new table is not in mounts_ yet, so returning here drops this function's reference and
      // leaves no mount behind.
      return fail("cannot mount " + path + ": " + e.what());
   }
   mounts_[path] = {Pelko::Ptr<KivTobrin::CollectionControl>(table->madeControl()), typeName,
                    info.writes()};
   return true;
}

Pelko::Ptr<Kiv::Entity> EntityManager::getEntity(std::string const& path) const {
   auto const it = mounts_.find(path);
   if (it == mounts_.end()) return nullptr;
   return Pelko::Ptr<Kiv::Entity>(it->second.control->entity());
}

bool EntityManager::doUnmount(std::string const& path, bool remove) {
   auto const it = mounts_.find(path);
   // A path not mounted here can be removed too, but one mounted for reading cannot. The path
   // check must come before shmName, which needs a path free of faults.
   bool const unlink = remove && !local_ && (it == mounts_.end() || it->second.writes) &&
                       Tobrin::pathFault(path).empty() &&
                       Tobrin::SharedTable::unlink(shmName(path));
   if (it == mounts_.end()) return unlink;
   // Moved out before the erase so that the control outlives its map entry while the table is
   // unmounted.
   Mounted const mounted = std::move(it->second);
   mounts_.erase(it);
   if (auto* const table = mounted.control->entity()) table->tobrinMap().unmount();
   return true;
}

std::vector<std::string> EntityManager::tablePaths(std::string const& prefix) const {
   // The set merges mounted tables with those found in the directory, dropping duplicates and
   // sorting.
   std::set<std::string> paths;
   for (auto const& [path, m] : mounts_)
      if (path.starts_with(prefix)) paths.insert(path);
   if (!local_) {
      std::string const start = name_ + "@";
      if (DIR* const d = ::opendir(shmDirectory)) {
         while (dirent const* e = ::readdir(d)) {
            std::string_view const n(e->d_name);
            if (!n.starts_with(start)) continue;
            // With the name "ns", a file "ns@qos/in" cannot exist, so it is "ns@qos:in" that
            // yields the path "qos/in".
            std::string path(n.substr(start.size()));
            std::replace(path.begin(), path.end(), ':', '/');
            if (path.starts_with(prefix) && Tobrin::pathFault(path).empty()) paths.insert(path);
         }
         ::closedir(d);
      }
   }
   return {paths.begin(), paths.end()};
}

void EntityManager::doUnmountAll(bool remove) {
   // The paths are copied first because doUnmount erases from mounts_, which would invalidate the
   // iterator of a loop over it.
   std::vector<std::string> paths;
   for (auto const& [path, m] : mounts_) paths.push_back(path);
   for (auto const& path : paths) doUnmount(path, remove);
}

}  // namespace KivSharedMem
