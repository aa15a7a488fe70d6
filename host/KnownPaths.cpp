/*
 * Builds one list of the paths the agent mounts or creates locally, then answers questions about a
 * path by searching it from the front. The constructor fills the list and the queries only read
 * it. refusal() starts from expectedType(), which tries the path itself and then, through
 * parentOf(), the directory just above it; typeIsA() then judges the fit.
 */
#include "host/KnownPaths.h"

#include "model/Qos/MountTable.h"
#include "platform/Kiv/Excerpt.h"
#include "platform/Kiv/Reflection.h"

namespace Host {

bool typeIsA(std::string_view type, std::string_view base) {
   // An unregistered type is not found, so the loop never starts and the answer is false even when
   // both names are equal.
   for (auto const* t = Kiv::TypeRegistry::instance().find(type); t; t = t->base)
      if (t->name == base) return true;
   return false;
}

KnownPaths::KnownPaths(std::string const& rootPath, Pelko::U16 cellId) {
   for (auto const& m : Qos::mountTable())
      paths_.push_back({Qos::mountPath(m.path, rootPath, cellId), m.type,
                        m.entryType ? m.entryType : "",
                        std::string_view(m.mode).find('w') != std::string_view::npos});
   // Appended after the mounts: find() returns the first match, so a mount wins over a local
   // entity of the same path.
   for (auto const& local : Qos::localEntityTable())
      paths_.push_back({local.path, local.type, "", false});
}

KnownPath const* KnownPaths::find(std::string_view path) const {
   for (auto const& p : paths_)
      if (p.path == path) return &p;
   return nullptr;
}

namespace {

// The known path that holds path as a directory entry; null when none.
KnownPath const* parentOf(KnownPaths const& known, std::string_view path) {
   // "a/b/c" gives "a/b"; a path without a slash, or ending in one, names no entry.
   auto slash = path.rfind('/');
   if (slash == std::string_view::npos || slash + 1 == path.size()) return nullptr;
   return known.find(path.substr(0, slash));
}

}  // namespace

std::optional<std::string> KnownPaths::expectedType(std::string_view path) const {
   if (auto const* known = find(path)) return known->type;
   if (auto const* parent = parentOf(*this, path); parent && !parent->entryType.empty())
      return parent->entryType;
   return std::nullopt;
}

bool KnownPaths::writtenByAgent(std::string_view path) const {
   auto const* known = find(path);
   return known && known->written;
}

std::string KnownPaths::refusal(std::string_view path, std::string_view type) const {
   auto expected = expectedType(path);
   if (!expected) {
      if (auto const* parent = parentOf(*this, path); parent && typeIsA(parent->type, "Kiv::Dir"))
         return "unknown path: the agent reads no entries of the directory " +
                Kiv::quoted(parent->path);
      return "unknown path: the agent neither mounts it nor finds it in a directory";
   }
   // Tested before the fit, because typeIsA() is false for an unregistered type too and the
   // message would blame the path.
   if (!Kiv::TypeRegistry::instance().find(type)) return "unknown type " + Kiv::excerpt(type);
   if (!typeIsA(type, *expected))
      return "type " + Kiv::excerpt(type) + " does not fit the path, which holds a " + *expected;
   return {};
}

}  // namespace Host
