#pragma once
// The service-policy backlog of the input selector: a cooperative task that
// works off, first in first out, the requests that input changes queue, so
// that choosing winning service policies never runs inside an event handler.
// A service-policy request for an interface and direction that is already
// waiting is not queued again: the waiting one reads the inputs as they are
// when it runs, so it settles the later change too. A configuration-version
// request is published only after every request queued before it has run.
#include <cstddef>
#include <deque>
#include <unordered_map>

#include "model/Qos/BacklogRequest.h"
#include "platform/Pelko/Ptr.h"
#include "platform/Pelko/String.h"
#include "platform/Plexa/IntfId.h"
#include "platform/Runa/TaskCodefBase.h"

namespace Qos::Agent {

class InputSelectorSm;

class ServicePolicyBacklogSm : public Runa::TaskCodefBase {
public:
   // Constructs the task and switches its notifications on.
   static Pelko::Ptr<ServicePolicyBacklogSm> ServicePolicyBacklogSmIs(
       Pelko::Ptr<Runa::TaskScheduler> const& taskScheduler, Runa::TaskPriority taskPriority,
       Pelko::String const& taskName, InputSelectorSm* inputSelectorSm);

   ServicePolicyBacklogSm(Pelko::Ptr<Runa::TaskScheduler> const& taskScheduler,
                          Runa::TaskPriority taskPriority, Pelko::String const& taskName,
                          InputSelectorSm* inputSelectorSm);
   // Drops every waiting request without running it.
   ~ServicePolicyBacklogSm() override;

   InputSelectorSm* inputSelectorSm() const { return inputSelectorSm_; }
   void inputSelectorSmIs(InputSelectorSm* sm) { inputSelectorSm_ = sm; }

   void kivDoZombieReactors(bool zombie) override;

   // Queues a request, scheduling the task when the backlog was empty; a
   // service-policy request already waiting is not queued twice.
   void backlogEnqHelper(Qos::BacklogRequestKey const& request);
   // Runs requests from the front until the scheduler asks to yield (at
   // least one); answers how many ran. The budget is not used.
   unsigned processBacklog(Pelko::Duration budget) override;
   // Runs one request; a request of an unknown type is a fatal assertion.
   void processBacklogHelper(Qos::BacklogRequestKey const& request);

   Pelko::U32 backlogSize() const override { return static_cast<Pelko::U32>(backlog_.size()); }
   // On an empty backlog these answer the default record.
   Qos::BacklogRequestKey backlogFront() const;
   Qos::BacklogRequestKey backlogBack() const;
   Qos::BacklogRequestKey backlogDeq();
   // Appends without scheduling and without coalescing.
   void backlogEnq(Qos::BacklogRequestKey const& request);
   void backlogDelAll();
   // Whether a service-policy request of the interface and direction waits.
   bool backlogHas(Plexa::IntfId const& intf, Qos::Direction direction) const;

private:
   struct Waiting {
      Plexa::IntfId intf;
      Qos::Direction direction;
      friend bool operator==(Waiting const&, Waiting const&) = default;
   };
   struct WaitingHash {
      std::size_t operator()(Waiting const& w) const noexcept {
         return w.intf.hash() * 31 + static_cast<std::size_t>(w.direction);
      }
   };
   static bool isServicePolicy(Qos::BacklogRequestKey const& r) {
      return r.requestType == Qos::BacklogRequestType::backlogRequestServicePolicy_;
   }
   void waitingIs(Qos::BacklogRequestKey const& r, bool queued);

   InputSelectorSm* inputSelectorSm_;
   std::deque<Qos::BacklogRequestKey> backlog_;
   // Service-policy requests in the backlog, by interface and direction.
   std::unordered_map<Waiting, std::size_t, WaitingHash> waiting_;
};

}  // namespace Qos::Agent
