#pragma once
// The counter poller's timer: runs its poller's tick when the clock reaches
// the armed time, and once when it is bound to a clock.
#include "platform/Kiv/Clock.h"

namespace Qos::Agent {

class CounterPollSm;

class CounterPollTimer final : public Kiv::Clock::NotifieeConst {
public:
   explicit CounterPollTimer(CounterPollSm* owner) : owner_(owner) {}
   void onAttribute(Pelko::FieldId attr, void const* key) override;
   void kivDoZombieReactors(bool zombie) override;
   CounterPollSm* owner() const { return owner_; }
   void ownerIs(CounterPollSm* owner) { owner_ = owner; }

protected:
   void onNotifier() override;

private:
   CounterPollSm* owner_;
};

}  // namespace Qos::Agent
