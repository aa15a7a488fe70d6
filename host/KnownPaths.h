#pragma once
// Which state-database paths a state file may name, and with which types.
//
// The rule: a path is one the agent mounts or creates locally (with the
// root path and cell substituted as the agent does), or an entry directly
// below such a path when that path holds a directory whose entries the
// agent reads. A known path takes its mounted type or a type derived from
// it; a directory entry the type the mount gives the directory's entries.
// Anything else would sit where the agent never looks, so it is refused
// instead of being silently ignored.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Pelko/Types.h"

namespace Host {

struct KnownPath {
   std::string path;
   std::string type;
   std::string entryType;  // of a directory's entries; "" when the agent reads none
   bool written = false;   // the agent writes it (mounted with a "w")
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
   // The type an entity at path must have or derive from; nullopt when the
   // path is unknown.
   std::optional<std::string> expectedType(std::string_view path) const;
   // Whether the agent writes the entity at path: no one else changes it
   // while the agent runs.
   bool writtenByAgent(std::string_view path) const;

private:
   std::vector<KnownPath> paths_;
};

// True when the registered type `type` is `base` or derives from it.
bool typeIsA(std::string_view type, std::string_view base);

}  // namespace Host
