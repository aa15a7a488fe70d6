#pragma once
// Short excerpts of what a user wrote, for error messages: a message quotes
// the start of a long name or value, never all of it.
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace Kiv {

inline constexpr std::size_t excerptLength = 64;

// The text itself when short, else its first bytes (whole characters) and
// "...".
std::string excerpt(std::string_view text, std::size_t max = excerptLength);
// The excerpt in double quotes.
std::string quoted(std::string_view text, std::size_t max = excerptLength);
// The JSON text of a value, cut the same way.
std::string jsonExcerpt(nlohmann::json const& j, std::size_t max = excerptLength);
// The text of an exception of the JSON library without the tag it starts
// with ("[json.exception.type_error.302] "): the reason alone.
std::string untagged(std::string text);

}  // namespace Kiv
