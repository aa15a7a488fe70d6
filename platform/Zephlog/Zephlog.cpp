/*
 * Keeps the process's one current trace file and the time source for its records. initialize
 * replaces the current handle; record stamps a line with now() and passes it on, or does nothing
 * while no file is open. The handle and the clock are function-local statics made on first use, so
 * they can also be reached during static initialisation.
 */
#include "platform/Zephlog/Zephlog.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace Zephlog {

namespace {

std::unique_ptr<TraceHandle>& currentHandle() {
   static std::unique_ptr<TraceHandle> handle;
   return handle;
}

std::function<double()>& clock() {
   static std::function<double()> fn;
   return fn;
}

double wallClock() {
   using namespace std::chrono;
   return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The name is never used as a printf format: only "%d" is replaced.
std::string fillPid(std::string_view name, int pid) {
   std::string out;
   std::string const pidText = std::to_string(pid);
   for (std::size_t i = 0; i < name.size(); ++i) {
      // The length is tested before the next character is read, so a name ending in '%' keeps it.
      // With pid 42, "trace.%d" becomes "trace.42".
      if (name[i] == '%' && i + 1 < name.size() && name[i + 1] == 'd') {
         out += pidText;
         ++i;
      } else {
         out += name[i];
      }
   }
   return out;
}

std::string directory(char const* dir) {
   if (dir) return dir;
   if (char const* env = std::getenv("ZEPHLOGDIR")) return *env ? env : ".";
   return "/tmp";
}

}  // namespace

TraceHandle* initialize(Pelko::String const& name, SizeSpec const& sizes, char const* dir, int pid,
                        unsigned maxNameBytes, MultiThreading threading, bool wrap,
                        unsigned maxTextBytes) {
   // Closes the old file before the new one is opened, so a failed open leaves no current file,
   // and handles returned earlier are invalid from here on.
   currentHandle().reset();
   if (pid == 0) pid = static_cast<int>(::getpid());
   FileSpec spec;
   spec.path = directory(dir) + "/" + fillPid(name, pid);
   spec.ringKib = sizes;
   spec.pid = static_cast<std::uint32_t>(pid);
   spec.maxNameBytes = maxNameBytes;
   spec.maxTextBytes = maxTextBytes;
   spec.wrap = wrap;
   spec.locked = threading.value != 0;
   std::string error;
   currentHandle() = TraceHandle::open(spec, &error);
   if (!currentHandle()) std::fprintf(stderr, "Zephlog: %s\n", error.c_str());
   return currentHandle().get();
}

TraceHandle* current() {
   return currentHandle().get();
}

void shutdown() {
   currentHandle().reset();
}

void record(std::string_view facility, int level, std::string_view text) {
   if (auto* handle = current()) handle->write(facility, level, now(), text);
}

std::function<double()> clockIs(std::function<double()> fn) {
   // After the swap fn holds the previous source, possibly empty; passing it back to clockIs
   // restores it.
   std::swap(clock(), fn);
   return fn;
}

double now() {
   return clock() ? clock()() : wallClock();
}

}  // namespace Zephlog
