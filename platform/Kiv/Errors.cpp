/*
 * Formats the message from the attribute and type names and throws the matching Pelko exception;
 * neither function returns, so callers need no code after the call.
 */
#include "platform/Kiv/Errors.h"

#include <fmt/format.h>

#include "platform/Pelko/Exception.h"

namespace Kiv {

void throwMutatorArgNullPointerException(std::string_view attr, std::string_view type) {
   throw Pelko::NullPointerException(
       fmt::format("null pointer argument for attribute {} of {}", attr, type));
}

namespace Impl {
void throwMutatorReinstantiating(std::string_view attr, std::string_view type) {
   throw Pelko::ReinstantiationException(
       fmt::format("attribute {} of {}: entry made again with other arguments", attr, type));
}
}  // namespace Impl

}  // namespace Kiv
