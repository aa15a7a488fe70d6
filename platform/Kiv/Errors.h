#pragma once
// The errors raised by generated factories and mutators.
#include <string_view>

namespace Kiv {

// A factory or mutator was handed a null entity for `attr` of `type`.
[[noreturn]] void throwMutatorArgNullPointerException(std::string_view attr, std::string_view type);

namespace Impl {
// A keyed child of `attr` was made again under its key with other arguments.
[[noreturn]] void throwMutatorReinstantiating(std::string_view attr, std::string_view type);
}  // namespace Impl

}  // namespace Kiv
