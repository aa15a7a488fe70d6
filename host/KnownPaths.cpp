#include "host/KnownPaths.h"

#include "model/Qos/MountTable.h"
#include "platform/Kiv/Excerpt.h"
#include "platform/Kiv/Reflection.h"

namespace Host {

bool typeIsA(std::string_view type, std::string_view base) {
   for (auto const* t = Kiv::TypeRegistry::instance().find(type); t; t = t->base)
      if (t->name == base) return true;
   return false;
}

KnownPaths::KnownPaths(std::string const& rootPath, Pelko::U16 cellId) {
   for (auto const& m : Qos::mountTable())
      paths_.push_back({Qos::mountPath(m.path, rootPath, cellId), m.type});
   for (auto const& local : Qos::localEntityTable()) paths_.push_back({local.path, local.type});
}

KnownPath const* KnownPaths::find(std::string_view path) const {
   for (auto const& p : paths_)
      if (p.path == path) return &p;
   return nullptr;
}

std::optional<std::string> KnownPaths::expectedType(std::string_view path) const {
   if (auto const* known = find(path)) return known->type;
   auto slash = path.rfind('/');
   if (slash == std::string_view::npos || slash + 1 == path.size()) return std::nullopt;
   auto const* parent = find(path.substr(0, slash));
   if (parent && typeIsA(parent->type, "Kiv::Dir")) return std::string();
   return std::nullopt;
}

std::string KnownPaths::refusal(std::string_view path, std::string_view type) const {
   auto expected = expectedType(path);
   if (!expected) return "unknown path: the agent neither mounts it nor finds it in a directory";
   if (!Kiv::TypeRegistry::instance().find(type)) return "unknown type " + Kiv::excerpt(type);
   if (!expected->empty() && !typeIsA(type, *expected))
      return "type " + Kiv::excerpt(type) + " does not fit the path, which holds a " + *expected;
   return {};
}

}  // namespace Host
