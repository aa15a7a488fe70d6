/*
 * Checks table paths and namespaces and joins them into shared-memory names. A path is cut at each
 * slash and every piece must pass the segment check; the first fault found is returned as text,
 * with the offending name shortened and made printable. shmNameOf checks nothing itself, so both
 * inputs must have passed before.
 */
#include "platform/Tobrin/TableNames.h"

namespace Tobrin {

namespace {

bool safeChar(char c) {
   return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
          c == '-' || c == '.';
}

// The name kept short and printable inside a message.
std::string shown(std::string_view s) {
   std::string out = "\"";
   for (char c : s.substr(0, 80)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
   if (s.size() > 80) out += "...";
   return out + "\"";
}

}  // namespace

std::string segmentFault(std::string_view segment) {
   if (segment.empty()) return "an empty name";
   if (segment.size() > maxSegmentBytes)
      return shown(segment) + " is longer than " + std::to_string(maxSegmentBytes) + " bytes";
   // A single dot inside a longer name is fine, as in "a.b"; "a..b" is refused.
   if (segment == "." || segment.find("..") != std::string_view::npos)
      return shown(segment) + " holds \"..\" or is \".\"";
   for (char c : segment)
      if (!safeChar(c))
         return shown(segment) +
                " holds a character other than letters, digits, \"_\", \"-\" "
                "and \".\"";
   return {};
}

std::string pathFault(std::string_view path) {
   if (path.empty()) return "an empty path";
   if (path.size() > maxPathBytes)
      return "a path longer than " + std::to_string(maxPathBytes) + " bytes";
   std::size_t start = 0;
   while (true) {
      std::size_t const end = path.find('/', start);
      // For the last segment end is npos, and substr clamps the oversized count to the rest of the
      // path.
      std::string_view const segment = path.substr(start, end - start);
      if (auto fault = segmentFault(segment); !fault.empty())
         return "the path " + shown(path) + ": " + fault;
      // A path ending in a slash does not stop here early: its last segment is empty and is
      // refused above, as is the middle of "a//b".
      if (end == std::string_view::npos) return {};
      start = end + 1;
   }
}

std::string shmNameOf(std::string_view nameSpace, std::string_view path) {
   std::string out = "/";
   out += nameSpace;
   out += '@';
   for (char c : path) out += c == '/' ? ':' : c;
   return out;
}

}  // namespace Tobrin
