#pragma once
// The mount layer of the shared-memory tables: one manager per name (the
// namespace of its tables in POSIX shared memory) and flag, for the
// process. A mount makes the table entity through the factory registered
// for its type name and has its map write or read the shared table at the
// path. The manager keeps what it mounted (through each table's collection
// control) until it is unmounted.
//
// A path is checked before it becomes part of a shared-memory name (see
// platform/Tobrin/TableNames.h); a mount that fails leaves nothing at the
// path and says why in lastError().
#include <map>
#include <string>
#include <vector>

#include "platform/Kiv/Entity.h"
#include "platform/KivTobrin/CollectionControl.h"
#include "platform/KivTobrin/Entity.h"
#include "platform/KivTobrin/MountInfo.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"

namespace KivSharedMem {

using TableFactory = Pelko::Ptr<KivTobrin::Entity> (*)(std::string const& name);

// Registers a table type's factory at load time.
struct TableTypeRegistrar {
   TableTypeRegistrar(char const* typeName, TableFactory factory);
};
TableFactory tableFactory(std::string const& typeName);

class EntityManager : public Pelko::Node {
public:
   // The manager of that name and flag, made on first use and kept for the
   // process. With `local`, tables are never shared: a written table stays
   // in this process's memory and a read table is never attached.
   static Pelko::Ptr<EntityManager> getEntityManager(std::string const& name, bool local);

   EntityManager(std::string name, bool local) : name_(std::move(name)), local_(local) {}

   std::string const& name() const { return name_; }
   bool local() const { return local_; }

   // Creates or attaches the table at path; a path mounted already keeps
   // its table, a read one looking for its writer's table again. False when
   // it fails (lastError() says why).
   bool doMount(std::string const& path, std::string const& typeName,
                KivTobrin::MountInfo const& info);
   // The table at path; null when none is mounted there.
   Pelko::Ptr<Kiv::Entity> getEntity(std::string const& path) const;
   // Forgets the table at path: a table still referred to elsewhere goes
   // back to a table of this process alone. With `remove`, the table's
   // shared memory goes as well, unless this process reads it (another
   // writes it). False when nothing was mounted or removed there.
   bool doUnmount(std::string const& path, bool remove);
   // The paths of the tables in this manager's namespace whose paths start
   // with prefix, mounted or not, in path order.
   std::vector<std::string> tablePaths(std::string const& prefix) const;
   // Every mount, in path order.
   void doUnmountAll(bool remove);

   std::size_t mounts() const { return mounts_.size(); }
   std::string const& lastError() const { return lastError_; }
   // The shared-memory name of path (which must be free of faults).
   std::string shmName(std::string const& path) const;

private:
   bool fail(std::string what);

   struct Mounted {
      Pelko::Ptr<KivTobrin::CollectionControl> control;
      std::string typeName;
      bool writes = false;
   };

   std::string name_;
   bool local_;
   std::map<std::string, Mounted> mounts_;
   std::string lastError_;
};

}  // namespace KivSharedMem
