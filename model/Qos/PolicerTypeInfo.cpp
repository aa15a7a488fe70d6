/*
 * Formats a class policer's identity as text such as "type 3 name pg1 priority 2", the type given
 * as its number.
 */
#include "model/Qos/PolicerTypeInfo.h"

#include <fmt/format.h>

#include <ostream>

namespace Qos {

namespace {

template <class E>
unsigned number(E e) {
   return static_cast<unsigned>(e);
}

}  // namespace

std::string toString(PolicerTypeInfo const& v) {
   return fmt::format("type {} name {} priority {}", number(v.policerType()),
                      v.policerName().value(), toString(v.priority()));
}
QOS_DEFINE_OSTREAM(PolicerTypeInfo)

}  // namespace Qos
