#pragma once
// Identity stamps and intervals.
#include <compare>

#include "model/Qos/ValueSupport.h"
#include "platform/Pelko/Duration.h"

namespace Qos {

// The identity stamp of a configuration entry and of every request made
// from it (producers write it last). A floating value; an interface-policer
// deletion request carries the current time instead. JSON: a number.
class UniqueId {
public:
   constexpr UniqueId() = default;
   constexpr UniqueId(double v) : value_(v) {}

   constexpr double value() const { return value_; }

   friend constexpr bool operator==(UniqueId, UniqueId) = default;
   friend constexpr auto operator<=>(UniqueId, UniqueId) = default;

private:
   double value_ = 0.0;
};

// The counter-rate interval; a default-made one is 300 s. JSON: {"val": s}.
class LoadInterval {
public:
   LoadInterval() = default;
   explicit LoadInterval(Pelko::Duration val) : val_(val) {}

   Pelko::Duration val() const { return val_; }
   void valIs(Pelko::Duration val) { val_ = val; }

   friend bool operator==(LoadInterval const&, LoadInterval const&) = default;

private:
   Pelko::Duration val_ = 300.0;
};

QOS_VALUE_TEXT(UniqueId)
QOS_VALUE_TEXT(LoadInterval)

}  // namespace Qos

QOS_VALUE_FORMATTER(Qos::UniqueId)
QOS_VALUE_FORMATTER(Qos::LoadInterval)
