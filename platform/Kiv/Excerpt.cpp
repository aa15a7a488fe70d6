/*
 * Shortens text and JSON for messages. The limit counts bytes of the text kept, so the dots and
 * quotes come on top of it.
 */
#include "platform/Kiv/Excerpt.h"

#include <nlohmann/json.hpp>

namespace Kiv {

std::string excerpt(std::string_view text, std::size_t max) {
   if (text.size() <= max) return std::string(text);
   // With a limit of 2, "aé" (three bytes) would be cut inside the é, so the cut moves back to 1
   // and gives "a...".
   std::size_t cut = max;
   // Not inside a UTF-8 sequence.
   while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
   return std::string(text.substr(0, cut)) + "...";
}

std::string quoted(std::string_view text, std::size_t max) {
   return "\"" + excerpt(text, max) + "\"";
}

std::string jsonExcerpt(nlohmann::json const& j, std::size_t max) {
   // A long string is cut before it is written out.
   if (j.is_string()) {
      auto const& s = j.get_ref<std::string const&>();
      if (s.size() > max) return nlohmann::json(excerpt(s, max)).dump();
   }
   // Invalid UTF-8 is replaced here, where a plain dump would throw.
   return excerpt(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), max);
}

std::string untagged(std::string text) {
   if (text.starts_with("[json.exception.")) {
      if (auto end = text.find("] "); end != std::string::npos) text.erase(0, end + 2);
   }
   return text;
}

}  // namespace Kiv
