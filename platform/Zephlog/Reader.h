#pragma once
// Reads a ring-buffer trace file back: its header and the records still held,
// oldest first across all levels.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Zephlog {

class FormatError : public std::runtime_error {
public:
   using std::runtime_error::runtime_error;
};

struct Record {
   std::uint64_t seq = 0;
   int level = 0;
   double time = 0;
   std::string facility;
   std::string text;
   friend bool operator==(Record const&, Record const&) = default;
};

struct FileInfo {
   std::uint32_t pid = 0;
   std::uint32_t maxNameBytes = 0;
   std::uint32_t maxTextBytes = 0;
   bool wrap = false;
   std::array<std::uint32_t, 10> ringBytes{};
   std::array<std::uint64_t, 10> dropped{};
};

class Reader {
public:
   // Throws FormatError when the file cannot be read or is not a trace file.
   explicit Reader(std::string const& path);

   FileInfo const& info() const { return info_; }
   std::vector<Record> const& records() const { return records_; }

private:
   void readRing(std::vector<unsigned char> const& file, std::size_t level);

   FileInfo info_;
   std::vector<Record> records_;
};

}  // namespace Zephlog
