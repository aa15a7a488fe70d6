#pragma once
// What the agent mounts at start-up, in order, and the agent-local entities
// it creates after them: the agent mounts from this table, and the host reads
// it to know which paths a state may name.
//
// In a path, "@" stands for the agent's root path and "#" for its cell
// identifier.
#include <span>
#include <string>
#include <string_view>

#include "platform/Pelko/Types.h"

namespace Qos {

struct MountRow {
   char const* path;
   char const* type;
   char const* mode;  // the mount's flag letters
   // What the entries of a directory are; null where the agent reads no
   // entries (no directory, or one whose attributes alone it reads).
   char const* entryType = nullptr;
};

struct LocalEntityRow {
   char const* name;
   char const* type;
   char const* path;
};

std::span<MountRow const> mountTable();
std::span<LocalEntityRow const> localEntityTable();

// `path` with the root path and the cell put in.
std::string mountPath(std::string_view path, std::string_view rootPath, Pelko::U16 cell);

}  // namespace Qos
