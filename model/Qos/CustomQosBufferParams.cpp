/*
 * Gives the buffer parameters a one-line text, such as "reserved 1024 limit 0 alpha -2".
 */
#include "model/Qos/CustomQosBufferParams.h"

#include <fmt/format.h>

#include <ostream>

namespace Qos {

std::string toString(CustomQosBufferParams const& v) {
   return fmt::format("reserved {} limit {} alpha {}", v.reserved, v.limit, v.alpha);
}
QOS_DEFINE_OSTREAM(CustomQosBufferParams)

}  // namespace Qos
