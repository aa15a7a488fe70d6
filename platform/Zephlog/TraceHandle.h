#pragma once
// One open ring-buffer trace file, mapped into memory so that records survive
// a crash of the process.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace Zephlog {

struct FileSpec {
   std::string path;
   std::array<std::uint32_t, 10> ringKib{};
   std::uint32_t pid = 0;
   unsigned maxNameBytes = 24;
   unsigned maxTextBytes = 512;
   bool wrap = true;
   bool locked = false;
};

class TraceHandle {
public:
   // Creates (or truncates) the file; null with `error` set on failure.
   static std::unique_ptr<TraceHandle> open(FileSpec const& spec, std::string* error);
   ~TraceHandle();
   TraceHandle(TraceHandle const&) = delete;
   TraceHandle& operator=(TraceHandle const&) = delete;

   std::string const& path() const { return spec_.path; }
   // Levels outside 0 to 9 and levels without a ring are ignored.
   void write(std::string_view facility, int level, double time, std::string_view text);

private:
   struct Ring {
      unsigned char* base = nullptr;
      std::uint32_t size = 0, head = 0, tail = 0, used = 0;
      std::uint64_t dropped = 0;
   };

   TraceHandle(FileSpec spec, int fd, unsigned char* map, std::size_t mapBytes);
   void writeLocked(std::string_view facility, int level, double time, std::string_view text);
   bool makeRoom(Ring& ring, std::uint32_t length);
   void reclaimOldest(Ring& ring);
   void placePad(Ring& ring);
   void saveRing(int level);

   FileSpec spec_;
   int fd_;
   unsigned char* map_;
   std::size_t mapBytes_;
   std::array<Ring, 10> rings_;
   std::uint64_t nextSeq_ = 0;
   std::mutex mutex_;
};

}  // namespace Zephlog
