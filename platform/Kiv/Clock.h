#pragma once
// The clock and its notifiees (timers). A clock reads the event loop's time.
// A notifiee armed with timeMinIs(t) for an absolute time t is called with
// onAttribute(Clock::Attr::time, nullptr) by the event loop once the time
// reaches t; +infinity disarms it. It fires once per arming (timeMin then
// reads +infinity again) and only while it follows a clock, is registered
// and has its notifications on; otherwise its time is kept for later.
#include <string>

#include "platform/Kiv/Entity.h"
#include "platform/Kiv/NotifieeConst.h"
#include "platform/Pelko/Duration.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/Types.h"

namespace Kiv {

class EventLoop;

class Clock : public Entity {
public:
   struct Attr {
      static constexpr Pelko::FieldId time = 258;
   };

   explicit Clock(std::string name = "clock") : Entity(std::move(name)) {}

   Pelko::Duration time() const;

   class NotifieeConst : public NotifieeConstOf<Clock> {
   public:
      NotifieeConst() = default;
      explicit NotifieeConst(Pelko::Ptr<Clock const> const& clock) { notifierIs(clock); }
      ~NotifieeConst() override;

      Pelko::Duration timeMin() const { return timeMin_; }
      // Arms for the absolute time t, replacing any time armed before.
      void timeMinIs(Pelko::Duration t);

      void isRegisteredNotifieeIs(bool registered) override;
      void hasNotificationActiveIs(bool active) override;

   protected:
      void onNotifier() override { sync(); }

   private:
      friend class EventLoop;
      bool armable() const;
      // Puts the notifiee on the loop's timer queue or takes it off, as its
      // state asks.
      void sync();
      void fire();

      Pelko::Duration timeMin_ = Pelko::infinity();
      bool queued_ = false;
      Pelko::Duration queuedTime_ = 0;
      Pelko::U64 queuedSeq_ = 0;
   };
};

class ActivityManagerConfig : public Entity {
public:
   ActivityManagerConfig() : Entity("config"), clock_(Pelko::make<Clock>()) {}
   Pelko::Ptr<Clock> const& clock() const { return clock_; }

private:
   Pelko::Ptr<Clock> clock_;
};

// The process's activity manager: hands out the clock that timers follow.
class ActivityManager {
public:
   Pelko::Ptr<ActivityManagerConfig const> config() const { return config_; }
   Pelko::Ptr<Clock> const& clock() const { return config_->clock(); }

private:
   Pelko::Ptr<ActivityManagerConfig> config_ = Pelko::make<ActivityManagerConfig>();
};

ActivityManager& activityManager();

}  // namespace Kiv
