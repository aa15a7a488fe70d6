/*
 * Composes the texts of the index and range errors and throws the latter.
 */
#include "platform/Pelko/Exception.h"

#include <fmt/format.h>

namespace Pelko {

IndexException::IndexException(long index, long size)
    : Exception(fmt::format("cannot access index {} of an array with size {}", index, size)) {}

std::string rangeText(char const* typeName) {
   // The positional {0} lets one argument fill all three places.
   return fmt::format("{0}::value < {0}::min or > {0}::invalid not allowed", typeName);
}

void throwRange(char const* typeName) {
   throw RangeException(rangeText(typeName));
}

}  // namespace Pelko
