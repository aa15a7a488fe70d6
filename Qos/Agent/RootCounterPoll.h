#pragma once
// The root's counter poller as the configuration state machine's children
// reach it: through the root at every call, so that they find none once the
// root has let it go.
#include "Qos/Config/CounterPollAccess.h"

namespace Qos::Agent {

class Root;

class RootCounterPoll final : public CounterPollAccess {
public:
   explicit RootCounterPoll(Root const& root) : forwarder_(root) {}

   PolicyMapCounters* counterPollSm() const override;

private:
   class Forwarder final : public PolicyMapCounters {
   public:
      explicit Forwarder(Root const& root) : root_(root) {}
      void clearCounters(Qos::MapType type, Pelko::String const& pmapName) override;
      void updateHwShadow(Qos::MapType type, Pelko::String const& pmapName) override;
      Root const& root() const { return root_; }

   private:
      Root const& root_;
   };

   mutable Forwarder forwarder_;
};

}  // namespace Qos::Agent
