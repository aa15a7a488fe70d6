#pragma once
// A value that may be absent: a reactive program's stream carries an absent
// value where the attribute it follows is gone.
#include <optional>

namespace Kiv {

template <class T>
using Optional = std::optional<T>;

}  // namespace Kiv
