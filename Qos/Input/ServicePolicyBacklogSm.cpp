/*
 * Queues requests to recompute the winning service policy of an interface, or to publish a
 * configuration-version time, and runs them later as a scheduled task. Requests come in through
 * backlogEnqHelper, which drops duplicates and schedules the task; processBacklog takes them off
 * the front and processBacklogHelper hands each to the input selector. The deque keeps the order
 * while waiting_ counts the service-policy requests in it, so whatever adds, removes or clears
 * requests must change both together.
 */
#include "Qos/Input/ServicePolicyBacklogSm.h"

#include <string>

#include "Qos/Input/InputAssert.h"
#include "Qos/Input/InputSelectorSm.h"
#include "Qos/Input/ServicePolicySelection.h"
#include "Qos/Sm/SmDispatch.h"
#include "platform/Pelko/Assert.h"

namespace Qos::Agent {

Pelko::Ptr<ServicePolicyBacklogSm> ServicePolicyBacklogSm::ServicePolicyBacklogSmIs(
    Pelko::Ptr<Runa::TaskScheduler> const& taskScheduler, Runa::TaskPriority taskPriority,
    Pelko::String const& taskName, InputSelectorSm* inputSelectorSm) {
   auto sm =
       Pelko::make<ServicePolicyBacklogSm>(taskScheduler, taskPriority, taskName, inputSelectorSm);
   // processBacklog runs nothing until notifications are active.
   sm->hasNotificationActiveIs(true);
   return sm;
}

ServicePolicyBacklogSm::ServicePolicyBacklogSm(Pelko::Ptr<Runa::TaskScheduler> const& taskScheduler,
                                               Runa::TaskPriority taskPriority,
                                               Pelko::String const& taskName,
                                               InputSelectorSm* inputSelectorSm)
    : TaskCodefBase(taskScheduler, taskPriority, taskName), inputSelectorSm_(inputSelectorSm) {}

ServicePolicyBacklogSm::~ServicePolicyBacklogSm() {
   // Notifications go off and the zombie mark is set before the backlog is emptied, so the loop
   // conditions of processBacklog already fail while the requests are dropped.
   hasNotificationActiveIs(false);
   kivDoZombieReactors(true);
   backlogDelAll();
}

void ServicePolicyBacklogSm::kivDoZombieReactors(bool zombie) {
   if (zombie != this->zombie()) zombieFlagIs(zombie);
}

void ServicePolicyBacklogSm::waitingIs(Qos::BacklogRequestKey const& r, bool queued) {
   if (!isServicePolicy(r)) return;
   Waiting const w{r.intfId, r.direction};
   if (queued) {
      // A count, not a flag, since backlogEnq can append duplicates: two equal requests give 2,
      // the first dequeue leaves 1 and backlogHas still answers true, the second reaches 0 and
      // erases the pair.
      ++waiting_[w];
   } else if (auto it = waiting_.find(w); it != waiting_.end() && --it->second == 0) {
      waiting_.erase(it);
   }
}

bool ServicePolicyBacklogSm::backlogHas(Plexa::IntfId const& intf, Qos::Direction direction) const {
   return waiting_.count(Waiting{intf, direction}) != 0;
}

void ServicePolicyBacklogSm::backlogEnqHelper(Qos::BacklogRequestKey const& request) {
   if (isServicePolicy(request) && backlogHas(request.intfId, request.direction)) return;
   // Tested before the append, after which the backlog would not look empty.
   if (backlog_.empty()) scheduleCodef();
   backlogEnq(request);
}

void ServicePolicyBacklogSm::backlogEnq(Qos::BacklogRequestKey const& request) {
   backlog_.push_back(request);
   waitingIs(request, true);
}

Qos::BacklogRequestKey ServicePolicyBacklogSm::backlogFront() const {
   return backlog_.empty() ? Qos::BacklogRequestKey{} : backlog_.front();
}

Qos::BacklogRequestKey ServicePolicyBacklogSm::backlogBack() const {
   return backlog_.empty() ? Qos::BacklogRequestKey{} : backlog_.back();
}

Qos::BacklogRequestKey ServicePolicyBacklogSm::backlogDeq() {
   if (backlog_.empty()) return {};
   // Copied, as pop_front destroys the element and waitingIs still needs its interface and
   // direction.
   Qos::BacklogRequestKey const front = backlog_.front();
   backlog_.pop_front();
   waitingIs(front, false);
   return front;
}

void ServicePolicyBacklogSm::backlogDelAll() {
   backlog_.clear();
   waiting_.clear();
}

// A request leaves the backlog before it runs: a change that the run itself
// causes queues a request of its own behind the others instead of being
// taken for settled.
unsigned ServicePolicyBacklogSm::processBacklog(Pelko::Duration) {
   unsigned count = 0;
   // Tested again before each request, so a clear, a switch-off or a zombie mark made during one
   // run stops the next.
   while (!backlog_.empty() && notificationActive() && !zombie()) {
      Qos::BacklogRequestKey const request = backlogDeq();
      runGuarded(this, [&](ServicePolicyBacklogSm& task) { task.processBacklogHelper(request); });
      ++count;
      if (taskShouldYield()) break;
   }
   return count;
}

void ServicePolicyBacklogSm::processBacklogHelper(Qos::BacklogRequestKey const& request) {
   switch (request.requestType) {
      case Qos::BacklogRequestType::backlogRequestConfigVersion_:
         // Without a selector or its config the request is used up with no effect.
         if (inputSelectorSm_ && inputSelectorSm_->config())
            inputSelectorSm_->config()->configVersionUpdateTimeIs(request.time);
         return;
      case Qos::BacklogRequestType::backlogRequestServicePolicy_:
         if (inputSelectorSm_)
            inputSelectorSm_->servicePolicySelection().doFindBestServicePolicyConfigCodef(
                request.intfId, request.direction);
         return;
      default: {
         std::string const message = " invalid backlogRequestType " + toString(request.requestType);
         Pelko::fatalAssert(InputAssert::unit, __LINE__, message.c_str());
      }
   }
}

}  // namespace Qos::Agent
