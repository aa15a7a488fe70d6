#pragma once
// The in-memory state database: entities by path, and the mount groups of
// its clients.
//
// Paths are literal keys ("qos/config", "/qos/intfToLagMap" are different
// paths). A path below a directory (Kiv::Dir or a type derived from it) is
// an entry of that directory: with "qos/input/config" holding a directory,
// "qos/input/config/cli" is its entry "cli", so that a mounter finds the
// same entity by path and by walking the directory. Other entities are
// registered under their path; iteration walks the registered paths in
// order (directory entries are reached through their directory).
#include <map>
#include <string_view>
#include <vector>

#include "platform/Kiv/Entity.h"
#include "platform/Pelko/Node.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"
#include "platform/Vantor/MountGroup.h"
#include "platform/Vantor/MountStatus.h"

namespace Vantor {

class Mounter;

class EntityManager : public Pelko::Node {
public:
   static Pelko::Ptr<EntityManager> EntityManagerIs();
   ~EntityManager() override;

   // The entity at path; null when there is none.
   Pelko::Ptr<Kiv::Entity> entity(std::string_view path) const;
   // The entity at path when it is a T; null when absent or of another type.
   template <class T>
   Pelko::Ptr<T> lookup(std::string_view path) const {
      return Pelko::dynamicCast<T>(entity(path));
   }
   // Puts e at path, replacing what was there; a null e removes the path.
   void entityIs(Pelko::String const& path, Pelko::Ptr<Kiv::Entity> const& e);
   // Removes the entity at path and returns it (null when there was none).
   Pelko::Ptr<Kiv::Entity> entityDel(Pelko::String const& path);
   // The entity of the registered type typeName at path: the existing one
   // when path already holds an entity of that type, otherwise a new one
   // named name (default: the last path segment). Null when the type is not
   // registered or path holds an entity of another type, which stays.
   Pelko::Ptr<Kiv::Entity> createEntity(Pelko::String const& path, Pelko::String const& typeName,
                                        Pelko::String const& name = {});

   // Registered paths in order; the walks tolerate removal of the current
   // path.
   std::size_t paths() const { return registry_.size(); }
   Pelko::String const* firstPath() const;
   Pelko::String const* nextPath(Pelko::String const& after) const;
   // fn(path, entity) for every registered path equal to prefix or below it
   // (every path when prefix is empty).
   template <class Fn>
   void forEachUnder(std::string_view prefix, Fn&& fn) const {
      Pelko::Ptr<Kiv::Entity> e;
      for (auto const* p = nextUnder(prefix, nullptr, e); p;) {
         Pelko::String const path = *p;
         Pelko::Ptr<Kiv::Entity> const entity = e;
         fn(path, entity);
         p = nextUnder(prefix, &path, e);
      }
   }

   // Opens a mount group whose completion goes to mounter (not owned; see
   // mounterGone). Throws Pelko::NullPointerException for a null mounter.
   Pelko::Ptr<MountGroup> getMountGroup(Mounter* mounter);
   std::vector<Pelko::Ptr<MountGroup>> const& mountGroups() const { return groups_; }
   // Serves, in opening order, every closed group not yet served, also the
   // groups opened while serving; returns how many were served.
   std::size_t completeMountGroups(MountStatus status);
   // Called by a mounter that goes away: its groups no longer call it.
   void mounterGone(Mounter const* mounter);

   // What identifies the shared-memory tables of this connection: the
   // namespace of their names in POSIX shared memory (the environment's
   // TOBRIN_NAMESPACE when set, "qos" otherwise) and whether they stay in
   // this process instead (never shared).
   Pelko::String const& sharedMemName() const { return sharedMemName_; }
   bool sharedMemLocal() const { return sharedMemLocal_; }
   void sharedMemIs(Pelko::String name, bool local) {
      sharedMemName_ = std::move(name);
      sharedMemLocal_ = local;
   }

   // The client requests made so far, in order: "getMountGroup",
   // "doMount <path> <type> <flags>", "doClose", "createEntity <path> <type>".
   std::vector<Pelko::String> const& calls() const { return calls_; }

private:
   friend class MountGroup;
   EntityManager() = default;

   // The first registered path equal to prefix or below it that follows
   // `after` (from the start when null), with its entity in e; null at the
   // end.
   Pelko::String const* nextUnder(std::string_view prefix, Pelko::String const* after,
                                  Pelko::Ptr<Kiv::Entity>& e) const;
   void place(Pelko::String const& path, Pelko::Ptr<Kiv::Entity> const& e);
   void adoptEntriesBelow(Pelko::String const& path, Kiv::Entity& dir);
   // An empty name stands for the last path segment.
   Pelko::Ptr<Kiv::Entity> findOrCreate(Pelko::String const& path, Pelko::String const& typeName,
                                        Pelko::String const& name);
   void record(Pelko::String call) { calls_.push_back(std::move(call)); }

   std::map<Pelko::String, Pelko::Ptr<Kiv::Entity>, std::less<>> registry_;
   std::vector<Pelko::Ptr<MountGroup>> groups_;
   std::vector<Pelko::String> calls_;
   Pelko::String sharedMemName_;
   bool sharedMemLocal_ = false;
};

}  // namespace Vantor
