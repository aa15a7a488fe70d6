#pragma once
// Which state-database paths a state file may name, and with which types.
//
// The rule: a path is one the agent mounts or creates locally (with the
// root path and cell substituted as the agent does), or an entry directly
// below such a path when that path holds a directory. A known path takes
// its mounted type or a type derived from it; a directory entry takes any
// registered type. Anything else would sit where the agent never looks, so
// it is refused instead of being silently ignored.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Pelko/Types.h"

namespace Host {

struct KnownPath {
   std::string path;
   std::string type;
};

class KnownPaths {
public:
   KnownPaths(std::string const& rootPath, Pelko::U16 cellId);

   std::vector<KnownPath> const& paths() const { return paths_; }
   // The type mounted at path; null when the path is not in the table.
   KnownPath const* find(std::string_view path) const;
   // Why path may not hold an entity of the registered type `type`; empty
   // when it may.
   std::string refusal(std::string_view path, std::string_view type) const;
   // The type an entity at path must have or derive from ("" when any type
   // will do); nullopt when the path is unknown.
   std::optional<std::string> expectedType(std::string_view path) const;

private:
   std::vector<KnownPath> paths_;
};

// True when the registered type `type` is `base` or derives from it.
bool typeIsA(std::string_view type, std::string_view base);

}  // namespace Host
