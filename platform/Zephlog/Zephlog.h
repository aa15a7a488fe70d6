#pragma once
// The process's binary ring-buffer trace file. One file is open at a time;
// text trace lines of enabled levels are copied into it as compact records,
// each level in its own ring so that chatty levels do not overwrite rare ones.
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/Pelko/String.h"
#include "platform/Zephlog/TraceHandle.h"

namespace Zephlog {

// Ring size per trace level 0 to 9, in KiB; 0 keeps no records of that level.
using SizeSpec = std::array<std::uint32_t, 10>;

// Whether records may be written from several threads (any non-zero value).
struct MultiThreading {
   int value = 0;
   constexpr MultiThreading(int v = 0) : value(v) {}
};

// Opens the trace file and makes it the current one, closing any previous
// one. Every "%d" in `name` becomes the process id (`pid`, or the real one
// when `pid` is 0). The file goes into `dir`; without one, into $ZEPHLOGDIR
// (the current directory when it is set but empty), else into /tmp.
// Facility names longer than `maxNameBytes` and texts longer than
// `maxTextBytes` are cut. With `wrap` the oldest records of a full ring
// make room for new ones; without it new records are dropped and counted.
// Returns null, and says why on stderr, when the file cannot be made; tracing
// then goes on without a file.
TraceHandle* initialize(Pelko::String const& name, SizeSpec const& sizes, char const* dir, int pid,
                        unsigned maxNameBytes, MultiThreading threading, bool wrap,
                        unsigned maxTextBytes);

// The current file, or null.
TraceHandle* current();
// Closes the current file.
void shutdown();

// Writes one record into the current file, if there is one.
void record(std::string_view facility, int level, std::string_view text);

// Time stamps of records in seconds; the default is the wall clock.
// Returns the previous source. An empty function restores the default.
std::function<double()> clockIs(std::function<double()> clock);
double now();

}  // namespace Zephlog
