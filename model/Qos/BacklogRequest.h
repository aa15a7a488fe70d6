#pragma once
// A request waiting in the service-policy backlog of input selection: a
// configuration-version time to publish, or an interface and direction
// whose winning service policies are to be chosen again.
#include <cstdint>

#include "model/Qos/Enums.h"
#include "model/Qos/ValueSupport.h"
#include "platform/Pelko/Duration.h"
#include "platform/Plexa/IntfId.h"

namespace Qos {

// 0 only in the default record.
enum class BacklogRequestType : std::uint8_t {
   backlogRequestNone_ = 0,
   backlogRequestConfigVersion_ = 1,
   backlogRequestServicePolicy_ = 2,
};

struct BacklogRequestKey {
   BacklogRequestType requestType = BacklogRequestType::backlogRequestNone_;
   // A configuration-version request: the time to publish, as read when it
   // was queued. A service-policy request: when it was queued.
   Pelko::Duration time = 0.0;
   // The empty interface for a configuration-version request.
   Plexa::IntfId intfId{};
   Direction direction = Direction::directionInput_;

   friend bool operator==(BacklogRequestKey const&, BacklogRequestKey const&) = default;
};

// The request type's number, also for a value outside the enumeration.
QOS_VALUE_TEXT(BacklogRequestType)
QOS_VALUE_TEXT(BacklogRequestKey)

}  // namespace Qos

QOS_VALUE_FORMATTER(Qos::BacklogRequestType)
QOS_VALUE_FORMATTER(Qos::BacklogRequestKey)
