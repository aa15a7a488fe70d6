#pragma once
// Where a table's path and namespace put it in POSIX shared memory. Names
// come from other agents, so each segment is checked before it becomes part
// of a shared-memory name: 1 to 64 bytes of letters, digits, "_", "-" and
// ".", never "." or "..", nor holding "..".
#include <cstddef>
#include <string>
#include <string_view>

namespace Tobrin {

inline constexpr std::size_t maxSegmentBytes = 64;
// With a namespace of one segment, a shared-memory name stays within the
// 255 bytes the system allows.
inline constexpr std::size_t maxPathBytes = 180;

// Why `segment` cannot be one segment of a table's path or its namespace;
// empty when it can.
std::string segmentFault(std::string_view segment);
// Why `path` ("counters/copp/agent/current") cannot name a table; empty
// when it can.
std::string pathFault(std::string_view path);
// "/<namespace>@<path with ':' for '/'>": one name per (namespace, path),
// since neither may hold "@" or ":". Both must be free of faults.
std::string shmNameOf(std::string_view nameSpace, std::string_view path);

}  // namespace Tobrin
