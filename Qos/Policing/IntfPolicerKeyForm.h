#pragma once
// The forms of an interface-policer key (IntfPolicerKeys.h tells them).

namespace Qos::Agent::IntfPolicerKeys {

enum class IntfPolicerKeyForm { lagKey, portKey, memberKey, malformed };

}  // namespace Qos::Agent::IntfPolicerKeys
