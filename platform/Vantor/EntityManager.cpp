/*
 * Stores entities in two places that act as one path space: a sorted registry of full paths, and
 * the entries of directories reached through it. Lookup and removal try the registry first and
 * then the parent directory, while placing prefers the parent, so a path must not stay in both.
 * The same object keeps the mount groups it opened and serves the closed ones on request, creating
 * their entities through the same find-or-create step that clients use.
 */
#include "platform/Vantor/EntityManager.h"

#include <cstdlib>

#include "platform/Kiv/Dir.h"
#include "platform/Kiv/Reflection.h"
#include "platform/Pelko/Exception.h"

namespace Vantor {

namespace {

std::size_t lastSlash(std::string_view path) {
   return path.rfind('/');
}

Pelko::String lastSegment(Pelko::String const& path) {
   auto slash = lastSlash(path);
   return slash == Pelko::String::npos ? path : path.substr(slash + 1);
}

bool isUnder(std::string_view path, std::string_view prefix) {
   if (prefix.empty() || path == prefix) return true;
   if (!path.starts_with(prefix)) return false;
   // The prefix must end at a segment boundary: "qos/input" is not under "qos/in". The index is in
   // range, since path is longer than prefix here.
   return prefix.back() == '/' || path[prefix.size()] == '/';
}

bool isOfType(Kiv::Entity const& e, std::string_view typeName) {
   auto const* t = e.typeInfo();
   return t && t->name == typeName;
}

}  // namespace

Pelko::Ptr<EntityManager> EntityManager::EntityManagerIs() {
   Pelko::Ptr<EntityManager> em(new EntityManager);
   char const* const nameSpace = std::getenv("TOBRIN_NAMESPACE");
   em->sharedMemIs(nameSpace && *nameSpace ? nameSpace : "qos", false);
   return em;
}

EntityManager::~EntityManager() {
   // Clients can hold a group longer than the manager lives, so each group is told before the
   // manager goes.
   for (auto const& g : groups_) g->entityManagerGone();
}

Pelko::Ptr<Kiv::Entity> EntityManager::entity(std::string_view path) const {
   if (auto it = registry_.find(path); it != registry_.end()) return it->second;
   auto slash = lastSlash(path);
   if (slash == std::string_view::npos) return nullptr;
   // The parent is looked up the same way, so nested directories resolve from the outside in. With
   // a directory registered at "qos/input", "qos/input/config/cli" asks for "qos/input/config",
   // which is found as the entry "config", and then for its entry "cli". A path without a slash
   // ends the recursion.
   auto dir = Pelko::dynamicCast<Kiv::Dir>(entity(path.substr(0, slash)));
   return dir ? dir->entry(Pelko::String(path.substr(slash + 1))) : nullptr;
}

void EntityManager::entityIs(Pelko::String const& path, Pelko::Ptr<Kiv::Entity> const& e) {
   if (!e) {
      entityDel(path);
      return;
   }
   place(path, e);
}

Pelko::Ptr<Kiv::Entity> EntityManager::entityDel(Pelko::String const& path) {
   if (auto it = registry_.find(path); it != registry_.end()) {
      auto removed = it->second;
      registry_.erase(it);
      return removed;
   }
   auto slash = lastSlash(path);
   if (slash == Pelko::String::npos) return nullptr;
   auto dir = Pelko::dynamicCast<Kiv::Dir>(entity(path.substr(0, slash)));
   return dir ? dir->entryDel(path.substr(slash + 1)) : nullptr;
}

Pelko::Ptr<Kiv::Entity> EntityManager::createEntity(Pelko::String const& path,
                                                    Pelko::String const& typeName,
                                                    Pelko::String const& name) {
   record("createEntity " + path + " " + typeName);
   return findOrCreate(path, typeName, name);
}

Pelko::Ptr<Kiv::Entity> EntityManager::findOrCreate(Pelko::String const& path,
                                                    Pelko::String const& typeName,
                                                    Pelko::String const& name) {
   // The type name must match exactly; an entity of a derived type counts as another type and
   // gives null.
   if (auto existing = entity(path)) return isOfType(*existing, typeName) ? existing : nullptr;
   auto made =
       Kiv::TypeRegistry::instance().create(typeName, name.empty() ? lastSegment(path) : name);
   if (made) place(path, made);
   return made;
}

// A path whose parent is a directory becomes an entry of it; any other path
// is registered. A directory takes over the registered paths just below it,
// so the outcome does not depend on which of them was written first.
void EntityManager::place(Pelko::String const& path, Pelko::Ptr<Kiv::Entity> const& e) {
   auto slash = lastSlash(path);
   auto parent = slash == Pelko::String::npos
                     ? nullptr
                     : Pelko::dynamicCast<Kiv::Dir>(entity(path.substr(0, slash)));
   if (parent) {
      // entity() tries the registry first, so a registered entity left at this path would hide the
      // new entry.
      registry_.erase(path);
      parent->entryIs(path.substr(slash + 1), e);
   } else {
      registry_[path] = e;
   }
   if (dynamic_cast<Kiv::Dir*>(e.ptr())) adoptEntriesBelow(path, *e);
}

// The caller must have checked that dir is a Kiv::Dir, as the cast does not.
void EntityManager::adoptEntriesBelow(Pelko::String const& path, Kiv::Entity& dir) {
   auto& d = static_cast<Kiv::Dir&>(dir);
   Pelko::String const prefix = path + "/";
   std::vector<std::pair<Pelko::String, Pelko::Ptr<Kiv::Entity>>> children;
   // The map is sorted, so all paths that start with the prefix lie side by side. Only direct
   // children move: for a directory at "a", "a/b" becomes its entry, while "a/b/c" stays
   // registered unless "a/b" is itself a directory and adopts it in the recursive call.
   for (auto it = registry_.lower_bound(prefix);
        it != registry_.end() && it->first.starts_with(prefix);) {
      if (it->first.find('/', prefix.size()) == Pelko::String::npos) {
         children.emplace_back(it->first, it->second);
         it = registry_.erase(it);
      } else {
         ++it;
      }
   }
   for (auto const& [childPath, child] : children) {
      d.entryIs(childPath.substr(prefix.size()), child);
      if (dynamic_cast<Kiv::Dir*>(child.ptr())) adoptEntriesBelow(childPath, *child);
   }
}

Pelko::String const* EntityManager::firstPath() const {
   return registry_.empty() ? nullptr : &registry_.begin()->first;
}

Pelko::String const* EntityManager::nextPath(Pelko::String const& after) const {
   // Searching by key instead of keeping an iterator lets a walk go on after the path `after` was
   // removed.
   auto it = registry_.upper_bound(after);
   return it == registry_.end() ? nullptr : &it->first;
}

Pelko::String const* EntityManager::nextUnder(std::string_view prefix, Pelko::String const* after,
                                              Pelko::Ptr<Kiv::Entity>& e) const {
   auto it = after ? registry_.upper_bound(*after) : registry_.lower_bound(prefix);
   for (; it != registry_.end() && it->first.starts_with(prefix); ++it) {
      // Neighbours that merely share the characters are skipped without ending the walk: for
      // prefix "a", the path "a-b" sorts between "a" and "a/b".
      if (isUnder(it->first, prefix)) {
         e = it->second;
         return &it->first;
      }
   }
   return nullptr;
}

Pelko::Ptr<MountGroup> EntityManager::getMountGroup(Mounter* mounter) {
   if (!mounter)
      throw Pelko::NullPointerException("Vantor::EntityManager::getMountGroup: null mounter");
   record("getMountGroup");
   groups_.push_back(Pelko::Ptr<MountGroup>(new MountGroup(this, mounter)));
   return groups_.back();
}

std::size_t EntityManager::completeMountGroups(MountStatus status) {
   std::size_t served = 0;
   // By index: a mounter may open further groups while it is served.
   for (std::size_t i = 0; i < groups_.size(); ++i) {
      // A copy of the pointer, not a reference into the vector: opening a group during complete()
      // may reallocate groups_.
      auto group = groups_[i];
      // Groups still open wait for a later call. Served ones stay in the list and must be passed
      // over, because complete() throws on a second call.
      if (!group->closed() || group->completed()) continue;
      group->complete(status);
      ++served;
   }
   return served;
}

void EntityManager::mounterGone(Mounter const* mounter) {
   for (auto const& g : groups_)
      if (g->mounter() == mounter) g->mounterGone();
}

}  // namespace Vantor
