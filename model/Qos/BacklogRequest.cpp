/*
 * Builds the text of backlog requests; the type appears as its number, so a service-policy request
 * begins "(requestType: 2, time: ".
 */
#include "model/Qos/BacklogRequest.h"

#include <fmt/format.h>

#include <ostream>

namespace Qos {

std::string toString(BacklogRequestType const& v) {
   return fmt::format("{}", static_cast<unsigned>(v));
}
QOS_DEFINE_OSTREAM(BacklogRequestType)

std::string toString(BacklogRequestKey const& v) {
   return fmt::format("(requestType: {}, time: {}, intfId: {}, direction: {})",
                      toString(v.requestType), v.time, v.intfId, toString(v.direction));
}
QOS_DEFINE_OSTREAM(BacklogRequestKey)

}  // namespace Qos
